#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

/// Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong
/// forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view text);

/// The simple case folding of one code point for Latin (Basic, Latin-1, Extended-A/B, Extended
/// Additional), Greek and Cyrillic; every other code point is its own fold.
char32_t FoldCase(char32_t c);

/// A user name as it is stored and shown, and the key that keeps names unique without case.
struct CheckedName {
    std::string name;
    std::string key;
};

/// Trims blanks (ASCII and Unicode spaces) at both ends and accepts 1 to 24 characters of valid
/// UTF-8 without control characters. Nothing else is changed: the name is stored as typed.
std::optional<CheckedName> CheckName(std::string_view text);

/// A device token: 10 to 128 bytes of valid UTF-8 without control characters.
bool CheckToken(std::string_view token);

}  // namespace server
