/*
 * Turns the text of an input script into a list of timed events, and bad lines into messages
 * instead of failures. LoadInputScript checks and reads the file, then passes its content to
 * ParseInputScript, which cuts it into lines, gives each to ParseLine and sorts the resulting
 * events by time. ParseLine splits a line into tokens, reads the time, looks the verb up in kVerbs
 * and checks the arguments that verb takes. Tokens are views into the caller's text, so that text
 * must outlive them; the events hold their own strings.
 */
#include "platform/input/input_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/json/json_text.h"

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t";

struct Verb {
    std::string_view name;
    ScriptEvent::Kind kind;
};

// Names are matched whole and in this exact case, so "Tap" is an unknown verb. ParseLine's switch
// needs a case for each kind listed here.
constexpr std::array kVerbs{
    Verb{"tap", ScriptEvent::Kind::Tap},   Verb{"down", ScriptEvent::Kind::Down},
    Verb{"move", ScriptEvent::Kind::Move}, Verb{"up", ScriptEvent::Kind::Up},
    Verb{"key", ScriptEvent::Kind::Key},   Verb{"text", ScriptEvent::Kind::Text},
};

// A script may hold anything; an error line shows only the start of a bad token.
std::string Quoted(std::string_view text) {
    return "'" + json::Cut(text) + "'";
}

// The tokens are views into `line`, so a text line can find where its text begins.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t start = line.find_first_not_of(kBlanks);
    while (start != std::string_view::npos) {
        const size_t end = std::min(line.find_first_of(kBlanks, start), line.size());
        tokens.push_back(line.substr(start, end - start));
        start = line.find_first_not_of(kBlanks, end);
    }
    return tokens;
}

// The whole token must be the number, and a finite one: "1500px" or "nan" is a typo.
template <typename T>
std::optional<T> ParseNumber(std::string_view token) {
    T value{};
    const char* end = token.data() + token.size();
    const auto [ptr, ec] = std::from_chars(token.data(), end, value);
    // from_chars takes neither a leading '+' nor spaces and ignores the locale, but it does read
    // "inf" and "nan", hence isfinite. "1e3" gives 1000; "1e999" fails as out of range.
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Joins the tokens from `from` up to but not including `to`, for error messages. For "4.5 tap 5 6
// 7", 4 to 5 gives "7" and 1 to 4 gives "tap 5 6".
std::string Joined(const std::vector<std::string_view>& tokens, size_t from, size_t to) {
    std::string joined;
    for (size_t i = from; i < to; ++i) {
        if (!joined.empty()) joined += ' ';
        joined += tokens[i];
    }
    return joined;
}

// Outcome of one line: an event, an error or neither; a note may come with an event.
// ParseInputScript tests the error first and passes over a result that holds neither.
struct LineResult {
    LineResult() = default;
    LineResult(std::optional<ScriptEvent> e, std::string why, std::string partly = {})
        : event(std::move(e)), error(std::move(why)), note(std::move(partly)) {}

    std::optional<ScriptEvent> event;  // empty for a blank line, a comment or an error
    std::string error;
    std::string note;  // a line that was played, but not all of it
};

// The length of the UTF-8 character that starts `text`, or 0 when its bytes are not one.
size_t Utf8Length(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unchecked, so `text` must not be empty; the loop in WholeUtf8
    // guarantees that.
    const unsigned char lead = byte(0);
    if (lead >= 0x01 && lead <= 0x7F) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    // The length test comes first, so a character cut off at the end is refused before its second
    // byte is read. C3 A9 passes with length 2; E0 80 80 fails, as 80 is below A0.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    return length;
}

LineResult ParseLine(std::string_view line) {
    // Cuts the comment just for the tokens; `line` stays whole for the text verb. In "2.0 text #1"
    // the tokens are 2.0 and text, and "#1" is still typed.
    const std::vector<std::string_view> tokens = Tokens(line.substr(0, line.find('#')));
    if (tokens.empty()) return {};

    ScriptEvent event;
    const std::optional<double> time = ParseNumber<double>(tokens[0]);
    if (!time || *time < 0) return {{}, Quoted(tokens[0]) + " is not a time in seconds, 0 or more"};
    event.time = *time + 0.0;  // "-0" is the start
    if (tokens.size() < 2) return {{}, "no verb after the time " + Quoted(tokens[0])};

    const std::string_view verb = tokens[1];
    const auto found =
        std::find_if(kVerbs.begin(), kVerbs.end(), [&](const Verb& v) { return v.name == verb; });
    if (found == kVerbs.end()) return {{}, "unknown verb " + Quoted(verb)};
    event.kind = found->kind;

    switch (event.kind) {
        case ScriptEvent::Kind::Text: {
            // The text is the raw rest of the line, so a '#' in a name is typed, not a comment.
            const size_t verbEnd = static_cast<size_t>(verb.data() - line.data()) + verb.size();
            // For "2.0 text hi" the verb starts at 4 and ends at 8, so the rest is " hi". One
            // blank is the separator; further blanks are typed.
            const std::string_view rest = line.substr(verbEnd);
            // Also refuses "text#1", where the comment cut leaves the verb `text` but no blank
            // follows it.
            if (rest.size() < 2 || kBlanks.find(rest[0]) == std::string_view::npos) {
                return {{}, "text needs something to type after 'text '"};
            }
            size_t dropped = 0;
            event.text = WholeUtf8(rest.substr(1), &dropped);
            if (event.text.empty()) return {{}, "text has nothing to type that is UTF-8"};
            if (dropped == 0) return {event, {}};
            return {event,
                    {},
                    "dropped " + std::to_string(dropped) + (dropped == 1 ? " byte" : " bytes") +
                        " of the text that are not UTF-8"};
        }
        case ScriptEvent::Kind::Key:
            if (tokens.size() < 3) return {{}, "key needs a key name, e.g. '9.0 key escape'"};
            if (tokens.size() > 3) {
                return {{},
                        "unexpected " + Quoted(Joined(tokens, 3, tokens.size())) + " after " +
                            Quoted(Joined(tokens, 1, 3))};
            }
            event.key = std::string(tokens[2]);
            // SDL's key names are not case sensitive; one spelling keeps scripts comparable.
            for (char& c : event.key) {
                // Changes ASCII letters alone, whatever the locale, and leaves the bytes of
                // multi-byte characters as they are.
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            }
            return {event, {}};
        case ScriptEvent::Kind::Tap:
        case ScriptEvent::Kind::Down:
        case ScriptEvent::Kind::Move:
        case ScriptEvent::Kind::Up: {
            if (tokens.size() < 4) {
                return {{},
                        std::string(verb) + " needs X and Y in pixels, e.g. '4.5 " +
                            std::string(verb) + " 540 1500'"};
            }
            if (tokens.size() > 4) {
                return {{},
                        "unexpected " + Quoted(Joined(tokens, 4, tokens.size())) + " after " +
                            Quoted(Joined(tokens, 1, 4))};
            }
            const std::optional<float> x = ParseNumber<float>(tokens[2]);
            const std::optional<float> y = ParseNumber<float>(tokens[3]);
            if (!x) return {{}, Quoted(tokens[2]) + " is not a coordinate in pixels"};
            if (!y) return {{}, Quoted(tokens[3]) + " is not a coordinate in pixels"};
            event.x = *x;
            event.y = *y;
            return {event, {}};
        }
    }
    // The kinds in kVerbs all return inside the switch. One added there without a case would end
    // here and be skipped like a blank line, with no message.
    return {};
}

}  // namespace

