/*
 * Feeds scripts as text or as files to the parser and compares the events and errors it returns
 * with expected ones. Both lists come back from one call, so a bad line adds an error without
 * costing the events around it. Small builders make the expected events, and one helper compares
 * them field by field. Tests that need a file work in their own temporary folder, and no state
 * passes between tests.
 */
#include "platform/input/input_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace platform {
namespace {

using Kind = ScriptEvent::Kind;
using testsupport::TempDir;

// Key and text keep their defaults, so ExpectEvent also checks that a pointer line leaves them
// alone.
ScriptEvent Pointer(double time, Kind kind, float x, float y) {
    ScriptEvent event;
    event.time = time;
    event.kind = kind;
    event.x = x;
    event.y = y;
    return event;
}

ScriptEvent Key(double time, std::string key) {
    ScriptEvent event;
    event.time = time;
    event.kind = Kind::Key;
    event.key = std::move(key);
    return event;
}

ScriptEvent Text(double time, std::string text) {
    ScriptEvent event;
    event.time = time;
    event.kind = Kind::Text;
    event.text = std::move(text);
    return event;
}

// Compares these fields whatever the kind, so a stray value in a field the kind does not use fails
// too. The floating-point macros tolerate 4 ULPs of rounding difference.
void ExpectEvent(const ScriptEvent& actual, const ScriptEvent& expected) {
    EXPECT_DOUBLE_EQ(actual.time, expected.time);
    EXPECT_EQ(actual.kind, expected.kind);
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.key, expected.key);
    EXPECT_EQ(actual.text, expected.text);
}

struct GoodLine {
    std::string line;
    ScriptEvent event;
};

struct BadLine {
    std::string line;
    std::string error;  // must appear in the error of that line
};

// The good lines also fix the finer syntax: key names are lowercased, runs of blanks separate
// words, and text keeps everything after its single separator, so a '#' there is typed and not a
// comment.
TEST(InputScript, BadLinesAreReportedWithTheirNumberAndTheRestIsPlayed) {
    // Times grow down the table, so sorting keeps the table's order.
    const std::vector<GoodLine> good = {
        {"4.50 tap 540 1500", Pointer(4.5, Kind::Tap, 540, 1500)},
        {"5 down 0 0", Pointer(5, Kind::Down, 0, 0)},
        {"5.10 move 700.5 -20", Pointer(5.1, Kind::Move, 700.5f, -20)},
        {"\t5.60   up\t700 1400  ", Pointer(5.6, Kind::Up, 700, 1400)},
        {"6 tap 1 2 # press and release", Pointer(6, Kind::Tap, 1, 2)},
        {"9.00 key escape", Key(9, "escape")},
        {"9.5 key Return", Key(9.5, "return")},
        {"10 key a   # comment", Key(10, "a")},
        {"12.0 text Pingu", Text(12, "Pingu")},
        {"13 text  two  spaces # and a hash ", Text(13, " two  spaces # and a hash ")},
        {"14 text Nguyễn Văn", Text(14, "Nguyễn Văn")},
    };
    // Number parsers commonly accept "nan" and "inf", so both are refused explicitly. 1e39 is a
    // valid double but exceeds the largest float, about 3.4e38. A '#' cuts the line before the
    // verb is sought, hence "no verb" in the last row.
    const std::vector<BadLine> bad = {
        {"4.5 tapp 1 2", "unknown verb 'tapp'"},
        {"abc tap 1 2", "'abc' is not a time"},
        {"-1 tap 1 2", "'-1' is not a time"},
        {"nan tap 1 2", "'nan' is not a time"},
        {"inf key a", "'inf' is not a time"},
        {"4.5s tap 1 2", "'4.5s' is not a time"},
        {"5 tap 540", "tap needs X and Y"},
        {"5 tap 540 1500 9", "unexpected '9'"},
        {"5 up x 1", "'x' is not a coordinate"},
        {"5 move 1 nan", "'nan' is not a coordinate"},
        {"5 down 1 1e39", "'1e39' is not a coordinate"},
        {"5 key", "key needs a key name"},
        {"5 key left shift", "unexpected 'shift'"},
        {"5 text", "text needs something to type"},
        {"5 text ", "text needs something to type"},
        {"5", "no verb"},
        {"5 # tap 1 2", "no verb"},
    };
    // These give neither event nor error, but still count as lines.
    const std::vector<std::string> ignored = {"", "   ", "# a comment", "  # tap 1 1"};

    std::string script;
    std::vector<std::string> expectedErrors;
    int lineNumber = 0;
    const auto add = [&](const std::string& line) {
        script += line + "\n";
        return ++lineNumber;
    };
    for (size_t i = 0; i < std::max(good.size(), bad.size()); ++i) {
        if (i < good.size()) add(good[i].line);
        if (i < bad.size()) {
            expectedErrors.push_back("play.txt:" + std::to_string(add(bad[i].line)) + ": ");
        }
        if (i < ignored.size()) add(ignored[i]);
    }

    const InputScript parsed = ParseInputScript(script, "play.txt");
    ASSERT_EQ(parsed.errors.size(), bad.size());
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i].line);
        EXPECT_TRUE(parsed.errors[i].starts_with(expectedErrors[i])) << parsed.errors[i];
        EXPECT_NE(parsed.errors[i].find(bad[i].error), std::string::npos) << parsed.errors[i];
    }
    ASSERT_EQ(parsed.events.size(), good.size());
    for (size_t i = 0; i < good.size(); ++i) {
        SCOPED_TRACE(good[i].line);
        ExpectEvent(parsed.events[i], good[i].event);
    }
}

