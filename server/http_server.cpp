/*
 * Serves HTTP/1.1 connections asynchronously on one io_context shared by a pool of threads. The
 * accept loop makes a session for each connection, and the session goes round from waiting to
 * header, body, handler and reply, then waits again or closes. Each pending operation holds a
 * shared pointer to its session, so a session lives as long as it has work queued and leaves the
 * server's list when it dies. Stopping sets a flag, closes the acceptor and wakes the idle
 * sessions; the threads return once no work is left.
 */
#include "server/http_server.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Bytes of a closing client's leftovers (the rest of a refused body) read and dropped, so that the
// kernel does not answer them with a reset that would destroy our reply before the client reads it.
constexpr std::size_t kDrainLimit = 64 * 1024;
// Bounds the drain in time as kDrainLimit does in bytes: a client that sends nothing and never
// closes would otherwise hold the connection open.
constexpr std::chrono::milliseconds kDrainTime{2000};
constexpr std::chrono::seconds kLogFlushEvery{1};

void StdoutSink(std::string_view line) {
    // One fwrite per line: stdio's own lock keeps lines whole across threads, its buffer keeps
    // a busy server from paying a write per request.
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// The path as logged: never the query (a token could ride in it), and nothing that could forge
// a line or a field of the log.
std::string LoggedPath(std::string_view target) {
    // Cutting the query comes first, so only the path is escaped. A quote in it (0x22) is written
    // as %22 and so cannot end the quoted part of the log line early.
    const std::size_t query = target.find('?');
    if (query != std::string_view::npos) target = target.substr(0, query);
    std::string out;
    out.reserve(target.size());
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
            constexpr char kHex[] = "0123456789ABCDEF";
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string_view Sv(boost::beast::string_view text) {
    return {text.data(), text.size()};
}

// The reason goes into the JSON unescaped, so it must hold no quote, backslash or control
// character. The callers here pass fixed texts.
std::string ErrorBody(std::string_view reason) {
    return std::string(R"({"error": ")") + std::string(reason) + "\"}";
}

// Errors after which nobody is there to read a reply. Any read error not listed, apart from a body
// over the limit, is answered with a 400.
bool IsDisconnect(const beast::error_code& ec) {
    return ec == beast::error::timeout || ec == asio::error::operation_aborted ||
           ec == http::error::end_of_stream || ec == asio::error::eof ||
           ec == http::error::partial_message || ec == asio::error::connection_reset ||
           ec == asio::error::broken_pipe || ec == asio::error::bad_descriptor;
}

class Session;

// What the accept loop and all sessions share. The acceptor and both timers run on one strand, so
// their handlers never overlap and need no lock. Members are built in the order declared, so the
// io_context has to stand above the acceptor and the timers made from it.
struct ServerState {
    ServerState(HttpServerConfig config, HttpHandler handler, AccessLogSink sink)
        : config(std::move(config)),
          handler(std::move(handler)),
          accessLog(sink ? std::move(sink) : AccessLogSink(StdoutSink)),
          flushStdout(!sink),
          acceptor(asio::make_strand(ioc)),
          flushTimer(acceptor.get_executor()),
          acceptRetry(acceptor.get_executor()) {}

    void Listen();
    void Accept();
    void ScheduleFlush();
    void Register(Session* session, const std::shared_ptr<Session>& shared);
    void Forget(Session* session);
    bool Stopping() const { return stopping.load(std::memory_order_acquire); }

    const HttpServerConfig config;
    const HttpHandler handler;
    const AccessLogSink accessLog;
    const bool flushStdout;
    // Written once by Listen() during construction, before any io thread runs, so later reads need
    // no lock.
    uint16_t port = 0;
    // Goes from false to true once and never back; sessions check it between requests.
    std::atomic<bool> stopping{false};

    // Declared before the io_context: a session that dies with the context's queue still finds
    // the list to leave.
    std::mutex sessionsMutex;
    // Weak pointers, so that the list does not keep finished connections alive. The raw pointer is
    // the key because a session leaves from its destructor, when no shared pointer to it can be
    // had any more.
    std::unordered_map<Session*, std::weak_ptr<Session>> sessions;

    asio::io_context ioc;
    tcp::acceptor acceptor;
    asio::steady_timer flushTimer;
    asio::steady_timer acceptRetry;
};

/// One client connection. Every step runs on the connection's strand.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(ServerState& server, tcp::socket socket)
        : m_Server(server), m_Stream(std::move(socket)) {
        // The address is read once, up front, since a socket whose peer has gone may no longer
        // tell it. "-" then takes its place in the log and in the requests given to the handler.
        beast::error_code ec;
        const tcp::endpoint peer = m_Stream.socket().remote_endpoint(ec);
        m_Remote = ec ? std::string("-") : peer.address().to_string();
    }

    ~Session() { m_Server.Forget(this); }

    // Kept out of the constructor because shared_from_this() works only once a shared pointer owns
    // the session. Registering comes before the first step, so a stop arriving in between is not
    // missed.
    void Start() {
        m_Server.Register(this, shared_from_this());
        asio::dispatch(m_Stream.get_executor(),
                       [self = shared_from_this()] { self->WaitForRequest(true); });
    }

    /// Stop(): an idle connection closes now; a request under way runs to its reply.
    void Shutdown() {
        // m_Idle belongs to the strand, so the check is made there and not on the caller's thread.
        // Cancelling ends the pending read with an error, and OnFirstBytes() then closes the
        // connection.
        asio::dispatch(m_Stream.get_executor(), [self = shared_from_this()] {
            if (self->m_Idle) self->m_Stream.cancel();
        });
    }

private:
    void WaitForRequest(bool first) {
        // Catches a stop that came before the first read, or after the last reply had already
        // promised to keep the connection alive.
        if (m_Server.Stopping()) return Close();
        // A parser reads one message only, so each request needs a new one, with its body limit
        // set again.
        m_Parser.emplace();
        m_Parser->body_limit(m_Server.config.bodyLimit);
        if (m_Buffer.size() > 0) {
            // The client sent its next request along with the last one.
            m_Started = Clock::now();
            m_Stream.expires_after(m_Server.config.headerTimeout);
            return ReadHeader();
        }
        // A new connection owes its first header within the header deadline; a kept-alive one
        // may sit idle for longer before it starts the next.
        m_Stream.expires_after(first ? m_Server.config.headerTimeout : m_Server.config.idleTimeout);
        // True only while this read is pending. Shutdown() may cut the connection just then,
        // because no part of a request has been taken in yet.
        m_Idle = true;
        m_Stream.async_read_some(
            m_Buffer.prepare(4096),
            [self = shared_from_this(), first](beast::error_code ec, std::size_t bytes) {
                self->OnFirstBytes(ec, bytes, first);
            });
    }

    void OnFirstBytes(beast::error_code ec, std::size_t bytes, bool first) {
        m_Idle = false;
        if (ec) return Close();
        // The parser looks at what the buffer already holds before it reads more, so these bytes
        // become the start of the header.
        m_Buffer.commit(bytes);
        m_Started = Clock::now();
        // A new connection keeps the deadline set when it began waiting: with the default 10 s, a
        // first byte after 9 s leaves 1 s for the rest of the header. A kept-alive one was on the
        // idle deadline and changes to the header deadline here.
        if (!first) m_Stream.expires_after(m_Server.config.headerTimeout);
        ReadHeader();
    }

    void ReadHeader() {
        http::async_read_header(
            m_Stream, m_Buffer, *m_Parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
    }

    void OnHeader(beast::error_code ec) {
        if (ec) return OnReadError(ec);
        // A request without a body is complete as soon as its header is.
        if (m_Parser->is_done()) return Handle();
        auto& request = m_Parser->get();
        m_Stream.expires_after(m_Server.config.bodyTimeout);
        if (beast::iequals(request[http::field::expect], "100-continue")) {
            // libcurl holds back a larger body until it hears this.
            m_Continue.emplace(http::status::continue_, request.version());
            // The write only refers to the message, so m_Continue keeps it alive until the handler
            // below runs. The body is read after that, which keeps two writes from ever being
            // under way at once.
            return http::async_write(
                m_Stream, *m_Continue,
                [self = shared_from_this()](beast::error_code writeError, std::size_t) {
                    self->m_Continue.reset();
                    if (writeError) return self->Close();
                    self->ReadBody();
                });
        }
        ReadBody();
    }

    void ReadBody() {
        http::async_read(m_Stream, m_Buffer, *m_Parser,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->OnReadError(ec);
                             self->Handle();
                         });
    }

    // Takes failures of the header read and of the body read alike.
    void OnReadError(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            return ReplyError(http::status::payload_too_large, "request body too large");
        }
        // A client that went away or was too slow gets no reply: it has cut itself off.
        if (IsDisconnect(ec)) return Close();
        ReplyError(http::status::bad_request, "malformed HTTP request");
    }

    // The connection always closes after such a reply: with the request not read to its end, there
    // is no telling where the next one would start. Draining is asked for because the client may
    // still be sending.
    void ReplyError(http::status status, std::string_view reason) {
        ApiReply reply;
        reply.status = static_cast<unsigned>(status);
        reply.body = ErrorBody(reason);
        m_Drain = true;
        Reply(std::move(reply), true);
    }

    // Runs the handler right on this io thread, which is busy until it returns. Whatever the
    // handler throws ends here as a 500; let through, it would unwind into the thread's run loop
    // and the client would get no answer.
    void Handle() {
        auto& request = m_Parser->get();
        ApiRequest apiRequest;
        apiRequest.method = std::string(request.method_string());
        apiRequest.target = std::string(request.target());
        apiRequest.contentType = std::string(request[http::field::content_type]);
        // Moved, since nothing needs the parser's body afterwards. The rest of the request stays
        // in place: Reply() still reads its method, target and version.
        apiRequest.body = std::move(request.body());
        apiRequest.remoteAddress = m_Remote;
        apiRequest.acceptLanguage = std::string(request[http::field::accept_language]);

        ApiReply reply;
        try {
            reply = m_Server.handler(apiRequest);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "starfloe-server: request %s %s failed: %s\n",
                         apiRequest.method.c_str(), LoggedPath(apiRequest.target).c_str(),
                         e.what());
            reply = ApiReply{500, ErrorBody("internal error")};
        } catch (...) {
            std::fprintf(stderr, "starfloe-server: request %s %s failed with an unknown error\n",
                         apiRequest.method.c_str(), LoggedPath(apiRequest.target).c_str());
            reply = ApiReply{500, ErrorBody("internal error")};
        }
        if (reply.status < 100 || reply.status > 599) {
            std::fprintf(stderr, "starfloe-server: request %s %s got an invalid status %u\n",
                         apiRequest.method.c_str(), LoggedPath(apiRequest.target).c_str(),
                         reply.status);
            reply = ApiReply{500, ErrorBody("internal error")};
        }
        // The connection ends if the client asked for that or the server is stopping; otherwise
        // OnWritten() waits for the next request on it.
        Reply(std::move(reply), !request.keep_alive() || m_Server.Stopping());
    }

    void Reply(ApiReply reply, bool close) {
        // Reply() also runs for requests that failed to parse, so it may use only what was read.
        // Without a complete header it answers as HTTP/1.1, which Beast writes as 11.
        const bool parsed = m_Parser && m_Parser->is_header_done();
        const unsigned version = parsed ? m_Parser->get().version() : 11;
        // A body refused by its length still has its request line to show.
        const bool lineRead = m_Parser && !m_Parser->get().target().empty();
        m_LogStart = lineRead ? std::string(m_Parser->get().method_string()) + " " +
                                    LoggedPath(Sv(m_Parser->get().target()))
                              : std::string("-");
        const bool head = parsed && m_Parser->get().method() == http::verb::head;

        m_Response.emplace(static_cast<http::status>(reply.status), version);
        if (!reply.contentType.empty()) {
            m_Response->set(http::field::content_type, reply.contentType);
        }
        if (reply.status == 429) m_Response->set(http::field::retry_after, "1");
        // set() replaces a field of the same name, so the handler's headers win over the ones set
        // above, and of a name given twice the last value stays.
        for (const auto& [name, value] : reply.headers) m_Response->set(name, value);
        m_Response->keep_alive(!close);
        m_Response->body() = std::move(reply.body);
        // Must come after the headers and while the body is still whole, because it derives the
        // Content-Length from the body.
        m_Response->prepare_payload();
        // Counted before the HEAD case empties the body, so the log shows the length announced and
        // not the bytes sent.
        m_BodyBytes = m_Response->body().size();
        if (head) m_Response->body().clear();  // a HEAD reply tells the length, sends no body
        m_Close = close;

        m_Stream.expires_after(m_Server.config.writeTimeout);
        http::async_write(m_Stream, *m_Response,
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              self->OnWritten(ec);
                          });
    }

    // Logs the request even when the write failed, and before m_Response is reset, since the
    // status is read from it. The time runs from the request's first bytes to the end of the
    // write. After the peer's address a line reads: "GET /a" 200 35 1840us.
    void OnWritten(beast::error_code ec) {
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_Started);
        m_Server.accessLog(
            m_Remote + " \"" + m_LogStart + "\" " + std::to_string(m_Response->result_int()) + " " +
            std::to_string(m_BodyBytes) + " " + std::to_string(micros.count()) + "us");
        m_Response.reset();
        if (ec) return Close();
        if (m_Close) return m_Drain ? Drain() : Close();
        WaitForRequest(false);
    }

    // Closes only the sending side: the client sees the end of the reply while its own leftovers
    // can still be read.
    void Drain() {
        beast::error_code ignored;
        m_Stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_Buffer.clear();
        m_Stream.expires_after(kDrainTime);
        DrainMore(0);
    }

    // Goes on until the client closes, kDrainTime passes or the limit is exceeded. Sixteen full
    // reads of 4096 bytes make exactly 65536, which is not yet over the limit, so the seventeenth
    // is the last.
    void DrainMore(std::size_t drained) {
        if (drained > kDrainLimit) return Close();
        m_Stream.async_read_some(
            m_Buffer.prepare(4096),
            [self = shared_from_this(), drained](beast::error_code ec, std::size_t bytes) {
                if (ec) return self->Close();
                self->DrainMore(drained + bytes);
            });
    }

    // Starts no new operation, so the session is destroyed once the handlers still holding it are
    // gone. Errors are ignored because the peer may have left already.
    void Close() {
        beast::error_code ignored;
        m_Stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        m_Stream.close();
    }

    ServerState& m_Server;
    beast::tcp_stream m_Stream;
    // Lives across requests, because one read may bring in the start of the next request.
    beast::flat_buffer m_Buffer;
    std::string m_Remote;
    std::optional<http::request_parser<http::string_body>> m_Parser;
    std::optional<http::response<http::empty_body>> m_Continue;
    // Held here because the asynchronous write refers to it until OnWritten().
    std::optional<http::response<http::string_body>> m_Response;
    std::string m_LogStart;
    std::size_t m_BodyBytes = 0;
    Clock::time_point m_Started = Clock::now();
    bool m_Idle = false;
    bool m_Close = false;
    bool m_Drain = false;
};

