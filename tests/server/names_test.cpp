// User names and device tokens as the server takes them: trimming, length in characters,
// control characters, UTF-8, and the case-folded key that keeps names unique.

#include "server/names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace server {
namespace {

// `times` counts pieces, not bytes: a piece may be one character of several bytes, which the
// length tests rely on.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(ServerNames, FoldsEachScriptToItsSmallLetters) {
    struct Case {
        char32_t from;
        char32_t to;
    };
    // Holds letters and their neighbours: '@' and '[' stand on either side of A-Z and must stay,
    // as must '×' amid the accented capitals. Some folds leave their block, such as 'Ÿ' to 'ÿ',
    // and 'ẞ' gives one 'ß', not "ss", since FoldCase maps one character to one.
    const Case cases[] = {
        {U'A', U'a'}, {U'Z', U'z'}, {U'a', U'a'},   {U'@', U'@'},   {U'[', U'['},
        {U'À', U'à'}, {U'Þ', U'þ'}, {U'×', U'×'},   {U'ß', U'ß'},   {U'µ', U'μ'},
        {U'Ā', U'ā'}, {U'ā', U'ā'}, {U'Đ', U'đ'},   {U'Ĺ', U'ĺ'},   {U'Ň', U'ň'},
        {U'Ŋ', U'ŋ'}, {U'Ÿ', U'ÿ'}, {U'Ž', U'ž'},   {U'ſ', U's'},   {U'Ɓ', U'ɓ'},
        {U'Ơ', U'ơ'}, {U'Ư', U'ư'}, {U'Ǆ', U'ǆ'},   {U'ǅ', U'ǆ'},   {U'Ȁ', U'ȁ'},
        {U'Ɇ', U'ɇ'}, {U'Ά', U'ά'}, {U'Σ', U'σ'},   {U'ς', U'σ'},   {U'Ω', U'ω'},
        {U'ϐ', U'β'}, {U'Ё', U'ё'}, {U'А', U'а'},   {U'Я', U'я'},   {U'Ѡ', U'ѡ'},
        {U'Ӂ', U'ӂ'}, {U'Ԁ', U'ԁ'}, {U'Ḁ', U'ḁ'},   {U'Ậ', U'ậ'},   {U'Ỳ', U'ỳ'},
        {U'ẞ', U'ß'}, {U'Ἀ', U'ἀ'}, {U'Ａ', U'ａ'}, {U'中', U'中'}, {U'\U0001F427', U'\U0001F427'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<uint32_t>(FoldCase(c.from)), static_cast<uint32_t>(c.to))
            << std::hex << static_cast<uint32_t>(c.from);
    }
    // A fold is final: folding what a fold gave changes nothing, across every folded block.
    for (char32_t c = 0; c < 0x2000; ++c) {
        // If, say, 'ǅ' folded to 'Ǆ' and not on to 'ǆ', two spellings of one name would get
        // different keys.
        ASSERT_EQ(FoldCase(FoldCase(c)), FoldCase(c)) << std::hex << static_cast<uint32_t>(c);
    }
}

