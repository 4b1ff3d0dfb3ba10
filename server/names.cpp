/*
 * Checks player names and device tokens and folds the case of names. All of it rests on one strict
 * UTF-8 decoder that moves a position forward a code point at a time, so malformed text is refused
 * everywhere by the same rules. A name is decoded, trimmed, measured and checked for control
 * characters, and comes back both as typed and as a case-folded key. A token is only checked,
 * never changed.
 */
#include "server/names.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace server {
namespace {

// Names are measured in code points and tokens in bytes. An accented letter counts as one when it
// is a single code point, but as two when it is a letter and a combining mark.
constexpr std::size_t kMinNameLength = 1;
constexpr std::size_t kMaxNameLength = 24;
constexpr std::size_t kMinTokenBytes = 10;
constexpr std::size_t kMaxTokenBytes = 128;

/// Code points `first`, `first + stride`, ... up to `last` fold to themselves plus `delta`.
/// Made from Unicode's CaseFolding.txt (statuses C and S) for the scripts our players write in.
struct FoldRun {
    char32_t first;
    char32_t last;
    int32_t delta;
    // 2 suits alphabets where capital and small letters alternate, so that only every other code
    // point is changed.
    int32_t stride;
};

// Must stay sorted and free of overlaps, because FoldCase() finds its run by binary search.
constexpr FoldRun kFoldRuns[] = {
    {0x0041, 0x005A, 32, 1},   {0x00B5, 0x00B5, 775, 1},   {0x00C0, 0x00D6, 32, 1},
    {0x00D8, 0x00DE, 32, 1},   {0x0100, 0x012E, 1, 2},     {0x0132, 0x0136, 1, 2},
    {0x0139, 0x0147, 1, 2},    {0x014A, 0x0176, 1, 2},     {0x0178, 0x0178, -121, 1},
    {0x0179, 0x017D, 1, 2},    {0x017F, 0x017F, -268, 1},  {0x0181, 0x0181, 210, 1},
    {0x0182, 0x0184, 1, 2},    {0x0186, 0x0186, 206, 1},   {0x0187, 0x0187, 1, 1},
    {0x0189, 0x018A, 205, 1},  {0x018B, 0x018B, 1, 1},     {0x018E, 0x018E, 79, 1},
    {0x018F, 0x018F, 202, 1},  {0x0190, 0x0190, 203, 1},   {0x0191, 0x0191, 1, 1},
    {0x0193, 0x0193, 205, 1},  {0x0194, 0x0194, 207, 1},   {0x0196, 0x0196, 211, 1},
    {0x0197, 0x0197, 209, 1},  {0x0198, 0x0198, 1, 1},     {0x019C, 0x019C, 211, 1},
    {0x019D, 0x019D, 213, 1},  {0x019F, 0x019F, 214, 1},   {0x01A0, 0x01A4, 1, 2},
    {0x01A6, 0x01A6, 218, 1},  {0x01A7, 0x01A7, 1, 1},     {0x01A9, 0x01A9, 218, 1},
    {0x01AC, 0x01AC, 1, 1},    {0x01AE, 0x01AE, 218, 1},   {0x01AF, 0x01AF, 1, 1},
    {0x01B1, 0x01B2, 217, 1},  {0x01B3, 0x01B5, 1, 2},     {0x01B7, 0x01B7, 219, 1},
    {0x01B8, 0x01B8, 1, 1},    {0x01BC, 0x01BC, 1, 1},     {0x01C4, 0x01C4, 2, 1},
    {0x01C5, 0x01C5, 1, 1},    {0x01C7, 0x01C7, 2, 1},     {0x01C8, 0x01C8, 1, 1},
    {0x01CA, 0x01CA, 2, 1},    {0x01CB, 0x01DB, 1, 2},     {0x01DE, 0x01EE, 1, 2},
    {0x01F1, 0x01F1, 2, 1},    {0x01F2, 0x01F4, 1, 2},     {0x01F6, 0x01F6, -97, 1},
    {0x01F7, 0x01F7, -56, 1},  {0x01F8, 0x021E, 1, 2},     {0x0220, 0x0220, -130, 1},
    {0x0222, 0x0232, 1, 2},    {0x023A, 0x023A, 10795, 1}, {0x023B, 0x023B, 1, 1},
    {0x023D, 0x023D, -163, 1}, {0x023E, 0x023E, 10792, 1}, {0x0241, 0x0241, 1, 1},
    {0x0243, 0x0243, -195, 1}, {0x0244, 0x0244, 69, 1},    {0x0245, 0x0245, 71, 1},
    {0x0246, 0x024E, 1, 2},    {0x0345, 0x0345, 116, 1},   {0x0370, 0x0372, 1, 2},
    {0x0376, 0x0376, 1, 1},    {0x037F, 0x037F, 116, 1},   {0x0386, 0x0386, 38, 1},
    {0x0388, 0x038A, 37, 1},   {0x038C, 0x038C, 64, 1},    {0x038E, 0x038F, 63, 1},
    {0x0391, 0x03A1, 32, 1},   {0x03A3, 0x03AB, 32, 1},    {0x03C2, 0x03C2, 1, 1},
    {0x03CF, 0x03CF, 8, 1},    {0x03D0, 0x03D0, -30, 1},   {0x03D1, 0x03D1, -25, 1},
    {0x03D5, 0x03D5, -15, 1},  {0x03D6, 0x03D6, -22, 1},   {0x03D8, 0x03EE, 1, 2},
    {0x03F0, 0x03F0, -54, 1},  {0x03F1, 0x03F1, -48, 1},   {0x03F4, 0x03F4, -60, 1},
    {0x03F5, 0x03F5, -64, 1},  {0x03F7, 0x03F7, 1, 1},     {0x03F9, 0x03F9, -7, 1},
    {0x03FA, 0x03FA, 1, 1},    {0x03FD, 0x03FF, -130, 1},  {0x0400, 0x040F, 80, 1},
    {0x0410, 0x042F, 32, 1},   {0x0460, 0x0480, 1, 2},     {0x048A, 0x04BE, 1, 2},
    {0x04C0, 0x04C0, 15, 1},   {0x04C1, 0x04CD, 1, 2},     {0x04D0, 0x052E, 1, 2},
    {0x1E00, 0x1E94, 1, 2},    {0x1E9B, 0x1E9B, -58, 1},   {0x1E9E, 0x1E9E, -7615, 1},
    {0x1EA0, 0x1EFE, 1, 2},    {0x1F08, 0x1F0F, -8, 1},    {0x1F18, 0x1F1D, -8, 1},
    {0x1F28, 0x1F2F, -8, 1},   {0x1F38, 0x1F3F, -8, 1},    {0x1F48, 0x1F4D, -8, 1},
    {0x1F59, 0x1F5F, -8, 2},   {0x1F68, 0x1F6F, -8, 1},    {0x1F88, 0x1F8F, -8, 1},
    {0x1F98, 0x1F9F, -8, 1},   {0x1FA8, 0x1FAF, -8, 1},    {0x1FB8, 0x1FB9, -8, 1},
    {0x1FBA, 0x1FBB, -74, 1},  {0x1FBC, 0x1FBC, -9, 1},    {0x1FBE, 0x1FBE, -7173, 1},
    {0x1FC8, 0x1FCB, -86, 1},  {0x1FCC, 0x1FCC, -9, 1},    {0x1FD8, 0x1FD9, -8, 1},
    {0x1FDA, 0x1FDB, -100, 1}, {0x1FE8, 0x1FE9, -8, 1},    {0x1FEA, 0x1FEB, -112, 1},
    {0x1FEC, 0x1FEC, -7, 1},   {0x1FF8, 0x1FF9, -128, 1},  {0x1FFA, 0x1FFB, -126, 1},
    {0x1FFC, 0x1FFC, -9, 1},   {0xFF21, 0xFF3A, 32, 1},
};

/// Reads one code point at `pos` and moves past it; false on a malformed sequence.
bool DecodeOne(std::string_view text, std::size_t& pos, char32_t& out) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    // The smallest value that needs this many bytes. E0 80 AF would decode to 0x2F, far below
    // 0x800, and is refused as overlong.
    char32_t min = 0;
    if (lead < 0x80) {
        out = lead;
        ++pos;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        out = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        out = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        out = lead & 0x07;
        min = 0x10000;
    } else {
        return false;  // a continuation byte first, an overlong lead (C0, C1) or past F4
    }
    // Checked before the loop, so a sequence cut off by the end of the text is never read past it.
    // On failure `pos` stays where it was.
    if (text.size() - pos < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return false;
        // Each further byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29 = 0xE9.
        out = (out << 6) | (next & 0x3F);
    }
    // Also refuses surrogates, which UTF-8 may not carry, and values past the last code point: F4
    // 90 80 80 would be 0x110000.
    if (out < min || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF)) return false;
    pos += length;
    return true;
}

