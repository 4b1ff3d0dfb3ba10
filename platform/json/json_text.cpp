/*
 * Looks through text byte by byte around JSON parsing: one function measures nesting in a loop,
 * without recursing itself, and the other shortens text for log lines.
 */
#include "platform/json/json_text.h"

namespace platform::json {

bool NestsDeeperThan(std::string_view text, int limit, bool comments) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
            case '"':
                // Skip the string; an escaped quote does not end it.
                for (++i; i < text.size() && text[i] != '"'; ++i) {
                    if (text[i] == '\\') ++i;
                }
                break;
            case '[':
            case '{':
                // Exactly `limit` levels pass: with a limit of 2, "[[[" returns true at its third
                // bracket.
                if (++depth > limit) return true;
                break;
            case ']':
            case '}':
                // A stray closing bracket must not take the depth below zero, or the openers after
                // it would be undercounted.
                if (depth > 0) --depth;
                break;
            case '/':
                if (!comments || i + 1 >= text.size()) break;
                if (text[i + 1] == '/') {
                    i = text.find('\n', i);
                    if (i == std::string_view::npos) return false;
                } else if (text[i + 1] == '*') {
                    i = text.find("*/", i + 2);
                    if (i == std::string_view::npos) return false;
                    ++i;
                }
                break;
            default:
                break;
        }
    }
    return false;
}

std::string Cut(std::string_view text, size_t max) {
    if (text.size() <= max) return std::string(text);
    // With max 4, "abcé" has five bytes and text[4] is the second byte of é, so end moves back to
    // 3 and the result is "abc...". The dots come on top of `max`.
    size_t end = max;
    // Back off continuation bytes, so that the line stays valid UTF-8 where the text was.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "...";
}

}  // namespace platform::json
