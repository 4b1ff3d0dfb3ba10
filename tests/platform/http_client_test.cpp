/*
 * Drives the Http client against real sockets on the loopback address and checks what is sent,
 * what comes back, and in which frame and on which thread. LoopbackServer runs on its own thread
 * and shares its journal of requests and hang-ups with the test under a mutex. The fixture's world
 * runs frames by hand, and replies reach tasks or callbacks that append to one list of deliveries.
 * Most tests run headless, where one frame after the request is enough to have the reply; the
 * others run frames until something happens.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"
#include "tests/support/loopback.h"

namespace {

using namespace platform;
using testsupport::BindLoopback;
using namespace std::chrono_literals;

// How long a test waits for something that a working client does in milliseconds; only a fault
// comes near it.
constexpr auto Patience = 10s;

// A one-purpose HTTP server on 127.0.0.1 at a free port, on a thread of its own: it reads each
// request whole, writes it down, and answers as told. Without an answer it holds every
// connection open and counts the ones the client hangs up.
class LoopbackServer {
public:
    // A request as the server read it, kept so that tests can check what the client really sent.
    struct Received {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };
    struct Answer {
        int status = 200;
        std::string body;
    };
    using Answering = std::function<Answer(const Received&)>;

    // Answers nothing until `holdUntil` requests are in, then every request.
    explicit LoopbackServer(Answering answering, size_t holdUntil = 1)
        : m_Answering(std::move(answering)), m_HoldUntil(holdUntil) {
        // Fills in m_Port as well, which Url() needs.
        m_Listen = BindLoopback(m_Port);
        EXPECT_EQ(::listen(m_Listen, 64), 0);
        EXPECT_EQ(::pipe2(m_Wake, O_CLOEXEC), 0);
        // Started last, once the listening socket and the pipe it polls exist.
        m_Thread = std::thread([this] { Run(); });
    }
    // The byte in the pipe wakes the poll, which has no timeout. The join comes before the closes,
    // so that the thread cannot poll or accept on a descriptor that is already closed and perhaps
    // reused.
    ~LoopbackServer() {
        const char stop = 0;
        EXPECT_EQ(::write(m_Wake[1], &stop, 1), 1);
        m_Thread.join();
        ::close(m_Wake[0]);
        ::close(m_Wake[1]);
        ::close(m_Listen);
    }
    // The thread holds `this`, and the descriptors have one owner, so the server can be neither
    // copied nor moved.
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_Port) + path;
    }
    // Returns a copy made under the lock, as the server thread may append at the same time.
    std::vector<Received> Requests() const {
        const std::lock_guard lock(m_Mutex);
        return m_Requests;
    }
    // Waits until at least `count` connections in the server's whole life were ended by the
    // client; false when Patience runs out first.
    bool WaitForHangUps(size_t count) {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, Patience, [&] { return m_HangUps >= count; });
    }

private:
    // One open connection, used by the server thread alone, so it needs no lock.
    struct Client {
        int fd = -1;
        std::string in;
        // Set once the request is parsed and written down, so later bytes cannot record it twice.
        bool complete = false;
        Received request;
    };

    // Tries to read a whole request from all bytes received so far. False means that more must
    // come; the client is then left as it was, and the next read tries again from the start.
    static bool Parse(Client& c) {
        const size_t end = c.in.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        Received r;
        size_t line = c.in.find("\r\n");
        const std::string first = c.in.substr(0, line);
        const size_t space = first.find(' ');
        r.method = first.substr(0, space);
        // The target lies between the first and the last space: in "GET /slow HTTP/1.1" these are
        // at 3 and 9, so 5 characters from position 4 give "/slow".
        r.target = first.substr(space + 1, first.rfind(' ') - space - 1);
        // `line` is the position of the line break before the next header. After the last header
        // it equals `end`, as the blank line begins with that header's own line break.
        while (line < end) {
            const size_t next = c.in.find("\r\n", line + 2);
            const std::string header = c.in.substr(line + 2, next - line - 2);
            const size_t colon = header.find(':');
            std::string name = header.substr(0, colon);
            // tolower is undefined for negative values, which a plain char may have, so the lambda
            // takes an unsigned char.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return std::tolower(ch); });
            // Skips the spaces after the colon; a header with nothing else gets an empty value.
            const size_t value = header.find_first_not_of(' ', colon + 1);
            r.headers[name] = value == std::string::npos ? "" : header.substr(value);
            line = next;
        }
        // No Content-Length is taken as no body, which is the usual shape of a GET.
        const auto length =
            r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : size_t{0};
        // The 4 is the length of the blank-line marker. Until the whole body is in, the request is
        // not complete.
        if (c.in.size() < end + 4 + length) return false;
        r.body = c.in.substr(end + 4, length);
        c.request = std::move(r);
        return true;
    }

    // Content-Length counts bytes, so UTF-8 bodies arrive whole, and "Connection: close" announces
    // what Run does right after this call.
    static void Send(int fd, const Answer& a) {
        const std::string reply =
            "HTTP/1.1 " + std::to_string(a.status) + (a.status == 200 ? " OK" : " Status") +
            "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
            std::to_string(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
        size_t sent = 0;
        while (sent < reply.size()) {
            // send may take just part of the reply, hence the loop. MSG_NOSIGNAL turns a write to
            // a closed connection into an error; the default SIGPIPE would end the whole test
            // program.
            const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    // The server thread's loop: wait for anything to happen, read from the clients, accept a new
    // one, then answer those that are due. It ends on the byte from the destructor or when poll
    // fails.
    void Run() {
        std::vector<Client> clients;
        size_t received = 0;
        for (;;) {
            // Slot 0 is the wake pipe, slot 1 the listener, and client i sits in slot 2 + i. The
            // list is rebuilt on each pass because clients come and go.
            std::vector<pollfd> fds{{m_Wake[0], POLLIN, 0}, {m_Listen, POLLIN, 0}};
            for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                // A signal interrupted the wait; that is no failure, so poll again.
                if (errno == EINTR) continue;
                break;
            }
            if (fds[0].revents) break;
            // This runs before the accept below and nothing is erased until the end of the pass,
            // so that `clients` and `fds` still line up.
            for (size_t i = 0; i < clients.size(); ++i) {
                Client& c = clients[i];
                if (!fds[2 + i].revents) continue;
                char buffer[4096];
                const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
                // Zero is the client closing its end and a negative value an error such as a
                // reset; both count as a hang-up. Connections the server closes itself, after an
                // answer, do not come this way.
                if (n <= 0) {
                    ::close(c.fd);
                    // Marks the client for the erase at the end of the pass; erasing it here would
                    // shift the slots of those after it.
                    c.fd = -1;
                    const std::lock_guard lock(m_Mutex);
                    ++m_HangUps;
                    m_Changed.notify_all();
                    continue;
                }
                c.in.append(buffer, static_cast<size_t>(n));
                if (!c.complete && Parse(c)) {
                    c.complete = true;
                    // Only this thread uses `received`, so it stays outside the lock. It does not
                    // go down, so once `holdUntil` is reached each later request is answered as it
                    // arrives.
                    ++received;
                    const std::lock_guard lock(m_Mutex);
                    m_Requests.push_back(c.request);
                    m_Changed.notify_all();
                }
            }
            if (fds[1].revents & POLLIN) {
                const int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    Client c;
                    c.fd = fd;
                    clients.push_back(std::move(c));
                }
            }
            // An empty function means a silent server: it reads and records requests but leaves
            // their connections open.
            if (m_Answering && received >= m_HoldUntil) {
                for (Client& c : clients) {
                    // A client whose request is still partly on its way waits for a later pass.
                    if (c.fd < 0 || !c.complete) continue;
                    Send(c.fd, m_Answering(c.request));
                    ::close(c.fd);
                    c.fd = -1;
                }
            }
            std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
        }
        // Closes what is still open when the server is told to stop, such as the connections of a
        // silent server.
        for (const Client& c : clients) ::close(c.fd);
    }

    const Answering m_Answering;
    const size_t m_HoldUntil;
    int m_Listen = -1;
    // Run polls the read end, [0]; the destructor writes to [1].
    int m_Wake[2] = {-1, -1};
    uint16_t m_Port = 0;
    // Guards m_Requests and m_HangUps, the two fields that both threads use while the server runs.
    // Mutable so that the const Requests() can lock it.
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<Received> m_Requests;
    size_t m_HangUps = 0;
    std::thread m_Thread;
};

// A port with a socket bound to it that never listens: connecting there is refused.
class RefusingPort {
public:
    // Holding the bound socket keeps the port from being given to another program that might
    // listen on it.
    RefusingPort() { m_Fd = BindLoopback(m_Port); }
    ~RefusingPort() { ::close(m_Fd); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/"; }

private:
    int m_Fd = -1;
    uint16_t m_Port = 0;
};

// Puts the target in the body, so that a test can tell which request a reply belongs to.
LoopbackServer::Answer Echo(const LoopbackServer::Received& r) {
    return {200, "echo " + r.target};
}

// A reply as it reached its receiver: who asked, in which frame, on which thread.
struct Delivery {
    std::string who;
    HttpReply reply;
    uint64_t frame = 0;
    std::thread::id thread;
};
using Deliveries = std::vector<Delivery>;

// A component whose tasks fetch and write down what came back.
class Caller : public Component {
public:
    // Keeps a reference, so the list has to outlive the component.
    explicit Caller(Deliveries& out) : m_Out(out) {}

    // The arguments are taken by value because a coroutine goes on after the calling statement has
    // ended; references to temporaries would dangle after the co_await.
    Task Fetch(std::string who, HttpRequest request, bool post = false) {
        Http& http = Http::Of(GetWorld());
        HttpReply reply;
        if (post) {
            reply = co_await http.PostForm(request);
        } else {
            reply = co_await http.Get(request);
        }
        Note(who, std::move(reply));
    }
    // Asks again as soon as the first reply is in.
    Task FetchTwice(HttpRequest request) {
        Http& http = Http::Of(GetWorld());
        HttpReply first = co_await http.Get(request);
        Note("task 1", std::move(first));
        // Asked while the first reply is being delivered, which is what the frame-by-frame test
        // needs.
        HttpReply second = co_await http.Get(request);
        Note("task 2", std::move(second));
    }
    void Note(std::string who, HttpReply reply) {
        // Frame and thread are read at the moment of delivery, not when the request was made.
        m_Out.push_back({std::move(who), std::move(reply), GetWorld().Time().FrameCount(),
                         std::this_thread::get_id()});
    }

    // Runs once, in the next every-frame hook.
    std::function<void(Caller&)> onUpdate;

protected:
    void OnUpdate() override {
        // The hook is emptied before it is called, so it runs once, and it could set another for
        // the next frame.
        if (auto f = std::exchange(onUpdate, nullptr)) f(*this);
    }

private:
    Deliveries& m_Out;
};

class HttpClientThreaded : public ::testing::Test {
protected:
    // The client already exists here, as the member `http` was initialised before this body. The 5
    // second timeout is shorter than Patience, so a stuck request ends as a transport error before
    // a waiting test gives up.
    HttpClientThreaded() {
        settings.Set("net.timeout_seconds", 5);
        world.Services().settings = &settings;
        world.Services().headless = true;
    }

    static HttpRequest Request(std::string url) {
        HttpRequest request;
        request.url = std::move(url);
        return request;
    }
    // Makes a callback that records its reply under `who`. It keeps `this`, so the fixture has to
    // be alive when it is called.
    HttpCallback NoteAs(std::string who) {
        return [this, who](const HttpReply& reply) {
            deliveries.push_back(
                {who, reply, world.Time().FrameCount(), std::this_thread::get_id()});
        };
    }
    // Runs frames until `done` holds; false if it never does.
    bool FramesUntil(const std::function<bool()>& done) {
        // A steady clock, because a change of the system time must not shorten or stretch the
        // wait.
        const auto giveUp = std::chrono::steady_clock::now() + Patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            world.RunFrame(0.02);
        }
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.RunFrame(0.02);
    }

    // Declared before the world and so destroyed after it, as the world's services hold a pointer
    // to it.
    Settings settings;
    Deliveries deliveries;  // outlives the world, whose teardown may still reach it
    World world;
    // These three refer to things that belong to the world, so they have to come after it.
    Http& http = Http::Of(world);
    GameObject& object = world.CreateObject("client");
    Caller& caller = object.AddComponent<Caller>(deliveries);
    const std::thread::id mainThread = std::this_thread::get_id();
};

// An HTTP error status is still a reply: a 500 or 404 arrives with its status and body, and
// transportError stays false.
TEST_F(HttpClientThreaded, RepliesAreReadWhateverTheirStatus) {
    struct Case {
        int status;
        std::string body;
    };
    const std::vector<Case> cases{{200, "hello"}, {500, R"({"success": true})"}, {404, ""}};
    LoopbackServer server([](const LoopbackServer::Received& r) {
        // The target names the status wanted: "/500" without its slash gives 500.
        const int status = std::stoi(r.target.substr(1));
        return LoopbackServer::Answer{status, status == 200   ? "hello"
                                              : status == 500 ? R"({"success": true})"
                                                              : ""};
    });
    for (const Case& c : cases) {
        caller.StartTask(caller.Fetch(std::to_string(c.status),
                                      Request(server.Url("/" + std::to_string(c.status)))));
    }
    world.RunFrame(0.02);
    // Checked before the loop below, which indexes the deliveries by case; they come in the order
    // of the requests.
    ASSERT_EQ(deliveries.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].status);
        const HttpReply& reply = deliveries[i].reply;
        EXPECT_FALSE(reply.transportError) << reply.error;
        EXPECT_EQ(reply.status, cases[i].status);
        EXPECT_EQ(reply.body, cases[i].body);
        EXPECT_EQ(deliveries[i].thread, mainThread);
    }
    for (const auto& r : server.Requests()) EXPECT_EQ(r.method, "GET");
}

TEST_F(HttpClientThreaded, RefusedConnectionIsATransportError) {
    RefusingPort port;
    caller.StartTask(caller.Fetch("task", Request(port.Url())));
    http.Get(Request(port.Url()), NoteAs("callback"));
    world.RunFrame(0.02);
    ASSERT_EQ(deliveries.size(), 2u);
    for (const Delivery& d : deliveries) {
        SCOPED_TRACE(d.who);
        EXPECT_TRUE(d.reply.transportError);
        EXPECT_FALSE(d.reply.error.empty());
        // Status 0 means that no HTTP answer was received.
        EXPECT_EQ(d.reply.status, 0);
        EXPECT_EQ(d.reply.body, "");
    }
}

TEST_F(HttpClientThreaded, ServerThatNeverAnswersTimesOut) {
    struct Case {
        const char* name;
        double requestTimeout;
        double settingTimeout;
    };
    // In the first row the request's 0.3 seconds win over the setting's 5. In the second the
    // request has 0, which leaves the choice to the setting.
    for (const Case& c : {Case{"the request's own", 0.3, 5}, Case{"the setting's", 0, 0.3}}) {
        SCOPED_TRACE(c.name);
        deliveries.clear();
        settings.Set("net.timeout_seconds", c.settingTimeout);
        LoopbackServer silent(nullptr);
        HttpRequest request = Request(silent.Url("/slow"));
        request.timeoutSeconds = c.requestTimeout;
        caller.StartTask(caller.Fetch("task", request));
        // Headless, so this single frame lasts until the timeout has passed and its error can be
        // delivered.
        world.RunFrame(0.02);
        ASSERT_EQ(deliveries.size(), 1u);
        const HttpReply& reply = deliveries[0].reply;
        EXPECT_TRUE(reply.transportError);
        EXPECT_NE(reply.error.find("timed out"), std::string::npos) << reply.error;
        EXPECT_EQ(reply.status, 0);
        EXPECT_EQ(http.PendingCount(), 0u);
    }
}

// A request in flight whose receiver goes: its transfer ends at once (the server sees the
// connection close) and nothing is ever delivered. In a window, so that no frame waits for it.
TEST_F(HttpClientThreaded, RequestIsCancelledWhenItsReceiverGoes) {
    // Everything a case may need to make its receiver go; a case uses one or two of the fields.
    struct Receiver {
        GameObject& owner;
        Caller& component;
        TaskHandle task;
        HttpRequestId id;
    };
    struct Case {
        const char* name;
        bool callback;
        std::function<void(const Receiver&)> leave;
    };
    const std::vector<Case> cases{
        {"task, object destroyed", false, [this](const Receiver& r) { world.Destroy(r.owner); }},
        {"task, object deactivated", false, [](const Receiver& r) { r.owner.SetActive(false); }},
        {"task stopped", false, [](const Receiver& r) { r.component.StopTask(r.task); }},
        {"callback, owner destroyed", true, [this](const Receiver& r) { world.Destroy(r.owner); }},
        {"callback, owner deactivated", true, [](const Receiver& r) { r.owner.SetActive(false); }},
        {"callback cancelled", true, [this](const Receiver& r) { http.Cancel(r.id); }},
    };
    world.Services().headless = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& owner = world.CreateObject(c.name);
        Caller& component = owner.AddComponent<Caller>(deliveries);
        LoopbackServer silent(nullptr);
        const HttpRequest request = Request(silent.Url("/held"));
        TaskHandle task;
        HttpRequestId id = 0;
        if (c.callback) {
            // The component given as the third argument owns the callback, so destroying or
            // deactivating its object cancels the request.
            id = http.Get(request, NoteAs("callback"), &component);
        } else {
            task = component.StartTask(component.Fetch("task", request));
        }
        // Wait until the server has the whole request. Leaving earlier might end it before there
        // is a connection for the server to see closed.
        ASSERT_TRUE(FramesUntil([&] { return silent.Requests().size() == 1; }));
        ASSERT_EQ(http.PendingCount(), 1u);

        c.leave({owner, component, task, id});
        world.RunFrame(0.02);  // a destroy takes effect at the end of the frame
        EXPECT_EQ(http.PendingCount(), 0u);
        // PendingCount shows that the client forgot the request; this shows that the connection
        // was really closed.
        EXPECT_TRUE(silent.WaitForHangUps(1));
        // A few more frames, in which a late delivery would show up.
        Frames(3);
        EXPECT_TRUE(deliveries.empty());
    }
}

TEST_F(HttpClientThreaded, WorldTornDownWithRequestsInFlight) {
    LoopbackServer silent(nullptr);
    {
        // Declared before the world so that it outlives it: a callback run during the teardown
        // would still have a list to write to, and the test would not touch freed memory.
        Deliveries late;
        World doomed;
        doomed.Services().settings = &settings;
        Http& client = Http::Of(doomed);
        Caller& component = doomed.CreateObject("owner").AddComponent<Caller>(late);
        component.StartTask(component.Fetch("task", Request(silent.Url("/a"))));
        client.Get(Request(silent.Url("/b")), [&late](const HttpReply&) { late.push_back({}); });
        // A loop of its own, because FramesUntil runs the fixture's world and not this one.
        const auto giveUp = std::chrono::steady_clock::now() + Patience;
        while (silent.Requests().size() < 2 && std::chrono::steady_clock::now() < giveUp)
            doomed.RunFrame(0.02);
        ASSERT_EQ(silent.Requests().size(), 2u);
        EXPECT_TRUE(late.empty());
    }
    // The block's end destroyed the world with both requests open, and each connection has to
    // close.
    EXPECT_TRUE(silent.WaitForHangUps(2));
}

// The server answers none until all ten are in, so they can only succeed in flight together.
TEST_F(HttpClientThreaded, TenRequestsAtOnceComeBackInRequestOrder) {
    LoopbackServer server(Echo, 10);
    for (int i = 0; i < 10; ++i) {
        const std::string path = "/item/" + std::to_string(i);
        // Tasks and callbacks take turns, to show that both share one order of delivery.
        if (i % 2 == 0) {
            caller.StartTask(caller.Fetch(path, Request(server.Url(path))));
        } else {
            http.Get(Request(server.Url(path)), NoteAs(path));
        }
    }
    // Requests count as pending as soon as they are made, before a frame has run.
    EXPECT_EQ(http.PendingCount(), 10u);
    world.RunFrame(0.02);
    ASSERT_EQ(deliveries.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const std::string path = "/item/" + std::to_string(i);
        SCOPED_TRACE(path);
        EXPECT_EQ(deliveries[i].who, path);
        EXPECT_FALSE(deliveries[i].reply.transportError) << deliveries[i].reply.error;
        EXPECT_EQ(deliveries[i].reply.body, "echo " + path);
    }
    EXPECT_EQ(http.PendingCount(), 0u);
}

TEST_F(HttpClientThreaded, FormFieldsAreSentInOrderUrlEncodedFromUtf8) {
    const std::string greeting = "Xin chào, Chim cánh cụt! 🐧";
    // Captures `greeting` by reference on the server's thread; it is declared earlier, so it
    // outlives the server, whose destructor joins that thread.
    LoopbackServer server([&](const LoopbackServer::Received&) {
        return LoopbackServer::Answer{200, greeting};
    });
    HttpRequest request = Request(server.Url("/api/postadduser"));
    // The fields cover what encoding must get right: a space becomes %20 and not +, the separators
    // & and = inside a value are escaped, the marks ~ . _ - stay as they are, names are encoded
    // like values, and an empty value keeps its "=".
    request.form = {{"device_token", "com.starfloe.game0123abc"},
                    {"name", "Chim cánh cụt"},
                    {"note", "a&b=c d+e%/?~._-"},
                    {"trống", ""}};
    request.headers = {{"X-Player", "Pingu"}};
    caller.StartTask(caller.Fetch("post", request, true));
    HttpRequest get = Request(server.Url("/api/getleaderboard"));
    // A GET has no body to carry its form, so the fields go into the query of the URL.
    get.form = {{"tên", "cụt"}};
    caller.StartTask(caller.Fetch("get", get));
    world.RunFrame(0.02);

    const auto received = server.Requests();
    ASSERT_EQ(received.size(), 2u);
    // Looked up by method, because the two connections may reach the server in either order.
    const auto post = std::find_if(received.begin(), received.end(),
                                   [](const auto& r) { return r.method == "POST"; });
    ASSERT_NE(post, received.end());
    EXPECT_EQ(post->target, "/api/postadduser");
    EXPECT_EQ(post->body,
              "device_token=com.starfloe.game0123abc&name=Chim%20c%C3%A1nh%20c%E1%BB%A5t"
              "&note=a%26b%3Dc%20d%2Be%25%2F%3F~._-&tr%E1%BB%91ng=");
    EXPECT_EQ(post->headers.at("content-type"), "application/x-www-form-urlencoded");
    // The client was given "X-Player"; the server stores header names in lower case.
    EXPECT_EQ(post->headers.at("x-player"), "Pingu");
    const auto query = std::find_if(received.begin(), received.end(),
                                    [](const auto& r) { return r.method == "GET"; });
    ASSERT_NE(query, received.end());
    EXPECT_EQ(query->target, "/api/getleaderboard?t%C3%AAn=c%E1%BB%A5t");
    EXPECT_EQ(query->body, "");

    ASSERT_EQ(deliveries.size(), 2u);
    for (const Delivery& d : deliveries) {
        SCOPED_TRACE(d.who);
        EXPECT_EQ(d.reply.status, 200);
        EXPECT_EQ(d.reply.body, greeting);
    }
}

// Headless runs repeat exactly: a reply comes in the frame after its request, never sooner (a
// request that fails at its first step included) or later; a request made by a delivery is
// answered in the frame after that.
TEST_F(HttpClientThreaded, HeadlessReplyComesOnTheFrameAfterItsRequest) {
    LoopbackServer server(Echo);
    Frames(2);  // frames 0 and 1
    caller.onUpdate = [&](Caller& c) {
        c.StartTask(c.FetchTwice(Request(server.Url("/twice"))));
        http.Get(Request(server.Url("/once")), NoteAs("callback"));
        // A scheme the client cannot speak fails without touching the network, yet its reply must
        // not come before the next frame either.
        http.Get(Request("unheard-of://starfloe"), NoteAs("failing"));
    };
    world.RunFrame(0.02);  // frame 2 asks
    EXPECT_TRUE(deliveries.empty());
    // Frames 3, 4 and 5. Replies are due in 3 and 4, and the last frame would reveal an extra one.
    Frames(3);
    std::vector<std::string> journal;
    for (const Delivery& d : deliveries) {
        journal.push_back(std::to_string(d.frame) + " " + d.who + ": " +
                          (d.reply.transportError ? "transport error" : d.reply.body));
        EXPECT_EQ(d.thread, mainThread);
    }
    // Within frame 3 the replies follow the order of the requests. The second request of
    // FetchTwice is made during that delivery, so its answer belongs to frame 4.
    const std::vector<std::string> expected{"3 task 1: echo /twice", "3 callback: echo /once",
                                            "3 failing: transport error", "4 task 2: echo /twice"};
    EXPECT_EQ(journal, expected);
}

TEST_F(HttpClientThreaded, InAWindowRepliesComeWhenTheyArrive) {
    world.Services().headless = false;
    LoopbackServer server(Echo);
    caller.StartTask(caller.Fetch("task", Request(server.Url("/window"))));
    // Here the number of frames until the reply is not fixed, so the test checks that it comes,
    // not when.
    ASSERT_TRUE(FramesUntil([&] { return !deliveries.empty(); }));
    EXPECT_EQ(deliveries[0].reply.status, 200);
    EXPECT_EQ(deliveries[0].reply.body, "echo /window");
    EXPECT_EQ(deliveries[0].thread, mainThread);
}

}  // namespace
