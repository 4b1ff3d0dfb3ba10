#pragma once

// The real starfloe-server program in a child process, for tests that talk to it over loopback.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

using namespace std::chrono_literals;

/// Long enough for a sanitizer build on a busy machine; a wait that runs out is a failed test,
/// never a hang.
inline constexpr std::chrono::milliseconds kDeadline = 60s;

/// One run of the server program. It reads the child's stdout and stderr into lines as they come.
/// The destructor kills and reaps a child that is still running, so a failed test never leaves a
/// server behind; the child also dies with the test process (it asks the kernel for SIGKILL when
/// its parent goes).
class ServerProcess {
public:
    /// Starts `binary` (the built server by default) with `args`. Check `Running()` or wait for
    /// the listening line: a program that cannot start shows in its exit code and stderr.
    explicit ServerProcess(std::vector<std::string> args,
                           std::string binary = STARFLOE_SERVER_BINARY);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// Waits for "Listening on http://HOST:PORT" on stdout and returns the port; nullopt when the
    /// program ends or the deadline passes first.
    std::optional<int> WaitListening(std::chrono::milliseconds deadline = kDeadline);
    /// "http://127.0.0.1:PORT" once listening, "" before.
    std::string BaseUrl() const;
    int Port() const;
    pid_t Pid() const { return m_Pid; }

    void Terminate();  ///< SIGTERM
    void Kill();       ///< SIGKILL
    /// Waits for the program to end and returns its exit code (128 + the signal when a signal
    /// ended it); nullopt when it is still running at the deadline.
    std::optional<int> WaitExit(std::chrono::milliseconds deadline = kDeadline);
    bool Running();

    /// Everything read so far. After `WaitExit` succeeds the lines are complete.
    std::vector<std::string> StdoutLines() const;
    std::vector<std::string> StderrLines() const;
    /// Waits until a line of stdout (or stderr) satisfies `match`.
    bool WaitForLine(bool onStderr, const std::function<bool(const std::string&)>& match,
                     std::chrono::milliseconds deadline = kDeadline);
    /// Both streams, for failure messages.
    std::string Transcript() const;

private:
    void ReadOutput(int outFd, int errFd);
    void Reap(int status);

    pid_t m_Pid = -1;
    int m_Wake[2] = {-1, -1};  ///< a byte here stops the reader
    std::optional<int> m_ExitCode;
    std::thread m_Reader;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<std::string> m_Out;
    std::vector<std::string> m_Err;
    bool m_StreamsClosed = false;
    int m_Port = 0;
};

}  // namespace servertest
