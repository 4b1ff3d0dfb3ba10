/*
 * Runs a program in a child process and turns its stdout and stderr into lines that callers can
 * wait for. The constructor sets up the pipes, forks and starts one reader thread; ReadOutput
 * fills the line lists, picks the port out of the listening line and finally marks the streams
 * closed. Waiting methods sleep on one condition variable that the reader signals for each line,
 * while WaitExit also polls waitpid and records the exit code through Reap. One mutex guards the
 * lines, port, exit code and closed flag.
 */
#include "tests/server/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace servertest {

namespace {

constexpr std::string_view kListening = "Listening on http://";

// Skips ends that are -1 and resets the rest to -1, so it works on pipes that were never opened
// and can be called twice.
void ClosePipe(int (&fds)[2]) {
    for (int& fd : fds) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace

ServerProcess::ServerProcess(std::vector<std::string> args, std::string binary) {
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 ||
        ::pipe2(m_Wake, O_CLOEXEC) != 0) {
        // The error text is taken before the closes, which may change errno.
        const std::string reason = std::strerror(errno);
        ClosePipe(out);
        ClosePipe(err);
        ClosePipe(m_Wake);
        throw std::runtime_error("server process: pipe failed: " + reason);
    }

    // Everything the child needs is ready before fork: after it only async-signal-safe calls.
    std::vector<char*> argv;
    argv.push_back(binary.data());
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();

    m_Pid = ::fork();
    if (m_Pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // the test died before the line above
        // A signal mask and ignored signals survive exec. Without this reset, a SIGTERM blocked in
        // the test process would stay blocked in the child and Terminate would have no effect.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::execv(argv[0], argv.data());
        // By now stderr is the pipe, so this text reaches the test through StderrLines, next to
        // exit code 127.
        constexpr char kFailed[] = "server process: exec failed\n";
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, kFailed, sizeof kFailed - 1);
        ::_exit(127);
    }
    // Saved before the closes below can change it. The parent must drop its write ends: while it
    // holds one, the reader never sees the end of that stream.
    const int forkErrno = errno;
    ::close(out[1]);
    ::close(err[1]);
    if (m_Pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        ClosePipe(m_Wake);
        throw std::runtime_error(std::string("server process: fork failed: ") +
                                 std::strerror(forkErrno));
    }
    // The reader thread owns both read ends from here on and closes them itself.
    m_Reader = std::thread([this, outFd = out[0], errFd = err[0]] { ReadOutput(outFd, errFd); });
}

ServerProcess::~ServerProcess() {
    if (!WaitExit(0ms)) {
        Kill();
        int status = 0;
        // SIGKILL cannot be caught, so this wait has no deadline; it only repeats when a signal
        // interrupts it.
        while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
        }
        Reap(status);
    }
    // The reader stops at the end of both streams, or at once when woken.
    [[maybe_unused]] ssize_t ignored = ::write(m_Wake[1], "x", 1);
    if (m_Reader.joinable()) m_Reader.join();
    // Closed only after the join, because the reader polls the read end until it stops.
    ClosePipe(m_Wake);
}

