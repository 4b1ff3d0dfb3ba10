#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// One timed input of a script: a pointer event, a key press or typed text.
struct ScriptEvent {
    /// What happens: a press and release at one point, a pointer down/move/up, a key, text.
    enum class Kind { Tap, Down, Move, Up, Key, Text };
    /// Seconds of game time from the start, 0 or more.
    double time = 0;
    /// What happens at `time`.
    Kind kind = Kind::Tap;
    /// Pointer x in pixels of the window, origin top left (Tap/Down/Move/Up).
    float x = 0;
    /// Pointer y in pixels of the window, origin top left, growing down (Tap/Down/Move/Up).
    float y = 0;
    /// Key: the key's name in lower case, e.g. "escape", "back", "return", "space", "a".
    std::string key;
    /// Text: the UTF-8 text to type, exactly as written (may hold spaces and '#').
    std::string text;
};

/// A parsed script: the events to play and what was wrong with the lines that were skipped.
struct InputScript {
    /// The events, sorted by time; events at the same time keep their order in the file.
    std::vector<ScriptEvent> events;
    /// One line per skipped line, e.g. "script.txt:12: unknown verb 'tapp'", and per text line
    /// whose bytes that are not UTF-8 were dropped.
    std::vector<std::string> errors;
    /// False when the file itself could not be used (missing, not a regular file, too large,
    /// unreadable); `errors` then holds the one line that says why.
    bool fileUsable = true;
};

/// The largest script file read; a longer one is refused rather than filling the memory.
inline constexpr size_t kMaxScriptBytes = 4 * 1024 * 1024;

/// The whole UTF-8 characters of `text`, in order; bytes that are not part of one (and NUL,
/// which a text event cannot carry) are dropped and counted in `dropped`.
std::string WholeUtf8(std::string_view text, size_t* dropped = nullptr);

/// Parses script text: one event a line, "TIME VERB ARGS"; '#' starts a comment, except on a
/// `text` line, whose text is the rest of the line after "text " (only a trailing '\r' is cut).
/// Bad lines are reported and skipped; `name` names the source in the error lines.
InputScript ParseInputScript(std::string_view text, std::string_view name = "script");

/// Reads and parses a regular file of at most kMaxScriptBytes; any other file (missing, a folder,
/// a FIFO or device, too large, unreadable) gives one error, no events and !fileUsable. Never
/// blocks on a FIFO.
InputScript LoadInputScript(const std::filesystem::path& file);

}  // namespace platform
