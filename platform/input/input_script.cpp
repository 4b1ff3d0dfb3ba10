#include "platform/input/input_script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t";

struct Verb {
    std::string_view name;
    ScriptEvent::Kind kind;
};

constexpr std::array kVerbs{
    Verb{"tap", ScriptEvent::Kind::Tap},   Verb{"down", ScriptEvent::Kind::Down},
    Verb{"move", ScriptEvent::Kind::Move}, Verb{"up", ScriptEvent::Kind::Up},
    Verb{"key", ScriptEvent::Kind::Key},   Verb{"text", ScriptEvent::Kind::Text},
};

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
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
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string Joined(const std::vector<std::string_view>& tokens, size_t from, size_t to) {
    std::string joined;
    for (size_t i = from; i < to; ++i) {
        if (!joined.empty()) joined += ' ';
        joined += tokens[i];
    }
    return joined;
}

struct LineResult {
    std::optional<ScriptEvent> event;  // empty for a blank line, a comment or an error
    std::string error;
};

LineResult ParseLine(std::string_view line) {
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
            const std::string_view rest = line.substr(verbEnd);
            if (rest.size() < 2 || kBlanks.find(rest[0]) == std::string_view::npos) {
                return {{}, "text needs something to type after 'text '"};
            }
            event.text = std::string(rest.substr(1));
            return {event, {}};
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
    return {};
}

}  // namespace

InputScript ParseInputScript(std::string_view text, std::string_view name) {
    InputScript script;
    // Editors on Windows like to start a file with a byte order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);

        LineResult result = ParseLine(line);
        if (!result.error.empty()) {
            script.errors.push_back(std::string(name) + ":" + std::to_string(lineNumber) + ": " +
                                    result.error);
        } else if (result.event) {
            script.events.push_back(std::move(*result.event));
        }
    }
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return script;
}

InputScript LoadInputScript(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return {{}, {name + ": no such script file"}};
    }
    if (std::filesystem::is_directory(file, ec)) {
        return {{}, {name + ": is a folder, not a script file"}};
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream contents;
    if (in) contents << in.rdbuf();
    if (!in || in.bad()) return {{}, {name + ": the script file cannot be read"}};
    return ParseInputScript(contents.str(), name);
}

}  // namespace platform
