/*
 * Tests HttpServer from outside, over real loopback TCP, so that framing, keep-alive, timeouts,
 * error replies, the access log and shutdown are seen as a client sees them. A test starts a
 * RunningServer on a free port with a handler, opens Client sockets, sends raw request text (often
 * built by Get or Post) and parses what comes back with Read. Handlers and the log callback run on
 * server threads while the test body runs on its own, so what they share is an atomic, a latch, a
 * promise or a list under a mutex. State that a handler captures is declared before the
 * RunningServer, whose destructor stops the server and waits for it.
 */
#include "server/http_server.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <future>
#include <latch>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using server::ApiReply;
using server::ApiRequest;
using server::HttpServer;
using server::HttpServerConfig;
using Clock = std::chrono::steady_clock;
namespace http = boost::beast::http;

// Long enough for a sanitizer build on a busy machine; running out of it is a failure, not a hang.
constexpr auto kDeadline = 30s;

// Holds copies only, so it outlives the parser and the socket it was read from. A header sent
// twice keeps just its last value.
struct Reply {
    unsigned status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    // The lookup is exact, so `name` must be in lower case. An absent header and an empty one both
    // give "", which is how tests assert that a header was not sent.
    std::string Header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? "" : found->second;
    }
};

/// A bare client socket: sends exactly the bytes given, so that it can stall, pipeline or send
/// garbage, and reads with a deadline.
class Client {
public:
    // Does not throw or assert when the connection fails; the outcome is kept for the caller,
    // because the shutdown test expects to be refused.
    explicit Client(uint16_t port) {
        m_Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The check on m_Fd comes first, so a failed socket() skips connect() and leaves its own
        // errno in place.
        m_Connected = m_Fd >= 0 &&
                      ::connect(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // Saved at once, since a later system call may overwrite errno.
        m_ConnectErrno = m_Connected ? 0 : errno;
    }
    ~Client() {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    // A copy would close the same descriptor a second time, by when the number may belong to
    // another socket.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connected() const { return m_Connected; }
    int ConnectErrno() const { return m_ConnectErrno; }

    // A stream socket may take only part of the bytes, so the loop drops what was sent and goes on
    // with the rest. True means the kernel took them all, not that the server has read them.
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            // Without MSG_NOSIGNAL, writing to a connection that the server has closed would raise
            // SIGPIPE and end the whole test program; with it the call fails and Send returns
            // false.
            const ssize_t sent = ::send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    /// One whole reply; nullopt when the connection ends or the deadline passes first.
    /// `head` for the reply to a HEAD request, which has no body.
    std::optional<Reply> Read(bool head = false) {
        http::response_parser<http::string_body> parser;
        // Lets one put() go on from the header into the body when the buffer holds both.
        parser.eager(true);
        // A HEAD reply may state a Content-Length with no body behind it. Without the skip the
        // parser would wait for those bytes, or take the next reply for them.
        parser.skip(head);
        // One deadline covers the whole reply, so a server that trickles bytes cannot extend it.
        const auto until = Clock::now() + kDeadline;
        for (;;) {
            // Bytes left by an earlier Read are parsed before the socket is touched. When two
            // pipelined replies arrive in one recv, the second Read can finish from here.
            if (!m_Pending.empty()) {
                boost::beast::error_code ec;
                const std::size_t used =
                    parser.put(boost::asio::buffer(m_Pending.data(), m_Pending.size()), ec);
                // Only what the parser consumed goes. The rest is either an unfinished element,
                // which needs more bytes, or the start of the next reply.
                m_Pending.erase(0, used);
                // need_more only says that the bytes so far are incomplete; any other error means
                // the reply is not valid HTTP.
                if (ec && ec != http::error::need_more) return std::nullopt;
                if (parser.is_done()) break;
                // Progress without an error: try what is left before waiting on the socket. When
                // nothing was used, looping again without new bytes would spin.
                if (!ec && used > 0) continue;
            }
            // The end of the connection is not passed to the parser, so a reply cut short, or one
            // that only the close would end, counts as no reply.
            if (!Receive(until)) return std::nullopt;
        }
        Reply reply;
        const auto& message = parser.get();
        reply.status = message.result_int();
        for (const auto& field : message) {
            std::string name(field.name_string());
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            reply.headers[name] = std::string(field.value());
        }
        reply.body = message.body();
        return reply;
    }

    /// Whether the server closes the connection (after anything it still sends) in time.
    bool ClosedByServer() {
        // Unread replies are thrown away while draining, so call this after the last Read that
        // matters.
        const auto until = Clock::now() + kDeadline;
        while (Receive(until)) m_Pending.clear();
        // Receive also returns false on a timeout; m_Closed tells a real close from that.
        return m_Closed;
    }

private:
    // Waits for the time left until `until` and appends at most one chunk to m_Pending. False
    // means timeout, error or close, and only a close sets m_Closed.
    bool Receive(Clock::time_point until) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        // The cast drops fractions, so less than 1 ms left counts as expired. The check also keeps
        // a negative timeout from poll(), which would then wait without limit.
        if (left <= 0ms) return false;
        pollfd ready{m_Fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[16384];
        const ssize_t got = ::recv(m_Fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            // A reset counts as a close: a server that closes while request bytes are still
            // unread, as can happen after a refused body, may send a reset instead of an orderly
            // end.
            m_Closed = got == 0 || errno == ECONNRESET;
            return false;
        }
        m_Pending.append(chunk, static_cast<std::size_t>(got));
        return true;
    }

    int m_Fd = -1;
    bool m_Connected = false;
    int m_ConnectErrno = 0;
    bool m_Closed = false;
    // Received but not yet parsed. It lives as long as the connection, not one Read, because a
    // chunk may hold the end of one reply and the start of the next.
    std::string m_Pending;
};

// `extra` holds whole header lines, each with its own CRLF; the last "\r\n" here is the blank line
// that ends the header.
std::string Get(std::string_view target, std::string_view extra = "") {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: t\r\n" + std::string(extra) + "\r\n";
}

// Content-Length is the body's size in bytes: "a=1" gives 3. A wrong count would shift where the
// server looks for the next pipelined request.
std::string Post(std::string_view target, std::string_view body, std::string_view extra = "") {
    return "POST " + std::string(target) +
           " HTTP/1.1\r\nHost: t\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n" + std::string(extra) + "\r\n" + std::string(body);
}

// Echoes what the transport handed over, so a test sees every field arrive.
ApiReply Echo(const ApiRequest& request) {
    // dump() throws on text that is not UTF-8, so requests sent to this handler need valid UTF-8
    // in these fields.
    nlohmann::json seen = {{"method", request.method},
                           {"target", request.target},
                           {"contentType", request.contentType},
                           {"body", request.body},
                           {"remote", request.remoteAddress}};
    return ApiReply{200, seen.dump()};
}

/// A server on a free loopback port, run on its own thread and stopped at the end.
class RunningServer {
public:
    // HttpServer binds its port while it is constructed, so Port() is usable as soon as this
    // constructor returns, whether or not Run() has got going on its thread.
    RunningServer(HttpServerConfig config, server::HttpHandler handler)
        : m_Server(WithFreePort(std::move(config)), std::move(handler),
                   [this](std::string_view line) {
                       // Several server threads may log at once, and the test reads the list
                       // meanwhile.
                       std::lock_guard lock(m_LogMutex);
                       m_Log.emplace_back(line);
                   }),
          m_Run(std::async(std::launch::async, [this] { m_Server.Run(); })) {}

    ~RunningServer() {
        // Stop comes before the wait, as Run() would otherwise have no reason to return. After the
        // wait no thread is inside Run() when the members are destroyed.
        m_Server.Stop();
        m_Run.wait();
    }

    HttpServer& Server() { return m_Server; }
    uint16_t Port() const { return m_Server.Port(); }
    bool RunReturns() { return m_Run.wait_for(kDeadline) == std::future_status::ready; }
    // A zero wait only asks for the state. With std::launch::async the future is never deferred,
    // so anything but ready means that Run() is still going.
    bool Running() { return m_Run.wait_for(0s) != std::future_status::ready; }
    /// The access log once it has `lines` lines (a line is written when its reply has gone out,
    /// so it may trail the client's read a little).
    std::vector<std::string> Log(std::size_t lines) {
        // Gives up at the deadline and returns what there is, so the caller must check the size;
        // there may also be more lines than asked for.
        for (const auto until = Clock::now() + kDeadline; Clock::now() < until;) {
            {
                // The inner scope frees the mutex before the yield, so that the server can add the
                // awaited line.
                std::lock_guard lock(m_LogMutex);
                if (m_Log.size() >= lines) break;
            }
            std::this_thread::yield();
        }
        std::lock_guard lock(m_LogMutex);
        return m_Log;
    }

private:
    // Overrides any host and port a test has set. Port 0 lets the system choose, so test programs
    // running side by side do not collide.
    static HttpServerConfig WithFreePort(HttpServerConfig config) {
        config.host = "127.0.0.1";
        config.port = 0;
        return config;
    }

    // The order of these members matters. The log callback uses the mutex and the list, so they
    // are built before the server and destroyed after it; m_Run is last because its thread uses
    // m_Server at once.
    std::mutex m_LogMutex;
    std::vector<std::string> m_Log;
    HttpServer m_Server;
    std::future<void> m_Run;
};

HttpServerConfig Config(int threads = 2) {
    HttpServerConfig config;
    config.threads = threads;
    return config;
}

// A failed ASSERT_ leaves only this function; the calling test goes on.
void ExpectErrorReply(const std::optional<Reply>& reply, unsigned status) {
    ASSERT_TRUE(reply) << "no reply";
    EXPECT_EQ(reply->status, status);
    EXPECT_EQ(reply->Header("connection"), "close");
    EXPECT_EQ(reply->Header("content-type"), "application/json");
    // With `false`, bad JSON gives a discarded value instead of an exception, and the is_object
    // check then fails with the body in the message.
    const auto body = nlohmann::json::parse(reply->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << reply->body;
    // The game reads any reply; without "success" it does nothing with it.
    EXPECT_TRUE(body.contains("error")) << reply->body;
    EXPECT_FALSE(body.contains("success")) << reply->body;
}

TEST(ServerHttp, KeepsOneConnectionForRequestsOneByOneAndPipelined) {
    RunningServer running(Config(), Echo);
    Client client(running.Port());
    ASSERT_TRUE(client.Connected());

    ASSERT_TRUE(client.Send(Get("/api/getleaderboard")));
    auto first = client.Read();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200u);
    // HTTP/1.1 keeps the connection by default, so the reply has no need to say so.
    EXPECT_EQ(first->Header("connection"), "");
    EXPECT_EQ(nlohmann::json::parse(first->body), (nlohmann::json{{"method", "GET"},
                                                                  {"target", "/api/getleaderboard"},
                                                                  {"contentType", ""},
                                                                  {"body", ""},
                                                                  {"remote", "127.0.0.1"}}));

    ASSERT_TRUE(client.Send(Post("/api/checkdevice", "device_token=abcdefghij")));
    auto second = client.Read();
    ASSERT_TRUE(second);
    const auto seen = nlohmann::json::parse(second->body);
    EXPECT_EQ(seen["method"], "POST");
    EXPECT_EQ(seen["contentType"], "application/x-www-form-urlencoded");
    EXPECT_EQ(seen["body"], "device_token=abcdefghij");

    // Two requests in one packet: each gets its own reply, in order.
    ASSERT_TRUE(client.Send(Post("/api/one", "a=1") + Post("/api/two", "b=2")));
    auto third = client.Read();
    auto fourth = client.Read();
    ASSERT_TRUE(third && fourth);
    EXPECT_EQ(nlohmann::json::parse(third->body)["body"], "a=1");
    EXPECT_EQ(nlohmann::json::parse(fourth->body)["body"], "b=2");
    // Four requests on one connection give four lines: the log counts requests, not connections.
    EXPECT_EQ(running.Log(4).size(), 4u);
}

TEST(ServerHttp, ClosesWhenTheClientDoesNotKeepAlive) {
    // HTTP/1.1 has to ask for the close, while HTTP/1.0 closes unless asked otherwise.
    const std::vector<std::string> requests = {
        Get("/a", "Connection: close\r\n"),
        "GET /a HTTP/1.0\r\n\r\n",
    };
    RunningServer running(Config(), Echo);
    for (const auto& request : requests) {
        SCOPED_TRACE(request);
        Client client(running.Port());
        ASSERT_TRUE(client.Send(request));
        auto reply = client.Read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200u);
        EXPECT_TRUE(client.ClosedByServer());
    }
}

TEST(ServerHttp, HeadReplyCarriesNoBodySoTheConnectionStaysInStep) {
    RunningServer running(Config(), Echo);
    Client client(running.Port());
    // Both requests go out together. If the server sent a body for the HEAD, those bytes would
    // stand where the second reply should start, and the next Read would fail.
    ASSERT_TRUE(client.Send("HEAD /health HTTP/1.1\r\nHost: t\r\n\r\n" + Get("/after")));
    auto head = client.Read(true);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200u);
    // Also passes when the header is absent; only a stated length of 0 is wrong, as Echo's body is
    // not empty.
    EXPECT_NE(head->Header("content-length"), "0");
    auto after = client.Read();
    ASSERT_TRUE(after);
    EXPECT_EQ(nlohmann::json::parse(after->body, nullptr, false)["target"], "/after");
}

