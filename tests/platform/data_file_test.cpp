/*
 * Runs a table of JSON files through ReadJsonObject and checks two things for each row: whether an
 * object comes back and what reaches the log. A row writes its text to a temporary folder, or
 * names a file that was not made, and is read with the row's own DataFileDef. A failure is
 * expected to log exactly one line, built from the reader, the path, the reason and the fallback.
 */
#include "platform/json/data_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log.h"
#include "tests/support/test_files.h"

namespace {

using platform::DataFileDef;
using platform::LogCapture;

struct FileCase {
    const char* name;
    const char* text;  // null: no file at all
    DataFileDef def;
    bool read;
    const char* line;  // the one line logged, or null for none
};

constexpr DataFileDef kPlain{.reader = "Waves", .fallback = "the built-in waves are used"};
constexpr DataFileDef kOptional{.reader = "Settings", .fallback = "kept", .optional = true};
constexpr DataFileDef kComments{.reader = "Settings", .fallback = "kept", .comments = true};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; without it
// a failing row would be printed as raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class DataFile : public ::testing::TestWithParam<FileCase> {
protected:
    testsupport::QuietLog quiet;
    const testsupport::TempDir dir{"starfloe-data-file"};
};

TEST_P(DataFile, ReadsAnObjectOrLogsOneLineAndFallsBack) {
    const FileCase& c = GetParam();
    // Null text leads to a path that nothing writes; an empty string still makes a file, which is
    // a different case.
    const std::filesystem::path file =
        c.text ? dir.Write("data.json", c.text) : dir.path / "missing.json";
    LogCapture log;
    const auto read = platform::ReadJsonObject(file, c.def);
    EXPECT_EQ(read.has_value(), c.read);
    if (c.line) {
        // ASSERT rather than EXPECT, because the next check indexes the first line.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], std::string(c.def.reader) + ": " + file.string() + " " + c.line +
                                      "; " + std::string(c.def.fallback));
    } else {
        EXPECT_TRUE(log.Lines().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DataFile,
    ::testing::Values(
        FileCase{"AnObject", R"({"waves": [1, 2]})", kPlain, true, nullptr},
        FileCase{"Missing", nullptr, kPlain, false, "cannot be read"},
        FileCase{"MissingButOptional", nullptr, kOptional, false, nullptr},
        FileCase{"NotJson", R"({"waves": [)", kPlain, false, "is not valid JSON"},
        FileCase{"AnArray", "[1, 2]", kPlain, false, "is not a JSON object"},
        FileCase{"Empty", "", kPlain, false, "is not valid JSON"},
        FileCase{"HugeNumber", R"({"user_Gold": 1e400})", kPlain, false, "is not valid JSON"},
        FileCase{"CommentsWhenAllowed", "{/* a note */ \"a\": 1}", kComments, true, nullptr},
        FileCase{"CommentsWhenNot", "{/* a note */ \"a\": 1}", kPlain, false, "is not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