TEST(InputScript, EventsAreSortedByTimeKeepingFileOrderAtEqualTimes) {
    const InputScript parsed =
        ParseInputScript("3 tap 3 3\n1 key a\n3 key b\n2 tap 2 2\n1 text x");  // no last '\n'
    EXPECT_TRUE(parsed.errors.empty());
    ASSERT_EQ(parsed.events.size(), 5u);
    ExpectEvent(parsed.events[0], Key(1, "a"));
    ExpectEvent(parsed.events[1], Text(1, "x"));
    ExpectEvent(parsed.events[2], Pointer(2, Kind::Tap, 2, 2));
    ExpectEvent(parsed.events[3], Pointer(3, Kind::Tap, 3, 3));
    ExpectEvent(parsed.events[4], Key(3, "b"));

    // Enough events that an unstable sort would shuffle the ones that share a time.
    std::string many;
    // Times run 2, 1, 0, 2, 1, 0 and so on, giving 20 events for each time. The number in the key
    // is the position in the file, which the loop below reads back to check the order among equal
    // times.
    for (int i = 0; i < 60; ++i)
        many += std::to_string((59 - i) % 3) + " key k" + std::to_string(i) + "\n";
    const InputScript sorted = ParseInputScript(many);
    ASSERT_EQ(sorted.events.size(), 60u);
    for (size_t i = 1; i < sorted.events.size(); ++i) {
        const ScriptEvent& before = sorted.events[i - 1];
        const ScriptEvent& after = sorted.events[i];
        ASSERT_LE(before.time, after.time);
        if (before.time == after.time) {
            EXPECT_LT(std::stoi(before.key.substr(1)), std::stoi(after.key.substr(1)));
        }
    }
}

TEST(InputScript, WindowsLineEndingsAndByteOrderMark) {
    // The byte order mark is a literal of its own because a hex escape takes in every hex digit
    // that follows: joined to the next literal, \xBF would swallow the "1".
    const InputScript parsed = ParseInputScript(
        "\xEF\xBB\xBF"
        "1 tap 10 20\r\n2 text Pingu\r\n\r\n3 key escape # back\r\n4 jump\r\n5 up 1 2\r\n");
    ASSERT_EQ(parsed.errors.size(), 1u);
    // The blank third line is counted, which makes the jump line number 5. "script" is the name
    // used when the caller passes none.
    EXPECT_EQ(parsed.errors[0], "script:5: unknown verb 'jump'");
    ASSERT_EQ(parsed.events.size(), 4u);
    ExpectEvent(parsed.events[0], Pointer(1, Kind::Tap, 10, 20));
    ExpectEvent(parsed.events[1], Text(2, "Pingu"));
    ExpectEvent(parsed.events[2], Key(3, "escape"));
    ExpectEvent(parsed.events[3], Pointer(5, Kind::Up, 1, 2));
}

TEST(InputScript, LoadNamesTheFileInErrors) {
    const TempDir dir;
    const std::filesystem::path file = dir.Write("menu.txt", "0.5 tap 270 480\n1 tapp 1 1\n");
    const InputScript loaded = LoadInputScript(file);
    ASSERT_EQ(loaded.events.size(), 1u);
    ExpectEvent(loaded.events[0], Pointer(0.5, Kind::Tap, 270, 480));
    ASSERT_EQ(loaded.errors.size(), 1u);
    EXPECT_EQ(loaded.errors[0], file.string() + ":2: unknown verb 'tapp'");

    // An empty file is a valid script, unlike the unreadable ones below.
    const InputScript empty = LoadInputScript(dir.Write("empty.txt", ""));
    EXPECT_TRUE(empty.events.empty());
    EXPECT_TRUE(empty.errors.empty());
}

TEST(InputScript, UnreadableFileGivesOneErrorAndNoEvents) {
    const TempDir dir;
    // The second path exists but is a folder, so testing for existence alone would not catch it.
    for (const std::filesystem::path& file : {dir.path / "missing.txt", dir.path}) {
        SCOPED_TRACE(file.string());
        const InputScript loaded = LoadInputScript(file);
        EXPECT_TRUE(loaded.events.empty());
        ASSERT_EQ(loaded.errors.size(), 1u);
        EXPECT_TRUE(loaded.errors[0].starts_with(file.string() + ": ")) << loaded.errors[0];
    }
}

}  // namespace
}  // namespace platform