TEST(ServerHttp, BodyUpToTheLimitIsServedAndLargerIsRefusedWith413) {
    std::atomic<int> handled{0};
    RunningServer running(Config(), [&](const ApiRequest& request) {
        ++handled;
        return ApiReply{200, std::to_string(request.body.size())};
    });
    const std::string limit(8192, 'a');
    const std::string over(9 * 1024, 'a');

    {
        Client client(running.Port());
        ASSERT_TRUE(client.Send(Post("/api/postadduser", limit)));
        auto reply = client.Read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200u);
        EXPECT_EQ(reply->body, "8192");
    }
    struct Case {
        std::string name;
        std::string request;
    };
    // The chunked case states no total length, so the limit must be applied as the body arrives.
    // Its chunk size is hexadecimal: 0x2400 is 9216, the 9 * 1024 bytes of `over`.
    const std::vector<Case> refused = {
        {"length over the limit", Post("/api/postadduser", over)},
        {"chunked over the limit",
         "POST /api/postadduser HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n" +
             std::string("2400\r\n") + over + "\r\n0\r\n\r\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        Client client(running.Port());
        ASSERT_TRUE(client.Send(c.request));
        ExpectErrorReply(client.Read(), 413);
        EXPECT_TRUE(client.ClosedByServer());
    }
    // Only the body of exactly 8192 bytes reached the handler; the refused ones were stopped
    // before it.
    EXPECT_EQ(handled.load(), 1);
    // One served and two refused requests make three lines, so refusals that never reach the
    // handler are logged too.
    EXPECT_THAT(running.Log(3),
                testing::Contains(testing::HasSubstr("\"POST /api/postadduser\" 413")));
}

