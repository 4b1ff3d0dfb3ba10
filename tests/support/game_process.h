#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace testsupport {

/// What a run of the game binary printed, and how it ended.
struct RunResult {
    int exitCode = -1;
    std::string output;
};

/// Runs the built game with `args` (shell words) and waits for it to end.
inline RunResult RunGame(const std::string& args) {
    const std::string command = std::string(STARFLOE_BINARY) + " " + args + " 2>&1";
    RunResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace testsupport
