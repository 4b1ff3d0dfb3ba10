#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/api.h"

namespace server {

/// Answers one whole request. Runs on the server's io threads, several at once; it may block
/// (on the database), which is why the pool has more than one thread.
using HttpHandler = std::function<ApiReply(const ApiRequest&)>;

/// Takes one access log line (no line break). Called from every io thread at once.
using AccessLogSink = std::function<void(std::string_view line)>;

struct HttpServerConfig {
    std::string host = "127.0.0.1";
    uint16_t port = 8080;  ///< 0 takes a free port; Port() tells which
    int threads = 1;
    /// A slow client is cut off: its request header, then its body, must arrive within these.
    std::chrono::milliseconds headerTimeout{10'000};
    std::chrono::milliseconds bodyTimeout{10'000};
    /// A client that does not read its reply is cut off too.
    std::chrono::milliseconds writeTimeout{10'000};
    /// A kept-alive connection with no new request is closed after this.
    std::chrono::milliseconds idleTimeout{30'000};
    std::size_t bodyLimit = 8192;
};

/// The game's HTTP/1.1 front: keep-alive connections served asynchronously on a pool of threads,
/// every request handed whole to the handler.
class HttpServer {
public:
    /// Binds and listens at once, so a taken address fails here (std::system_error), before the
    /// server says it listens. `accessLog` defaults to buffered stdout.
    HttpServer(HttpServerConfig config, HttpHandler handler, AccessLogSink accessLog = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// The port actually bound.
    uint16_t Port() const;

    /// Serves on `threads` threads (the caller's among them) until Stop(), then returns once the
    /// requests in flight have been answered and every connection is closed.
    void Run();

    /// From any thread, any number of times: stops accepting, closes idle connections and lets
    /// the requests in flight finish; their replies close their connections.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace server