TEST(ServerHttp, AnswersContinueBeforeAWaitingBody) {
    RunningServer running(Config(), Echo);
    Client client(running.Port());
    const std::string body(2000, 'b');
    ASSERT_TRUE(
        client.Send("POST /api/postadduser HTTP/1.1\r\nHost: t\r\nExpect: 100-continue\r\n"
                    "Content-Length: 2000\r\n\r\n"));
    // A 1xx reply ends with its header, so Read returns it as a reply of its own and the final one
    // comes from the next Read.
    auto interim = client.Read();
    ASSERT_TRUE(interim);
    EXPECT_EQ(interim->status, 100u);
    ASSERT_TRUE(client.Send(body));
    auto reply = client.Read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u);
    EXPECT_EQ(nlohmann::json::parse(reply->body)["body"], body);
}

TEST(ServerHttp, SlowClientsAreCutOffWhileOthersAreServed) {
    auto config = Config(1);  // one thread: a stalled client must not hold it
    config.headerTimeout = 300ms;
    config.bodyTimeout = 300ms;
    // Longer than kDeadline, so the closes awaited below can only come from the 300 ms timeouts.
    config.idleTimeout = 60s;
    std::atomic<int> handled{0};
    RunningServer running(config, [&](const ApiRequest& request) {
        ++handled;
        return Echo(request);
    });

    // Sends nothing at all: a connection still waiting for its first request falls under the
    // header timeout, not the idle one.
    Client silent(running.Port());
    Client halfHeader(running.Port());
    Client halfBody(running.Port());
    ASSERT_TRUE(halfHeader.Send("POST /api/checkdevice HTTP/1.1\r\nHost: t\r\nContent-"));
    // Sends 10 of the 100 bytes announced, so the header is complete and the body timeout has to
    // act.
    ASSERT_TRUE(halfBody.Send(
        "POST /api/checkdevice HTTP/1.1\r\nHost: t\r\nContent-Length: 100\r\n\r\ndevice_tok"));

    // Connects after three stalled clients on a one-thread server; a reply shows that none of them
    // holds the thread.
    Client other(running.Port());
    ASSERT_TRUE(other.Send(Get("/api/getleaderboard")));
    auto reply = other.Read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u);

    EXPECT_TRUE(silent.ClosedByServer());
    EXPECT_TRUE(halfHeader.ClosedByServer());
    EXPECT_TRUE(halfBody.ClosedByServer());
    EXPECT_EQ(handled.load(), 1);

    // The one that kept up is still connected (its idle time is long) and still served.
    ASSERT_TRUE(other.Send(Get("/again")));
    auto again = other.Read();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200u);
}