void ServerProcess::ReadOutput(int outFd, int errFd) {
    std::string partial[2];
    int fds[2] = {outFd, errFd};
    int open = 2;
    const auto addLine = [this](int stream, std::string line) {
        std::lock_guard lock(m_Mutex);
        if (stream == 0 && m_Port == 0 && line.starts_with(kListening)) {
            const size_t colon = line.rfind(':');
            if (colon != std::string::npos && colon > kListening.size()) {
                try {
                    m_Port = std::stoi(line.substr(colon + 1));
                } catch (const std::exception&) {
                    // not a port: the test sees no listening line and fails on that
                }
            }
        }
        (stream == 0 ? m_Out : m_Err).push_back(std::move(line));
        m_Changed.notify_all();
    };
    while (open > 0) {
        // poll ignores a negative descriptor, so a stream that has ended keeps its slot here and
        // reports nothing.
        pollfd polls[3] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
        if (::poll(polls, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (polls[2].revents != 0) break;
        for (int stream = 0; stream < 2; ++stream) {
            if (fds[stream] < 0 || polls[stream].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[stream], buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            // End of stream or a read error: a last line without a newline is still handed on.
            if (n <= 0) {
                if (!partial[stream].empty()) addLine(stream, std::move(partial[stream]));
                ::close(fds[stream]);
                fds[stream] = -1;
                --open;
                continue;
            }
            partial[stream].append(buffer, static_cast<size_t>(n));
            size_t newline;
            // One read may hold several lines or part of one; the rest stays in partial until its
            // newline comes.
            while ((newline = partial[stream].find('\n')) != std::string::npos) {
                addLine(stream, partial[stream].substr(0, newline));
                partial[stream].erase(0, newline + 1);
            }
        }
    }
    for (int fd : fds) {
        if (fd >= 0) ::close(fd);
    }
    std::lock_guard lock(m_Mutex);
    m_StreamsClosed = true;
    m_Changed.notify_all();
}

std::optional<int> ServerProcess::WaitListening(std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_Mutex);
    // The closed flag also ends the wait, so a program that dies at startup does not use up the
    // whole deadline.
    m_Changed.wait_for(lock, deadline, [this] { return m_Port != 0 || m_StreamsClosed; });
    if (m_Port == 0) return std::nullopt;
    return m_Port;
}

std::string ServerProcess::BaseUrl() const {
    std::lock_guard lock(m_Mutex);
    return m_Port == 0 ? std::string() : "http://127.0.0.1:" + std::to_string(m_Port);
}

int ServerProcess::Port() const {
    std::lock_guard lock(m_Mutex);
    return m_Port;
}

void ServerProcess::Terminate() {
    std::lock_guard lock(m_Mutex);
    if (!m_ExitCode) ::kill(m_Pid, SIGTERM);  // never signal a reaped pid: it may be reused
}

void ServerProcess::Kill() {
    std::lock_guard lock(m_Mutex);
    if (!m_ExitCode) ::kill(m_Pid, SIGKILL);
}

void ServerProcess::Reap(int status) {
    std::lock_guard lock(m_Mutex);
    if (WIFEXITED(status)) {
        m_ExitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // A child ended by SIGKILL (9) gives 137, one ended by SIGTERM (15) gives 143.
        m_ExitCode = 128 + WTERMSIG(status);
    } else {
        m_ExitCode = -1;
    }
}

std::optional<int> ServerProcess::WaitExit(std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        {
            std::lock_guard lock(m_Mutex);
            // A child can be reaped only once, so later calls answer from the stored code.
            if (m_ExitCode) return m_ExitCode;
        }
        int status = 0;
        const pid_t done = ::waitpid(m_Pid, &status, WNOHANG);
        if (done == m_Pid) {
            Reap(status);
            break;
        }
        if (done < 0 && errno != EINTR) {
            std::fprintf(stderr, "server process: waitpid failed: %s\n", std::strerror(errno));
            return std::nullopt;
        }
        // Checked after waitpid, so a deadline of 0ms still looks at the child once.
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        // Polls the child; the end of its output wakes the wait early.
        std::unique_lock lock(m_Mutex);
        m_Changed.wait_for(lock, 5ms);
    }
    // The program has ended: its last lines are read before they are handed out.
    std::unique_lock lock(m_Mutex);
    // Bounded, because a process the child started may still hold the pipes open; the exit code is
    // returned either way.
    m_Changed.wait_until(lock, until + 5s, [this] { return m_StreamsClosed; });
    return m_ExitCode;
}

bool ServerProcess::Running() {
    return !WaitExit(0ms);
}

std::vector<std::string> ServerProcess::StdoutLines() const {
    std::lock_guard lock(m_Mutex);
    return m_Out;
}

std::vector<std::string> ServerProcess::StderrLines() const {
    std::lock_guard lock(m_Mutex);
    return m_Err;
}

bool ServerProcess::WaitForLine(bool onStderr, const std::function<bool(const std::string&)>& match,
                                std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_Mutex);
    size_t checked = 0;
    const auto found = [&] {
        const std::vector<std::string>& lines = onStderr ? m_Err : m_Out;
        // checked stays on the line that matched, so the second call of found below tests that
        // line again and match must give the same answer. match runs with m_Mutex held and must
        // not call this object's locking methods.
        for (; checked < lines.size(); ++checked) {
            if (match(lines[checked])) return true;
        }
        return false;
    };
    return m_Changed.wait_for(lock, deadline, [&] { return found() || m_StreamsClosed; }) &&
           found();
}

std::string ServerProcess::Transcript() const {
    std::lock_guard lock(m_Mutex);
    std::string text;
    for (const std::string& line : m_Out) text += "  out| " + line + "\n";
    for (const std::string& line : m_Err) text += "  err| " + line + "\n";
    return text;
}

}  // namespace servertest
