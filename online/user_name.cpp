/*
 * Trims a typed name and decides whether it may be sent. CheckUserName strips the blanks at both
 * ends, then CountCharacters decodes the rest as UTF-8; a missing count means NotText, and the
 * count itself separates Empty, TooLong and None. The trimmed name is returned even when a problem
 * is set.
 */
#include "online/user_name.h"

#include <cstdint>
#include <optional>

namespace {

// Matches ASCII blanks only, so no byte of a multi-byte letter counts as blank and trimming cannot
// split a letter.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The code points of `text`, or none when it is not valid UTF-8 (overlong forms, surrogates
// and values past U+10FFFF included) or holds a control character.
std::optional<size_t> CountCharacters(std::string_view text) {
    size_t count = 0;
    // One round per character: count rises by one while i moves by the character's length in
    // bytes.
    for (size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<uint8_t>(text[i]);
        size_t length = 0;
        uint32_t cp = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (i + length > text.size()) return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Least code point that needs each length, indexed by length. The bytes C1 81 decode to
        // 0x41, below 0x80, so this overlong "A" is refused.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::nullopt;
        }
        if (cp < 0x20 || cp == 0x7F) return std::nullopt;
        i += length;
    }
    return count;
}

}  // namespace

UserNameCheck CheckUserName(std::string_view typed) {
    size_t begin = 0;
    size_t end = typed.size();
    while (begin < end && IsBlank(typed[begin])) ++begin;
    while (end > begin && IsBlank(typed[end - 1])) --end;
    UserNameCheck check{std::string(typed.substr(begin, end - begin))};
    const std::optional<size_t> characters = CountCharacters(check.name);
    if (!characters) {
        check.problem = UserNameProblem::NotText;
    } else if (*characters == 0) {
        check.problem = UserNameProblem::Empty;
    } else if (*characters > kUserNameMaxCharacters) {
        check.problem = UserNameProblem::TooLong;
    }
    return check;
}