TEST(ServerNames, TrimsCountsCharactersAndRefusesControls) {
    struct Case {
        std::string text;
        std::optional<std::string> name;  ///< none when refused
    };
    // Trimming comes before the count and the control check: a tab at the end is dropped, one
    // inside is refused. The limit is 24 characters whatever their size, so 24 penguins of 4 bytes
    // each, 96 bytes, still pass. The zero byte case gives its length, 6, or the string would end
    // at "Pin".
    const Case cases[] = {
        {"Pingu", "Pingu"},
        {"  Pingu\t\r\n", "Pingu"},
        {"\u00a0\u3000Đạt Nguyễn\u2003 \u202f", "Đạt Nguyễn"},
        {"Ice  Floe", "Ice  Floe"},  // blanks inside are the player's
        {"<b>Ice & \"Snow\"</b>", "<b>Ice & \"Snow\"</b>"},
        {Repeat("x", 24), Repeat("x", 24)},
        {Repeat("x", 25), std::nullopt},
        {" " + Repeat("x", 24) + "\u3000", Repeat("x", 24)},  // blanks do not count
        {Repeat("Ậ", 24), Repeat("Ậ", 24)},                   // 72 bytes, 24 characters
        {Repeat("Ậ", 25), std::nullopt},
        {Repeat("\U0001F427", 24), Repeat("\U0001F427", 24)},
        {"", std::nullopt},
        {" \t\u3000\u00a0 ", std::nullopt},
        {"Pin\x01gu", std::nullopt},
        {std::string("Pin\0gu", 6), std::nullopt},
        {"Pin\tgu", std::nullopt},
        {"Pin\x7fgu", std::nullopt},
        {"Pin\u0085gu", std::nullopt},
        {"Pin\u009fgu", std::nullopt},
        {"Pin\xffgu", std::nullopt},
        {"Pin\xc3gu", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto checked = CheckName(c.text);
        // A fatal check, so that below c.name holds a value whenever `checked` does.
        ASSERT_EQ(checked.has_value(), c.name.has_value());
        if (checked) {
            EXPECT_EQ(checked->name, *c.name);
        }
    }
}

TEST(ServerNames, KeysMatchWhateverTheCase) {
    // The second pair also has blanks, which must not reach the key. In the third the small form
    // ends in 'ς' and the capital one in 'Σ'; they match only because both fold to 'σ'.
    const std::pair<std::string, std::string> same[] = {
        {"Pingu", "pINGU"},     {"đạt nguyễn", " ĐẠT NGUYỄN "},
        {"Σίσυφος", "ΣΊΣΥΦΟΣ"}, {"Чебурашка", "ЧЕБУРАШКА"},
        {"Ǆemal", "ǆemal"},
    };
    for (const auto& [a, b] : same) {
        SCOPED_TRACE(a + " / " + b);
        // Must be fatal, as reading ->key from an empty optional is undefined.
        ASSERT_TRUE(CheckName(a) && CheckName(b));
        EXPECT_EQ(CheckName(a)->key, CheckName(b)->key);
    }
    EXPECT_EQ(CheckName("ĐẠT")->key, "đạt");
    // Folding keeps the marks: a letter with one is another letter.
    EXPECT_NE(CheckName("Dat")->key, CheckName("Đạt")->key);
    EXPECT_NE(CheckName("Pingu")->key, CheckName("Pingu2")->key);
}

TEST(ServerNames, Utf8IsCheckedStrictly) {
    // The valid entries sit at the edges of each length, and many of the invalid ones lie just
    // beyond. For example C2 80 is the smallest two-byte form (2 * 64 = U+0080), so C1 BF would
    // spell U+007F, which fits in one byte.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"abc", true},
        {"\xc2\x80", true},
        {"\xdf\xbf", true},
        {"\xe0\xa0\x80", true},
        {"\xef\xbf\xbf", true},
        {"\xf0\x90\x80\x80", true},
        {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF
        {"\x80", false},             // a continuation byte alone
        {"\xc0\x80", false},         // overlong
        {"\xc1\xbf", false},
        {"\xe0\x9f\xbf", false},
        {"\xf0\x8f\xbf\xbf", false},
        {"\xed\xa0\x80", false},  // surrogates
        {"\xed\xbf\xbf", false},
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"\xc2", false},  // cut short
        {"\xe2\x82", false},
        {"a\xf0\x9f\x90", false},
        {"\xc2\x41", false},  // continuation missing
        {"\xff", false},
    };
    for (const auto& [text, valid] : cases) {
        // PrintToString escapes bytes that are not printable, so a failure can be read.
        EXPECT_EQ(IsValidUtf8(text), valid) << ::testing::PrintToString(text);
    }
}

TEST(ServerTokens, AreTenToOneHundredTwentyEightBytesOfText) {
    // Unlike names, tokens are measured in bytes: 'Đ' takes two, so 64 of them just reach 128 and
    // 5 just reach 10. Control characters and broken UTF-8 are refused at any length. The zero
    // byte case counts 12 + 1 + 4 = 17 bytes, so it is long enough and only the zero can refuse
    // it.
    const std::pair<std::string, bool> cases[] = {
        {"com.starfloe.game1234", true},
        {std::string(9, 't'), false},
        {std::string(10, 't'), true},
        {std::string(128, 't'), true},
        {std::string(129, 't'), false},
        {Repeat("Đ", 64), true},  // 128 bytes
        {Repeat("Đ", 5), true},   // 10 bytes, 5 characters
        {"com.starfloe\x01game", false},
        {"com.starfloe\x7fgame", false},
        {"com.starfloe\u0085game", false},
        {"com.starfloe\xffgame", false},
        {std::string("com.starfloe\0game", 17), false},
    };
    for (const auto& [token, valid] : cases) {
        EXPECT_EQ(CheckToken(token), valid) << ::testing::PrintToString(token);
    }
}

}  // namespace
}  // namespace server
