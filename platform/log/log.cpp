/*
 * Turns each message into one line of text and hands it to standard error, an optional file and
 * the captures alive at that moment. Info, Warning and Error all go through Write, which does the
 * output under the one mutex in LogState, so lines never mix and keep the same order everywhere.
 * That mutex is not recursive: code that holds it must not log.
 */
#include "platform/log/log.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace platform {
namespace {

/// Everything the log shares between threads. Created on first use and never destroyed, so that
/// lines written by worker threads or static destructors during exit still find it.
struct LogState {
    // Guards the members below and also the entries of the registered captures.
    std::mutex mutex;
    bool toStderr = true;
    std::FILE* file = nullptr;
    // Not owned: a capture adds itself when constructed and takes itself out when destroyed.
    std::vector<LogCapture*> captures;
};

// The language runs the initialiser of a local static once, even when several threads make the
// first call together.
LogState& State() {
    static LogState* state = new LogState();
    return *state;
}

const char* LevelWord(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

/// The text as one line: line breaks (and other control characters but tab) become spaces.
std::string OneLine(std::string_view line) {
    std::string text(line);
    for (char& c : text) {
        // Where char is signed, the bytes of a multi-byte UTF-8 character are negative; without
        // the cast they would pass for control characters and become spaces.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t') c = ' ';
    }
    return text;
}

/// Local time as "2026-12-22 19:30:05.123".
std::string Timestamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps the part below a second: 5123 ms since the epoch leaves 123.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    // Fills our own struct, unlike localtime, whose result is shared between threads.
    localtime_r(&seconds, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis < 0 ? 0 : millis));
    return text;
}

}  // namespace

void Log::Info(std::string_view line) {
    Write(LogLevel::Info, line);
}

void Log::Warning(std::string_view line) {
    Write(LogLevel::Warning, line);
}

void Log::Error(std::string_view line) {
    Write(LogLevel::Error, line);
}

void Log::Write(LogLevel level, std::string_view line) {
    const std::string text = OneLine(line);
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    if (state.toStderr) {
        std::fprintf(stderr, "[starfloe] %s: %s\n", LevelWord(level), text.c_str());
        std::fflush(stderr);
    }
    if (state.file) {
        std::fprintf(state.file, "%s %s: %s\n", Timestamp().c_str(), LevelWord(level),
                     text.c_str());
        // Flushed line by line, so that a crash right afterwards does not lose what was logged.
        std::fflush(state.file);
    }
    for (LogCapture* capture : state.captures) capture->m_Entries.push_back({level, text});
}

bool Log::OpenFile(const std::filesystem::path& file) {
    std::error_code error;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    std::FILE* opened = error ? nullptr : std::fopen(file.c_str(), "a");
    // Saved at once, because later calls may change errno.
    const int openErrno = errno;
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    // On failure state.file is left alone, so a file opened earlier stays in use.
    if (!opened) {
        const std::string reason =
            error ? error.message() : std::generic_category().message(openErrno);
        // Printed directly, since Error would lock the mutex that is already held here. It appears
        // even when standard error output is turned off.
        std::fprintf(stderr, "[starfloe] error: cannot open the log file %s: %s\n",
                     OneLine(file.string()).c_str(), reason.c_str());
        std::fflush(stderr);
        return false;
    }
    if (state.file) std::fclose(state.file);
    state.file = opened;
    return true;
}

void Log::CloseFile() {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    if (state.file) std::fclose(state.file);
    // Null ends the file output in Write and lets a second CloseFile do nothing.
    state.file = nullptr;
}

void Log::SetStderr(bool on) {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    state.toStderr = on;
}

LogCapture::LogCapture() {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    state.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& state = State();
    const std::lock_guard lock(state.mutex);
    // Write walks the list under the same lock, so once this is done no thread can still append to
    // the dying capture.
    std::erase(state.captures, this);
}

std::vector<std::string> LogCapture::Lines() const {
    // Another thread may be adding entries, so the texts are copied under the lock and the caller
    // gets strings of its own.
    const std::lock_guard lock(State().mutex);
    std::vector<std::string> lines;
    lines.reserve(m_Entries.size());
    for (const Entry& entry : m_Entries) lines.push_back(entry.text);
    return lines;
}

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
    const std::lock_guard lock(State().mutex);
    std::vector<std::string> lines;
    for (const Entry& entry : m_Entries)
        if (entry.level == level) lines.push_back(entry.text);
    return lines;
}

bool LogCapture::Contains(std::string_view fragment) const {
    const std::lock_guard lock(State().mutex);
    return std::any_of(m_Entries.begin(), m_Entries.end(), [&](const Entry& entry) {
        return entry.text.find(fragment) != std::string::npos;
    });
}

void LogCapture::Clear() {
    const std::lock_guard lock(State().mutex);
    m_Entries.clear();
}

}  // namespace platform