std::string WholeUtf8(std::string_view text, size_t* dropped) {
    std::string whole;
    whole.reserve(text.size());
    size_t skipped = 0;
    while (!text.empty()) {
        const size_t length = Utf8Length(text);
        if (length == 0) {
            ++skipped;
            // Drops a single byte and tries again at the next, so a broken character does not take
            // its good neighbours with it: 61 E2 62 becomes "ab" with one byte dropped.
            text.remove_prefix(1);
            continue;
        }
        whole.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    if (dropped) *dropped = skipped;
    return whole;
}

InputScript ParseInputScript(std::string_view text, std::string_view name) {
    InputScript script;
    // Editors on Windows like to start a file with a byte order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t newline = text.find('\n');
        // Without a newline left, npos makes this the rest of the text, so the last line needs no
        // line end.
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        LineResult result = ParseLine(line);
        const std::string where = std::string(name) + ":" + std::to_string(lineNumber) + ": ";
        if (!result.error.empty()) {
            script.errors.push_back(where + result.error);
        } else if (result.event) {
            // A note is reported among the errors, yet its event is still kept.
            if (!result.note.empty()) script.errors.push_back(where + result.note);
            script.events.push_back(std::move(*result.event));
        }
    }
    // Lines may stand in any order in the file. The sort must be stable, or a down and an up at
    // the same time could swap.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return script;
}

InputScript LoadInputScript(const std::filesystem::path& file) {
    const std::string name = file.string();
    const auto refused = [&](const std::string& why) {
        InputScript script;
        script.errors.push_back(name + ": " + why);
        script.fileUsable = false;
        return script;
    };
    // Not blocking: a FIFO without a writer would otherwise hold the start-up forever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return refused("no such script file");
        return refused("the script file cannot be opened (" +
                       std::error_code(errno, std::generic_category()).message() + ")");
    }
    // Closes the descriptor on each return from here on, the refusals included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks about the open descriptor, not the path, so the checks hold for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) return refused("the script file cannot be read");
    if (S_ISDIR(info.st_mode)) return refused("is a folder, not a script file");
    if (!S_ISREG(info.st_mode)) return refused("is not a regular file, so it is not a script file");
    const std::string tooLarge =
        "the script file is larger than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MB";
    if (static_cast<uint64_t>(info.st_size) > kMaxScriptBytes) return refused(tooLarge);
    // The size is checked again as it is read, in case the file grew since it was measured.
    std::string contents;
    char buffer[64 * 1024];
    // A file of exactly the limit passes: the loop runs once more and meets the end. A larger one
    // stops it after at most one buffer, 64 KB, too much.
    while (contents.size() <= kMaxScriptBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refused("the script file cannot be read");
        if (n == 0) break;
        contents.append(buffer, static_cast<size_t>(n));
    }
    if (contents.size() > kMaxScriptBytes) return refused(tooLarge);
    return ParseInputScript(contents, name);
}

}  // namespace platform
