#include "tests/support/game_server.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <system_error>

#include "tests/support/loopback.h"
#include "tests/support/test_files.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Only a fault comes near these; a working server starts and stops in milliseconds.
constexpr auto kStartPatience = std::chrono::seconds(30);
constexpr auto kStopPatience = std::chrono::seconds(30);
constexpr auto kPoll = std::chrono::milliseconds(10);
// Typed long because curl_easy_setopt is variadic and reads CURLOPT_TIMEOUT as a long.
constexpr long kRequestSeconds = 20;

const char* const kListening = "Listening on ";

// Returns at once: waitpid with WNOHANG gives 0 while the child still runs. True means the child
// has been reaped, so the caller must not signal or wait for that pid again.
bool Exited(pid_t pid, int& status) {
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

struct CurlDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// Curl may deliver a body in several pieces, so each is appended. Returning a count other than the
// one received would make curl abort the transfer.
size_t Append(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

// A null form makes a GET; a form, even an empty one, makes a POST. An HTTP error such as 404
// still counts as a completed transfer and keeps its status and body; only a failed transfer
// leaves the reply at its defaults.
PlainReply Perform(const std::string& url, const PlainForm* form) {
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)init;
    PlainReply reply;
    std::unique_ptr<CURL, CurlDeleter> easy(curl_easy_init());
    if (!easy) return reply;
    // Must outlive curl_easy_perform, since CURLOPT_POSTFIELDS keeps the pointer and does not copy
    // the text.
    std::string body;
    if (form) {
        // Names and values are escaped separately so that their own '&' and '=' cannot split a
        // field: a = "1 2", b = "x&y" becomes a=1%202&b=x%26y.
        for (const auto& [name, value] : *form) {
            char* n = curl_easy_escape(easy.get(), name.c_str(), static_cast<int>(name.size()));
            char* v = curl_easy_escape(easy.get(), value.c_str(), static_cast<int>(value.size()));
            if (!body.empty()) body += '&';
            body += std::string(n) + "=" + v;
            curl_free(n);
            curl_free(v);
        }
        curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, body.c_str());
    }
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT, kRequestSeconds);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, static_cast<void*>(&reply.body));
    if (curl_easy_perform(easy.get()) != CURLE_OK) {
        // Drops whatever part of the body arrived before the transfer failed.
        reply.body.clear();
        return reply;
    }
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

}  // namespace

GameServer::GameServer(std::filesystem::path dataDir) : m_DataDir(std::move(dataDir)) {
    std::filesystem::create_directories(m_DataDir);
}

GameServer::~GameServer() {
    Stop();
}

std::string GameServer::Output() const {
    return ReadFile(m_DataDir / "server.out") + ReadFile(m_DataDir / "server.err");
}

bool GameServer::Start() {
    Stop();
    const std::string out = (m_DataDir / "server.out").string();
    const std::string err = (m_DataDir / "server.err").string();
    const std::string data = m_DataDir.string();
    // No rate limit: a test's few quick calls from one address are not what it is about.
    std::vector<std::string> args = {STARFLOE_SERVER_BINARY,
                                     "--listen",
                                     "127.0.0.1:0",
                                     "--data-dir",
                                     data,
                                     "--threads",
                                     "2",
                                     "--rate",
                                     "0"};
    // Points into the strings of args, which must stay unchanged until execv. Built before the
    // fork because allocating memory in the child is not async-signal-safe.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The last start's line must not be read as this one's.
    std::error_code ignored;
    std::filesystem::remove(m_DataDir / "server.out", ignored);
    const pid_t parent = ::getpid();
    m_Pid = ::fork();
    if (m_Pid == 0) {
        // Only async-signal-safe calls here. A test that crashes takes its server with it.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would come; the changed
        // parent pid reveals that case.
        if (::getppid() != parent) ::_exit(127);
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Appends, unlike server.out, so Output() still shows the errors of earlier starts in the
        // same directory.
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0) ::_exit(127);
        ::execv(STARFLOE_SERVER_BINARY, argv.data());
        ::_exit(127);
    }
    if (m_Pid < 0) {
        ADD_FAILURE() << "cannot start " << STARFLOE_SERVER_BINARY << ": fork failed";
        return false;
    }
    const auto deadline = Clock::now() + kStartPatience;
    while (Clock::now() < deadline) {
        const std::string text = ReadFile(out);
        const size_t at = text.find(kListening);
        const size_t end = at == std::string::npos ? at : text.find('\n', at);
        // Waits for the newline too, since the file may be read while the line is half written and
        // the URL would be cut short.
        if (end != std::string::npos) {
            m_Url = text.substr(at + std::char_traits<char>::length(kListening),
                                end - at - std::char_traits<char>::length(kListening));
            return true;
        }
        int status = 0;
        if (Exited(m_Pid, status)) {
            // The child is already reaped; clearing the pid keeps Stop from signalling a number
            // the system may have given to another process.
            m_Pid = -1;
            ADD_FAILURE() << "the game server exited before listening: " << Output();
            return false;
        }
        std::this_thread::sleep_for(kPoll);
    }
    ADD_FAILURE() << "the game server did not listen within " << kStartPatience.count()
                  << " s: " << Output();
    Stop();
    return false;
}