// The reverse of DecodeOne(). It does not check `c`, so callers must pass a valid code point.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// Unicode's White_Space: what a player may type around a name without meaning it.
bool IsBlank(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

/// C0, DEL and C1.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

// Empty text counts as valid.
bool IsValidUtf8(std::string_view text) {
    char32_t c = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        if (!DecodeOne(text, pos, c)) return false;
    }
    return true;
}

// Finds the first run that ends at or after `c`; `c` may still lie in the gap before it or between
// its strides, and is then returned as it is. In the run from 0x0100 to 0x012E with stride 2,
// 0x0100 becomes 0x0101, while 0x0101 is an odd step from the start and stays.
char32_t FoldCase(char32_t c) {
    const auto* run =
        std::lower_bound(std::begin(kFoldRuns), std::end(kFoldRuns), c,
                         [](const FoldRun& r, char32_t value) { return r.last < value; });
    if (run == std::end(kFoldRuns) || c < run->first || (c - run->first) % run->stride != 0) {
        return c;
    }
    // Added as signed numbers because some deltas are negative: 0x0178 - 121 is 0xFF.
    return static_cast<char32_t>(static_cast<int32_t>(c) + run->delta);
}

// " Anna " gives the name "Anna" and the key "anna". Blanks inside the name are kept in both.
std::optional<CheckedName> CheckName(std::string_view text) {
    struct Char {
        char32_t code;
        std::size_t begin;  ///< byte offsets in `text`
        std::size_t end;
    };
    std::vector<Char> chars;  // the body is at most a few KiB, so decoding it all is cheap
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t begin = pos;
        char32_t c = 0;
        if (!DecodeOne(text, pos, c)) return std::nullopt;
        chars.push_back({c, begin, pos});
    }
    std::size_t first = 0;
    std::size_t last = chars.size();  // one past the last character kept
    while (first < last && IsBlank(chars[first].code)) ++first;
    while (last > first && IsBlank(chars[last - 1].code)) --last;
    const std::size_t length = last - first;
    // The lower bound also guards the lines below: with at least one character left, chars[first]
    // and chars[last - 1] exist.
    if (length < kMinNameLength || length > kMaxNameLength) return std::nullopt;

    CheckedName checked;
    // Copied from the input by byte offsets, so the name keeps exactly the bytes that were sent.
    checked.name.assign(text.substr(chars[first].begin, chars[last - 1].end - chars[first].begin));
    for (std::size_t i = first; i < last; ++i) {
        // Comes after trimming, so a tab before the name is dropped as a blank while a tab inside
        // it refuses the name.
        if (IsControl(chars[i].code)) return std::nullopt;
        // The key can take more bytes than the name: 0x023A needs two, but folds to 0x2C65, which
        // needs three.
        AppendUtf8(checked.key, FoldCase(chars[i].code));
    }
    return checked;
}

// Nothing is trimmed or folded here, so blanks count towards the length. The size is checked
// first, which limits the decoding to 128 bytes.
bool CheckToken(std::string_view token) {
    if (token.size() < kMinTokenBytes || token.size() > kMaxTokenBytes) return false;
    char32_t c = 0;
    for (std::size_t pos = 0; pos < token.size();) {
        if (!DecodeOne(token, pos, c) || IsControl(c)) return false;
    }
    return true;
}

}  // namespace server
