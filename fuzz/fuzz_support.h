#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

/// The input as text.
inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Stops the run at once with a line naming what broke, so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

/// A folder of this process's own for the files a loader reads, removed at exit. Most of our
/// loaders take a path, and the game reads them from disk, so the target does too.
class Scratch {
public:
    Scratch() {
        std::error_code ec;
        // TMPDIR first (the fuzz script's scratch), else memory: a write per run costs little.
        const char* tmp = std::getenv("TMPDIR");
        std::filesystem::path base = tmp && *tmp ? tmp : "/dev/shm";
        if (!std::filesystem::is_directory(base, ec)) base = "/tmp";
        m_Root = base / ("starfloe-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Root / "data", ec);
        if (ec) Fail("cannot make the scratch folder");
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(m_Root, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& Root() const { return m_Root; }

    /// Writes `text` to `relative` under the folder (replacing what was there) and gives its path.
    std::filesystem::path Write(const std::string& relative, std::string_view text) const {
        const std::filesystem::path file = m_Root / relative;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) Fail("cannot write the scratch file");
        return file;
    }

    static Scratch& Get() {
        static Scratch scratch;
        return scratch;
    }

private:
    std::filesystem::path m_Root;
};

}  // namespace fuzz
