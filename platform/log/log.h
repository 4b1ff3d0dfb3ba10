#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// How serious a log line is; it picks the prefix word ("info", "warning", "error").
enum class LogLevel { Info, Warning, Error };

/// The process-wide log (the engine's one allowed global). Each entry is a single plain-text line
/// (embedded line breaks become spaces) written to standard error as "[starfloe] warning: text"
/// and, once OpenFile succeeded, appended to a file with a local timestamp. Every member may be
/// called from any thread at any time, including before main and from worker threads.
class Log {
public:
    /// Writes an information line.
    static void Info(std::string_view line);
    /// Writes a warning line: something went wrong and a safe value is used instead.
    static void Warning(std::string_view line);
    /// Writes an error line: something failed that the player may notice.
    static void Error(std::string_view line);
    /// Writes one line at `level`.
    static void Write(LogLevel level, std::string_view line);
    /// Appends lines also to this file (creates parent dirs); false + a stderr line if it cannot.
    /// Replaces (and closes) a file opened earlier.
    static bool OpenFile(const std::filesystem::path& file);
    /// Stops writing to the log file (if any) and closes it.
    static void CloseFile();
    /// Standard error output on or off (on by default; tests may turn it off).
    static void SetStderr(bool on);
};

/// While alive, collects every logged line's raw text (without prefix) for tests. Captures may
/// nest and overlap (each sees every line written during its lifetime); it may be read from any
/// thread. Create and destroy it on one thread.
class LogCapture {
public:
    /// Starts collecting.
    LogCapture();
    /// Stops collecting.
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every line logged since construction, in order, as written (single line, no prefix).
    std::vector<std::string> Lines() const;
    /// The lines logged at `level` since construction.
    std::vector<std::string> Lines(LogLevel level) const;
    /// True when some captured line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    /// Forgets the lines captured so far.
    void Clear();

private:
    friend class Log;
    struct Entry {
        LogLevel level;
        std::string text;
    };
    std::vector<Entry> m_Entries;  // guarded by the log's mutex
};

}  // namespace platform
