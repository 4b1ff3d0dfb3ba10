/*
 * Sends blocking HTTP requests through one libcurl handle per client and collects the answer in an
 * HttpReply. Get() and PostForm() both end in Send(), which sets every option anew, while OnBody()
 * and OnHeader() fill the reply as libcurl delivers the data. Failures of the transfer are
 * reported in the reply, with status 0 and an error text, and not thrown. The handle is reused
 * from one request to the next, so a connection can stay open, and a client therefore serves one
 * request at a time.
 */
#include "tests/server/http_client.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>

namespace servertest {

namespace {

// Owns the header list and frees it on every way out of Send(). Copying is deleted because two
// owners would free the same list twice.
struct CurlSlist {
    curl_slist* list = nullptr;
    CurlSlist() = default;
    CurlSlist(const CurlSlist&) = delete;
    CurlSlist& operator=(const CurlSlist&) = delete;
    ~CurlSlist() { curl_slist_free_all(list); }
    void Add(const std::string& line) {
        // On failure curl_slist_append() returns null and leaves the old list intact, so `list` is
        // replaced only on success and what it held is still freed.
        if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
    }
};

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The lambda takes an unsigned char because std::tolower() is undefined for the negative
    // values a plain char can have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // The line ending goes too, because libcurl hands over header lines with their "\r\n".
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// Called once for each piece of the body, so it appends. Returning any other number than the bytes
// received would make libcurl abort the transfer.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    static_cast<HttpReply*>(user)->body.append(data, size * count);
    return size * count;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<HttpReply*>(user);
    // The data is not null-terminated, so its length has to come from the arguments.
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        reply->headers.clear();  // a new status line (after "100 Continue") starts over
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
        reply->headers.emplace_back(Lower(Trim(line.substr(0, colon))),
                                    std::string(Trim(line.substr(colon + 1))));
    }
    return size * count;
}

}  // namespace

std::optional<std::string> HttpReply::Header(std::string_view name) const {
    // Names were stored in lower case by OnHeader(), so lowering the wanted one is enough. With
    // repeated headers the first is returned.
    const std::string wanted = Lower(name);
    for (const auto& [key, value] : headers) {
        if (key == wanted) return value;
    }
    return std::nullopt;
}

nlohmann::json HttpReply::Json() const {
    // A body that is not JSON gives a discarded value instead of an exception.
    return nlohmann::json::parse(body, nullptr, false);
}

HttpClient::HttpClient(std::string baseUrl) : m_BaseUrl(std::move(baseUrl)) {
    static std::once_flag initialised;
    // The global set-up must happen once per process, even when several threads create their first
    // clients together.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_Curl.reset(curl_easy_init());
    if (!m_Curl) throw std::runtime_error("http client: curl_easy_init failed");
}

HttpClient::~HttpClient() = default;

HttpReply HttpClient::Get(std::string_view path) {
    return Send("GET", path, {}, {});
}

HttpReply HttpClient::PostForm(std::string_view path, const Form& fields) {
    return Send("POST", path, EncodeForm(fields),
                {"Content-Type: application/x-www-form-urlencoded"});
}

HttpReply HttpClient::Send(std::string_view method, std::string_view path, std::string_view body,
                           const std::vector<std::string>& headers) {
    CURL* curl = m_Curl.get();
    // Clears every option of the previous request, so that a custom verb, for example, does not
    // leak into this one.
    curl_easy_reset(curl);  // keeps the open connection
    HttpReply reply;
    const std::string url = m_BaseUrl + std::string(path);
    const std::string verb(method);
    CurlSlist lines;
    bool hasContentType = false;
    for (const std::string& line : headers) {
        hasContentType = hasContentType || Lower(line).starts_with("content-type:");
        lines.Add(line);
    }
    if (!hasContentType) lines.Add("Content-Type:");  // libcurl would add a form's type itself
    lines.Add("Expect:");                             // no waiting for "100 Continue"

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 20'000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 60'000L);
    if (verb == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        // libcurl does not copy the body, so it must stay alive until the transfer ends. With the
        // size given, the body may contain NULs and needs no terminator.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        // Other verbs are sent as a POST with the name replaced, so they carry their body too.
        if (verb != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines.list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        reply.error = curl_easy_strerror(code);
        reply.status = 0;
        return reply;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    long connects = 0;
    // Counts the connections this transfer had to open; zero means that an open one was reused.
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
    reply.newConnection = connects > 0;
    return reply;
}

std::string HttpClient::EncodeForm(const Form& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        // Goes over pointers so that the name and the value share one loop; comparing with &name
        // afterwards tells which was just written and needs the "=".
        for (const std::string* part : {&name, &value}) {
            for (const unsigned char c : *part) {
                if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
                    body += static_cast<char>(c);
                } else {
                    static constexpr char kHex[] = "0123456789ABCDEF";
                    // Each byte becomes two hex digits, the high four bits first: a space, 0x20,
                    // gives "%20" rather than "+", and the two bytes of "Đ" give "%C4%90".
                    body += '%';
                    body += kHex[c >> 4];
                    body += kHex[c & 15];
                }
            }
            if (part == &name) body += '=';
        }
    }
    return body;
}

}  // namespace servertest
