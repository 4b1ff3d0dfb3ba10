#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

/// One field of a URL-encoded form: name and value as UTF-8 text, encoded when sent.
struct HttpField {
    /// The field's name ("device_token").
    std::string name;
    /// The field's value, any UTF-8 text.
    std::string value;
};

/// One extra request header.
struct HttpHeader {
    /// The header's name ("Authorization").
    std::string name;
    /// The header's value.
    std::string value;
};

/// What to send. In a task, make the request in a statement of its own and co_await Get or
/// PostForm on it by name: GCC 12 frees a temporary aggregate inside a co_await twice.
struct HttpRequest {
    /// The full address ("http://127.0.0.1:8080/api/checkdevice").
    std::string url;
    /// A POST's form fields, sent in this order; a GET adds them to the address as its query.
    std::vector<HttpField> form;
    /// Extra request headers, sent in this order.
    std::vector<HttpHeader> headers;
    /// Seconds the whole exchange may take; 0 takes the setting `net.timeout_seconds`.
    double timeoutSeconds = 0;
};

/// What came back. A reply is read whatever its status code; only `transportError` says that
/// no reply came at all.
struct HttpReply {
    /// True when no reply came (refused, unreachable, timed out).
    bool transportError = false;
    /// Why no reply came, for the caller's log line; empty otherwise.
    std::string error;
    /// The HTTP status code (200, 500, ...); 0 on a transport error.
    int status = 0;
    /// The reply's body as received (UTF-8 text for our server).
    std::string body;
};

/// Names a request of the callback form so that it can be cancelled; 0 names none.
using HttpRequestId = uint64_t;

/// Receives a reply on the main thread, from the frame loop.
using HttpCallback = std::function<void(const HttpReply&)>;

}  // namespace platform
