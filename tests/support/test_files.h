#pragma once

// Files and folders for tests, shared so every test cleans up the same way.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/log/log.h"

namespace testsupport {

/// A fresh folder under the temp directory for the current test, removed at the end. The name
/// holds the suite, the test and the pid, so that tests run in parallel never share a folder.
class TempDir {
public:
    explicit TempDir(std::string_view prefix = "starfloe") : path(MakePath(prefix)) {
        std::filesystem::remove_all(path);  // left over from a run that was killed
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ignored;  // a failed clean-up must not fail the test
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// Writes `text` as it is (binary) to `name` inside the folder, replacing any old content.
    std::filesystem::path Write(const std::filesystem::path& name, std::string_view text) const {
        const std::filesystem::path file = path / name;
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
        return file;
    }

    const std::filesystem::path path;

private:
    static std::filesystem::path MakePath(std::string_view prefix) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(prefix) + "-" +
                           (info ? std::string(info->test_suite_name()) + "-" + info->name()
                                 : std::string("no-test")) +
                           "-" + std::to_string(::getpid());
        std::replace(name.begin(), name.end(), '/', '_');  // parameterized names hold slashes
        return std::filesystem::temp_directory_path() / name;
    }
};

/// Turns the log's standard error output off for one test and back on afterwards.
struct QuietLog {
    QuietLog() { platform::Log::SetStderr(false); }
    ~QuietLog() { platform::Log::SetStderr(true); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

/// The whole file as bytes; empty if it cannot be read.
inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testsupport