// Tries the resolved addresses in turn and keeps the first that can be listened on. If none can,
// it throws the error of the last one tried, or "no address" if there was nothing to try.
void ServerState::Listen() {
    tcp::resolver resolver(ioc);
    beast::error_code ec;
    const auto results =
        resolver.resolve(config.host, std::to_string(config.port),
                         tcp::resolver::numeric_service | tcp::resolver::passive, ec);
    if (ec) throw std::system_error(ec, "cannot resolve " + config.host);
    std::system_error failure(std::make_error_code(std::errc::address_not_available),
                              "no address for " + config.host);
    for (const auto& entry : results) {
        const tcp::endpoint endpoint = entry.endpoint();
        // Each step runs only if those before it succeeded, so `step` ends up with the first
        // error.
        beast::error_code step;
        acceptor.open(endpoint.protocol(), step);
        // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
        if (!step) acceptor.set_option(asio::socket_base::reuse_address(true), step);
        if (!step) acceptor.bind(endpoint, step);
        if (!step) acceptor.listen(asio::socket_base::max_listen_connections, step);
        if (!step) {
            // Asked of the socket, because a configured port of 0 makes the system choose one.
            port = acceptor.local_endpoint().port();
            return;
        }
        // The acceptor has to be closed before the next address can open it again.
        beast::error_code ignored;
        acceptor.close(ignored);
        failure = std::system_error(
            step, "cannot listen on " + config.host + ":" + std::to_string(config.port));
    }
    throw failure;
}