// A request is served first because the idle timeout is for the gap after a reply; a connection
// that has sent nothing is under the header timeout.
TEST(ServerHttp, IdleKeptAliveConnectionIsClosedAfterTheIdleTimeout) {
    auto config = Config();
    config.headerTimeout = 60s;  // so only the idle timeout can close it in time
    config.idleTimeout = 200ms;
    RunningServer running(config, Echo);
    Client client(running.Port());
    ASSERT_TRUE(client.Send(Get("/api/getleaderboard")));
    ASSERT_TRUE(client.Read());
    EXPECT_TRUE(client.ClosedByServer());
}

TEST(ServerHttp, MalformedRequestsGet400AndTheConnectionClosed) {
    struct Case {
        std::string name;
        std::string bytes;
    };
    // The "binary" bytes hold zeros, so their length of 15 is given; without it the string would
    // end at the first zero, after 3 bytes.
    const std::vector<Case> cases = {
        {"no request line", "GARBAGE\r\n\r\n"},
        {"binary", std::string("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\r\n\r\n", 15)},
        {"header without colon", "GET / HTTP/1.1\r\nHost t\r\n\r\n"},
        {"length not a number", "POST / HTTP/1.1\r\nHost: t\r\nContent-Length: 12abc\r\n\r\n"},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd"},
        {"bad chunk", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n"},
        {"header too large", "GET / HTTP/1.1\r\nX-Big: " + std::string(20000, 'x') + "\r\n\r\n"},
    };
    std::atomic<int> handled{0};
    RunningServer running(Config(), [&](const ApiRequest& request) {
        ++handled;
        return Echo(request);
    });
    // Each case needs a new connection, because the server closes the one that carried bad input.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Client client(running.Port());
        ASSERT_TRUE(client.Send(c.bytes));
        ExpectErrorReply(client.Read(), 400);
        EXPECT_TRUE(client.ClosedByServer());
    }
    EXPECT_EQ(handled.load(), 0);
}

