#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace platform::json {

/// The deepest nesting of arrays and objects that stored or read text may have. Our own files
/// need a handful of levels; anything deeper is an attack on the recursion of whoever walks it.
inline constexpr int kMaxDepth = 256;

/// True when `text` opens more than `limit` arrays or objects inside one another. Brackets in
/// strings (and in // and /* */ comments when `comments`) do not count. Any thread.
bool NestsDeeperThan(std::string_view text, int limit, bool comments = false);

/// At most `max` bytes of `text` for a log line, cut before a whole UTF-8 character and ended
/// with "..." when something was cut.
std::string Cut(std::string_view text, size_t max = 60);

/// Parses `text` and never throws: empty, with the reason in `error` (if given), when it is not
/// JSON, nests deeper than kMaxDepth or holds a number beyond the range of a double.
template <class Json = nlohmann::ordered_json>
std::optional<Json> ParseText(std::string_view text, std::string* error = nullptr,
                              bool comments = false) {
    if (NestsDeeperThan(text, kMaxDepth, comments)) {
        if (error) *error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end(), nullptr, true, comments);
    } catch (const nlohmann::json::exception& e) {
        // The library quotes the last token read, which may be most of the text.
        if (error) *error = Cut(e.what(), 160);
        return std::nullopt;
    }
}

namespace detail {

template <class Json>
void AppendShown(const Json& value, std::string& out, size_t max, int depth) {
    constexpr int kShownDepth = 4;
    if (out.size() > max) return;
    if (value.is_array() || value.is_object()) {
        const bool array = value.is_array();
        if (depth >= kShownDepth && !value.empty()) {
            out += array ? "[...]" : "{...}";
            return;
        }
        out += array ? '[' : '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end() && out.size() <= max; ++it) {
            if (!first) out += ',';
            first = false;
            if (!array) {
                out +=
                    Json(Cut(it.key(), max)).dump(-1, ' ', false, Json::error_handler_t::replace);
                out += ':';
            }
            AppendShown(it.value(), out, max, depth + 1);
        }
        out += array ? ']' : '}';
    } else if (value.is_string()) {
        out += Json(Cut(value.template get_ref<const std::string&>(), max))
                   .dump(-1, ' ', false, Json::error_handler_t::replace);
    } else {
        out += value.dump();
    }
}

}  // namespace detail

/// A short form of `value` for a log line: at most about `max` bytes, a few levels deep, never
/// the whole of an untrusted value.
template <class Json>
std::string Shown(const Json& value, size_t max = 60) {
    std::string out;
    detail::AppendShown(value, out, max, 0);
    return Cut(out, max);
}

}  // namespace platform::json