// Keeps one accept pending at a time, and each call is made from the handler of the one before.
// Every socket gets a strand of its own, so connections run in parallel while the steps of one
// connection do not.
void ServerState::Accept() {
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (ec) {
            // Out of descriptors or the like: say so, and try again in a moment rather than spin.
            std::fprintf(stderr, "starfloe-server: accept failed: %s\n", ec.message().c_str());
            acceptRetry.expires_after(std::chrono::milliseconds(100));
            acceptRetry.async_wait([this](beast::error_code waitError) {
                // The flag is checked as well because a wait that ended just before its
                // cancellation still reports success.
                if (!waitError && !Stopping()) Accept();
            });
            return;
        }
        if (!Stopping()) {
            // Replies are small and whole; nothing is gained by holding them back.
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<Session>(*this, std::move(socket))->Start();
        }
        // If a stop has begun, the new socket is dropped, and the accept started here is cancelled
        // by the close that Stop() posts.
        Accept();
    });
}

// Rearms itself every second, so that log lines do not sit in the buffer while the server is
// quiet. A pending timer counts as work for the io_context, so the chain must end at a stop or
// Run() would never return.
void ServerState::ScheduleFlush() {
    flushTimer.expires_after(kLogFlushEvery);
    flushTimer.async_wait([this](beast::error_code ec) {
        std::fflush(stdout);
        if (!ec && !Stopping()) ScheduleFlush();
    });
}