TEST(ServerHttp, HandlerFailureGets500AndTheConnectionServesOn) {
    struct Case {
        std::string target;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"/throws-std", "a std::exception"},
        {"/throws-other", "something else thrown"},
        {"/bad-status", "a status that is not HTTP's"},
    };
    // All cases and the last good request share one connection: a handler's failure leaves the
    // framing intact, so there is no reason to close.
    RunningServer running(Config(), [](const ApiRequest& request) -> ApiReply {
        if (request.target == "/throws-std") throw std::runtime_error("database on fire");
        if (request.target == "/throws-other") throw 42;
        if (request.target == "/bad-status") return ApiReply{1000, "{}"};
        return ApiReply{200, "{}"};
    });
    Client client(running.Port());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(client.Send(Get(c.target)));
        auto reply = client.Read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 500u);
        // The whole body is compared, so the exception's own text ("database on fire") must not
        // reach the client.
        EXPECT_EQ(nlohmann::json::parse(reply->body, nullptr, false),
                  (nlohmann::json{{"error", "internal error"}}));
    }
    ASSERT_TRUE(client.Send(Get("/fine")));
    auto fine = client.Read();
    ASSERT_TRUE(fine);
    EXPECT_EQ(fine->status, 200u);
}

TEST(ServerHttp, ReplyHeadersFollowTheHandlersReply) {
    // The first reply leaves the content type to ApiReply's default and the second sets its own.
    // Retry-After is not set by the handler: the server adds it to the 429. Asking for both on one
    // connection shows that it does not linger into the 404.
    RunningServer running(Config(), [](const ApiRequest& request) -> ApiReply {
        if (request.target == "/busy") return ApiReply{429, R"({"error": "too many requests"})"};
        return ApiReply{404, "nothing here", "text/plain"};
    });
    Client client(running.Port());
    ASSERT_TRUE(client.Send(Get("/busy")));
    auto busy = client.Read();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 429u);
    EXPECT_EQ(busy->Header("retry-after"), "1");
    EXPECT_EQ(busy->Header("content-type"), "application/json");

    ASSERT_TRUE(client.Send(Get("/missing")));
    auto missing = client.Read();
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404u);
    EXPECT_EQ(missing->Header("content-type"), "text/plain");
    EXPECT_EQ(missing->Header("retry-after"), "");
    EXPECT_EQ(missing->body, "nothing here");
}