// Asks with SIGTERM, polls until the child is reaped, and falls back to SIGKILL with a blocking
// wait. Calling it with no server running does nothing, so Start and the destructor can call it
// freely.
void GameServer::Stop() {
    if (m_Pid < 0) return;
    ::kill(m_Pid, SIGTERM);
    const auto deadline = Clock::now() + kStopPatience;
    int status = 0;
    while (!Exited(m_Pid, status)) {
        if (Clock::now() > deadline) {
            ADD_FAILURE() << "the game server did not stop on SIGTERM";
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    m_Pid = -1;
}

PlainReply PlainPost(const std::string& url, const PlainForm& fields) {
    return Perform(url, &fields);
}

PlainReply PlainGet(const std::string& url) {
    return Perform(url, nullptr);
}

// The socket is bound but never listens, so connections are refused, and holding it keeps others
// from taking the port.
RefusingAddress::RefusingAddress() {
    uint16_t port = 0;
    m_Socket = BindLoopback(port);
    m_Url = "http://127.0.0.1:" + std::to_string(port);
}

RefusingAddress::~RefusingAddress() {
    ::close(m_Socket);
}

FixedReplies::FixedReplies() {
    uint16_t port = 0;
    m_Listen = BindLoopback(port);
    EXPECT_EQ(::listen(m_Listen, 16), 0);
    m_Port = port;
    EXPECT_EQ(::pipe2(m_Wake, O_CLOEXEC), 0);
    // Started last, because Run uses the listening socket and the wake pipe straight away.
    m_Thread = std::thread([this] { Run(); });
}

// The byte wakes Run from its endless poll. The descriptors are closed only after the join, since
// the thread may still be using them.
FixedReplies::~FixedReplies() {
    const char stop = 0;
    EXPECT_EQ(::write(m_Wake[1], &stop, 1), 1);
    m_Thread.join();
    ::close(m_Wake[0]);
    ::close(m_Wake[1]);
    ::close(m_Listen);
}

std::string FixedReplies::Url() const {
    return "http://127.0.0.1:" + std::to_string(m_Port);
}

void FixedReplies::Answer(const std::string& path, Reply reply) {
    const std::lock_guard lock(m_Mutex);
    m_Replies[path] = std::move(reply);
}

// Returns a copy, so the caller can walk it while the server thread adds more.
std::vector<FixedReplies::Request> FixedReplies::Requests() const {
    const std::lock_guard lock(m_Mutex);
    return m_Requests;
}

size_t FixedReplies::Count(const std::string& path) const {
    const std::lock_guard lock(m_Mutex);
    return std::count_if(m_Requests.begin(), m_Requests.end(),
                         [&](const Request& r) { return r.path == path; });
}

// Serves one client at a time. The wake pipe is checked first, so stopping wins over a waiting
// connection.
void FixedReplies::Run() {
    for (;;) {
        pollfd fds[2] = {{m_Wake[0], POLLIN, 0}, {m_Listen, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents) return;
        if (!(fds[1].revents & POLLIN)) continue;
        // Close-on-exec keeps a server forked meanwhile from inheriting the connection and holding
        // it open.
        const int client = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Serve(client);
        ::close(client);
    }
}

void FixedReplies::Serve(int client) {
    std::string in;
    size_t headerEnd = std::string::npos;
    size_t length = 0;
    Request request;
    for (;;) {
        // The 4 is the blank-line separator. With the headers ending at 35 and a Content-Length of
        // 5, reading stops at 44 bytes; without that header, length stays 0.
        if (headerEnd != std::string::npos && in.size() >= headerEnd + 4 + length) break;
        pollfd fd{client, POLLIN, 0};
        if (::poll(&fd, 1, 10000) <= 0) return;  // a client that sends nothing is dropped
        char buffer[4096];
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) return;
        in.append(buffer, static_cast<size_t>(n));
        if (headerEnd != std::string::npos) continue;
        headerEnd = in.find("\r\n\r\n");
        if (headerEnd == std::string::npos) continue;
        const std::string head = in.substr(0, headerEnd);
        const size_t space = head.find(' ');
        request.method = head.substr(0, space);
        // For "POST /a HTTP/1.1" the first space is at 4 and the next at 7, so two characters from
        // 5 give "/a".
        request.path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        size_t line = head.find("\r\n");
        // Here line sits on the "\r\n" before a header. The last header has none after it, so it
        // takes the rest of head and ends the loop.
        while (line != std::string::npos && line < head.size()) {
            const size_t next = head.find("\r\n", line + 2);
            std::string header = head.substr(
                line + 2, next == std::string::npos ? std::string::npos : next - line - 2);
            const size_t colon = header.find(':');
            std::string name = header.substr(0, colon);
            // Header names are case-insensitive in HTTP, so they are lowered before comparing.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            const size_t value = header.find_first_not_of(' ', colon + 1);
            const std::string text = value == std::string::npos ? "" : header.substr(value);
            if (name == "content-length") length = std::stoul(text);
            if (name == "content-type") request.contentType = text;
            line = next;
        }
    }
    request.body = in.substr(headerEnd + 4, length);
    Reply reply{404, R"({"error":"not found"})"};
    {
        // Recorded before the reply is sent, so a client holding its answer will find its request
        // in Requests(), unknown paths included. The reply is copied so that sending needs no
        // lock.
        const std::lock_guard lock(m_Mutex);
        const auto found = m_Replies.find(request.path);
        if (found != m_Replies.end()) reply = found->second;
        m_Requests.push_back(request);
    }
    const std::string text = "HTTP/1.1 " + std::to_string(reply.status) +
                             " Fixed\r\nContent-Type: application/json\r\nContent-Length: " +
                             std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" +
                             reply.body;
    size_t sent = 0;
    while (sent < text.size()) {
        // May send only part of the text, hence the loop. MSG_NOSIGNAL turns a client that hung up
        // into an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(client, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace testsupport
