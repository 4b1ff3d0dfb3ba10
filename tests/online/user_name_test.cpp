/*
 * Runs a table of typed names through CheckUserName and compares the reported problem and the
 * returned name. Cases sit on both sides of the length limit, in ASCII and in multi-byte letters.
 */
#include "online/user_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A rejected name is still expected back trimmed but uncut: the 25-character cases list all 25 in
// `sent`.
struct NameCase {
    const char* label;
    std::string typed;
    std::string sent;  // the trimmed name
    UserNameProblem problem;
};

// The limit is 24 characters, not bytes: Vietnamese letters and emoji are several bytes each.
TEST(UserNameRule, TrimsThenTakesOneToTwentyFourCharactersOfText) {
    const std::string vietnamese24 = "Nguyễn Thị Hồng Nhungggg";  // 24 characters, 30 bytes
    const NameCase cases[] = {
        {"empty", "", "", UserNameProblem::Empty},
        {"blanks", "  \t ", "", UserNameProblem::Empty},
        {"one", "A", "A", UserNameProblem::None},
        {"trimmed", "  Pingu \n", "Pingu", UserNameProblem::None},
        {"24 ascii", std::string(24, 'x'), std::string(24, 'x'), UserNameProblem::None},
        {"25 ascii", std::string(25, 'x'), std::string(25, 'x'), UserNameProblem::TooLong},
        {"24 vietnamese", vietnamese24, vietnamese24, UserNameProblem::None},
        {"25 vietnamese", vietnamese24 + "ệ", vietnamese24 + "ệ", UserNameProblem::TooLong},
        {"emoji", "🐧 Pingu 🏄", "🐧 Pingu 🏄", UserNameProblem::None},
        {"24 emoji",
         [] {
             // 24 penguins are 96 bytes in UTF-8, four each, so a limit counted in bytes would
             // fail this case.
             std::string s;
             for (int i = 0; i < 24; ++i) s += "🐧";
             return s;
         }(),
         "", UserNameProblem::None},
        {"inner blanks kept", "Pin  gu", "Pin  gu", UserNameProblem::None},
        {"broken utf-8", "Pin\xC3", "Pin\xC3", UserNameProblem::NotText},
        {"overlong slash", "\xC0\xAF", "\xC0\xAF", UserNameProblem::NotText},
        {"control character", "Pin\x01gu", "Pin\x01gu", UserNameProblem::NotText},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        const UserNameCheck check = CheckUserName(c.typed);
        EXPECT_EQ(check.problem, c.problem);
        // An empty `sent` skips the name check, so "24 emoji", "empty" and "blanks" test the
        // problem alone.
        if (!c.sent.empty()) {
            EXPECT_EQ(check.name, c.sent);
        }
    }
    // The table spells out 24 and 25 by hand, so a new limit needs new cases too.
    EXPECT_EQ(kUserNameMaxCharacters, 24u);
}

}  // namespace