TEST(ServerHttp, AccessLogHasOneLinePerRequestAndNeverATokenOrBody) {
    RunningServer running(Config(), [](const ApiRequest&) { return ApiReply{201, "abc"}; });
    Client client(running.Port());
    // One token is in the query and one in the body, so the log must drop the query as well as the
    // body.
    ASSERT_TRUE(client.Send(
        Post("/api/updatescore?device_token=SECRET-TOKEN-1", "device_token=SECRET-TOKEN-2")));
    ASSERT_TRUE(client.Read());
    ASSERT_TRUE(client.Send("GET /a\"b HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(client.Read());

    const auto log = running.Log(2);
    ASSERT_EQ(log.size(), 2u);
    // After the status comes the body's size, 3 for "abc", then a time that varies and is matched
    // only by its form.
    EXPECT_TRUE(
        std::regex_match(log[0], std::regex(R"(127\.0\.0\.1 "POST /api/updatescore" 201 3 \d+us)")))
        << log[0];
    // A quote in the path must not end the logged field early.
    EXPECT_TRUE(std::regex_match(log[1], std::regex(R"(127\.0\.0\.1 "GET /a%22b" 201 3 \d+us)")))
        << log[1];
    for (const auto& line : log) EXPECT_THAT(line, testing::Not(testing::HasSubstr("SECRET")));
}

TEST(ServerHttp, PortZeroTakesAFreePortAndATakenPortFailsAtOnce) {
    RunningServer running(Config(), Echo);
    ASSERT_NE(running.Port(), 0);
    HttpServerConfig same = Config();
    same.port = running.Port();
    // Built directly, since RunningServer would set the port back to 0. The error comes from the
    // constructor, with no call to Run().
    EXPECT_THROW(HttpServer(same, Echo, [](std::string_view) {}), std::system_error);
}

TEST(ServerHttp, StopAnswersTheRequestInFlightClosesIdleOnesAndReturns) {
    std::latch release(1);
    std::promise<void> entered;
    // One thread is held by /slow; the other stays free to serve /fast and to carry out the stop.
    auto config = Config(2);
    config.idleTimeout = std::chrono::minutes(10);  // only Stop can close the idle one in time
    RunningServer running(config, [&](const ApiRequest& request) {
        if (request.target == "/slow") {
            // A promise can be set only once, so only one request for /slow may be made.
            entered.set_value();
            release.wait();
        }
        return ApiReply{200, "done " + request.target};
    });

    Client idle(running.Port());
    ASSERT_TRUE(idle.Send(Get("/fast")));
    ASSERT_TRUE(idle.Read());
    Client busy(running.Port());
    ASSERT_TRUE(busy.Send(Get("/slow")));
    // Stop must not come until the handler is inside /slow, or the request might not yet be in
    // flight.
    ASSERT_EQ(entered.get_future().wait_for(kDeadline), std::future_status::ready);

    // The join returns while /slow is still held, so Stop cannot be waiting for requests to
    // finish; that is left to Run().
    std::thread([&] { running.Server().Stop(); }).join();  // from another thread, as a signal

    EXPECT_TRUE(idle.ClosedByServer());
    bool refused = false;
    // The listener may close a little after Stop returns, so connecting is retried. Only
    // ECONNREFUSED counts, as other failures do not show that nobody is listening.
    for (const auto until = Clock::now() + kDeadline; !refused && Clock::now() < until;) {
        Client late(running.Port());
        refused = !late.Connected() && late.ConnectErrno() == ECONNREFUSED;
        if (!refused) std::this_thread::yield();
    }
    EXPECT_TRUE(refused);
    // A reply is still owed, so Run() must not have returned. The check has to come before the
    // latch is released.
    EXPECT_TRUE(running.Running());

    release.count_down();
    auto reply = busy.Read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u);
    EXPECT_EQ(reply->body, "done /slow");
    EXPECT_EQ(reply->Header("connection"), "close");
    EXPECT_TRUE(busy.ClosedByServer());
    EXPECT_TRUE(running.RunReturns());
}

TEST(ServerHttpThreaded, ManyClientsAtOnceEachGetTheirOwnReplies) {
    constexpr int kClients = 24;
    constexpr int kRequests = 40;
    RunningServer running(Config(4), Echo);
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        // `c` is copied because the loop changes it while the threads run.
        clients.emplace_back([&, c] {
            Client client(running.Port());
            for (int r = 0; r < kRequests; ++r) {
                // Unique to the client and the request, for example "device_token=client3-17", so
                // a reply sent to the wrong connection or out of order is noticed.
                const std::string body =
                    "device_token=client" + std::to_string(c) + "-" + std::to_string(r);
                auto reply =
                    client.Send(Post("/api/checkdevice", body)) ? client.Read() : std::nullopt;
                const auto seen =
                    reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
                // is_object is tested before seen["body"], because indexing a JSON value that is
                // not an object throws, and an exception leaving a thread ends the program.
                if (!reply || reply->status != 200 || !seen.is_object() || seen["body"] != body) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& client : clients) client.join();
    EXPECT_EQ(wrong.load(), 0);
    constexpr auto kAll = static_cast<std::size_t>(kClients * kRequests);
    // 24 clients with 40 requests each make 960 lines, so concurrent logging must lose none.
    EXPECT_EQ(running.Log(kAll).size(), kAll);
}

}  // namespace