void ServerState::Register(Session* session, const std::shared_ptr<Session>& shared) {
    std::lock_guard lock(sessionsMutex);
    sessions.emplace(session, shared);
}

// Called from the session's destructor, so no thread may let go of a session's last reference
// while it holds this mutex.
void ServerState::Forget(Session* session) {
    std::lock_guard lock(sessionsMutex);
    sessions.erase(session);
}

}  // namespace

struct HttpServer::Impl : ServerState {
    using ServerState::ServerState;
};

HttpServer::HttpServer(HttpServerConfig config, HttpHandler handler, AccessLogSink accessLog)
    : m_Impl(std::make_unique<Impl>(std::move(config), std::move(handler), std::move(accessLog))) {
    m_Impl->Listen();
    // Posted, so accepting begins only when Run() gives the context a thread. Clients that connect
    // earlier wait in the listen queue.
    asio::post(m_Impl->acceptor.get_executor(), [impl = m_Impl.get()] {
        impl->Accept();
        if (impl->flushStdout) impl->ScheduleFlush();
    });
}

HttpServer::~HttpServer() = default;

uint16_t HttpServer::Port() const {
    return m_Impl->port;
}

// An exception that leaves run() is reported and the thread goes back in, so one failed handler
// does not shrink the pool. A normal return means no work is left, which happens only after a
// stop.
void HttpServer::Run() {
    auto runContext = [this] {
        for (;;) {
            try {
                m_Impl->ioc.run();
                return;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "starfloe-server: io thread error: %s\n", e.what());
            }
        }
    };
    std::vector<std::thread> pool;
    // The calling thread serves too: 4 threads start 3 more, and 1 or less starts none.
    const int extra = std::max(0, m_Impl->config.threads - 1);
    pool.reserve(static_cast<std::size_t>(extra));
    for (int i = 0; i < extra; ++i) pool.emplace_back(runContext);
    runContext();
    for (std::thread& thread : pool) thread.join();
    if (m_Impl->flushStdout) std::fflush(stdout);
}

void HttpServer::Stop() {
    // Declared outside the locked block so that these references are dropped after the mutex is
    // released. If one were the last, the session's destructor would call Forget() and lock the
    // same mutex again.
    std::vector<std::shared_ptr<Session>> live;
    {
        // Under the list's lock, so that a session is either listed here or sees the flag.
        std::lock_guard lock(m_Impl->sessionsMutex);
        // Only the first call sees false here; later ones have nothing left to do.
        if (m_Impl->stopping.exchange(true, std::memory_order_acq_rel)) return;
        for (const auto& [raw, weak] : m_Impl->sessions) {
            if (auto session = weak.lock()) live.push_back(std::move(session));
        }
    }
    // The acceptor and the timers may be touched only on their strand, while Stop() can come from
    // any thread.
    asio::post(m_Impl->acceptor.get_executor(), [impl = m_Impl.get()] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        impl->acceptRetry.cancel();
        impl->flushTimer.cancel();
    });
    for (const auto& session : live) session->Shutdown();
}

}  // namespace server
