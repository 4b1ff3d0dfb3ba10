#pragma once

// A small blocking HTTP client for the server's tests, on libcurl. One client is one connection
// kept alive between requests, as the game's own client does.

#include <curl/curl.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace servertest {

/// Form fields in the order they are sent.
using Form = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
    long status = 0;    ///< 0 when no reply came at all
    std::string error;  ///< libcurl's reason when no reply came
    std::vector<std::pair<std::string, std::string>> headers;  ///< names in lower case
    std::string body;
    bool newConnection = false;  ///< false when the kept-alive connection carried it

    std::optional<std::string> Header(std::string_view name) const;
    /// The body as JSON; a discarded value when it is not JSON.
    nlohmann::json Json() const;
};

class HttpClient {
public:
    /// `baseUrl` such as "http://127.0.0.1:8080".
    explicit HttpClient(std::string baseUrl);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpReply Get(std::string_view path);
    /// POST of a URL-encoded form with its Content-Type, as the game sends one.
    HttpReply PostForm(std::string_view path, const Form& fields);
    /// Any method with a raw body and raw header lines ("Name: value"). No Content-Type is sent
    /// unless `headers` holds one.
    HttpReply Send(std::string_view method, std::string_view path, std::string_view body,
                   const std::vector<std::string>& headers = {});

    static std::string EncodeForm(const Form& fields);

private:
    struct CurlDeleter {
        void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    };
    std::string m_BaseUrl;
    std::unique_ptr<CURL, CurlDeleter> m_Curl;
};

}  // namespace servertest
