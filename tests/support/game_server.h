#pragma once

// Our game server, started by a test as a child process on loopback, and the plain HTTP calls
// with which a test reads it or sets it up, as a tester would with curl.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

/// starfloe-server on 127.0.0.1 at a free port, with its SQLite file in `dataDir`. Started by
/// Start, stopped by Stop or the destructor; its output goes to files in `dataDir`.
class GameServer {
public:
    explicit GameServer(std::filesystem::path dataDir);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    /// Starts the server and waits for its "Listening on" line; false (and a test failure
    /// naming the reason) when it does not come. Each start takes a new port.
    bool Start();
    /// Stops it as an operator would (SIGTERM) and waits for it to exit.
    void Stop();
    /// "http://127.0.0.1:PORT" of the last start.
    const std::string& Url() const { return m_Url; }
    /// What the server wrote to standard output and error, for failure messages.
    std::string Output() const;

private:
    std::filesystem::path m_DataDir;
    pid_t m_Pid = -1;
    std::string m_Url;
};

/// An address of 127.0.0.1 where no server is: the port is held bound and never listened on,
/// so every connection is refused, and no other test's server can take it meanwhile.
class RefusingAddress {
public:
    RefusingAddress();
    ~RefusingAddress();
    RefusingAddress(const RefusingAddress&) = delete;
    RefusingAddress& operator=(const RefusingAddress&) = delete;

    /// "http://127.0.0.1:PORT".
    const std::string& Url() const { return m_Url; }

private:
    int m_Socket = -1;
    std::string m_Url;
};

/// A reply as a plain client saw it; `status` 0 when none came.
struct PlainReply {
    long status = 0;
    std::string body;
};
using PlainForm = std::vector<std::pair<std::string, std::string>>;

/// POST of a URL-encoded form, fields in order.
PlainReply PlainPost(const std::string& url, const PlainForm& fields);
/// GET with no query.
PlainReply PlainGet(const std::string& url);

/// Not our server: a loopback socket that answers each path with a fixed reply (404 for
/// others) and writes down what it was sent, so that a test can see the wire format and feed
/// replies the real server never gives. One connection at a time, closed after the reply.
class FixedReplies {
public:
    struct Reply {
        int status = 200;
        std::string body;
    };
    struct Request {
        std::string method;
        std::string path;
        std::string contentType;
        std::string body;
    };

    FixedReplies();
    ~FixedReplies();
    FixedReplies(const FixedReplies&) = delete;
    FixedReplies& operator=(const FixedReplies&) = delete;

    /// "http://127.0.0.1:PORT".
    std::string Url() const;
    /// From now on `path` is answered with `reply`.
    void Answer(const std::string& path, Reply reply);
    /// Every request answered so far, in order.
    std::vector<Request> Requests() const;
    /// The requests for `path` answered so far.
    size_t Count(const std::string& path) const;

private:
    void Run();
    void Serve(int client);

    int m_Listen = -1;
    int m_Wake[2] = {-1, -1};
    int m_Port = 0;
    mutable std::mutex m_Mutex;
    std::map<std::string, Reply> m_Replies;
    std::vector<Request> m_Requests;
    std::thread m_Thread;
};

}  // namespace testsupport
