// Text that a player, a tool or a broken disk can put in our files: none of it may crash, hang or
// flood the log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/json/data_file.h"
#include "platform/json/json_text.h"
#include "platform/json/record_json.h"
#include "platform/log/log.h"
#include "platform/settings/settings.h"
#include "platform/ui/scene_dump.h"
#include "platform/ui/text_label.h"
#include "tests/platform/ui_test_fixture.h"
#include "tests/support/test_files.h"

namespace {

using platform::LogCapture;
using testsupport::QuietLog;
using testsupport::TempDir;

// Wraps `inside` in that many arrays: Nested(3) is [[[1]]], and Nested(0) is just `inside`.
std::string Nested(size_t levels, const std::string& inside = "1") {
    return std::string(levels, '[') + inside + std::string(levels, ']');
}

// A small record for the reader. Gold starts at 1000, so a test can tell a field that kept its
// default from one that was read.
struct Wallet {
    int32_t gold = 1000;
    std::vector<std::string> bag;
    template <class V>
    void Fields(V& v) {
        // The visitor gets each field's JSON name with a reference to it, so a reader can write
        // through the same list.
        v("gold", gold);
        v("bag", bag);
    }
};

// The longest log line we allow ourselves for a bad value: a sentence plus a cut value.
constexpr size_t kShortLine = 200;

TEST(HostileJson, DepthCountsBracketsOutsideStringsAndComments) {
    struct Case {
        std::string text;
        bool comments;
        bool deeper;
    };
    // The limit is 3, so three levels pass and four do not; objects count like arrays. Siblings
    // reach a depth of 3 twice, and it is the peak that matters. The last row closes brackets that
    // were not opened: a count that wrapped below zero would look enormous there.
    const std::vector<Case> cases{
        {Nested(3), false, false},
        {Nested(4), false, true},
        {"{\"a\":{\"b\":{\"c\":[]}}}", false, true},
        {"{\"a\":{\"b\":[1]},\"c\":{\"d\":[2]}}", false, false},  // siblings do not add up
        {"[\"" + std::string(100, '[') + "\"]", false, false},
        {"[\"\\\"" + std::string(100, '[') + "\"]", false, false},  // an escaped quote
        {"[// [[[[\n1]", true, false},
        {"[/* [[[[ */1]", true, false},
        {"[// [[[[\n1]", false, true},  // not a comment where comments are not allowed
        {"]]]]" + Nested(2), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::json::NestsDeeperThan(c.text, 3, c.comments), c.deeper);
    }
}

TEST(HostileJson, ParseRefusesWhatWouldCrashAWalkerAndSaysWhyInOneShortLine) {
    const size_t limit = platform::json::kMaxDepth;
    struct Case {
        const char* name;
        std::string text;
        bool parsed;
        const char* why;  // part of the reason, when refused
    };
    // The limit itself is allowed and one level more is refused. Brackets inside a string are no
    // nesting, however many there are.
    const std::vector<Case> cases{
        {"beyond double", R"({"user_Gold":1e400})", false, "1e400"},
        {"beyond double, negative", R"({"user_Gold":-1e400})", false, "-1e400"},
        {"deep arrays", "{\"user_Gold\":" + Nested(50'000) + "}", false, "nested deeper"},
        {"one level too deep", Nested(limit + 1), false, "nested deeper"},
        {"as deep as allowed", Nested(limit), true, ""},
        {"brackets in a string", "{\"n\":\"" + std::string(50'000, '[') + "\"}", true, ""},
        {"a long broken token", "{\"n\":\"" + std::string(1'000'000, 'x'), false, "parse"},
        {"not UTF-8", "{\"n\":\"\xC0\x80\"}", false, "parse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto parsed = platform::json::ParseText(c.text, &error);
        EXPECT_EQ(parsed.has_value(), c.parsed);
        // An accepted row has an empty `why`, which is found in any string, so this checks the
        // reason of refused rows.
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        // The broken token is a million characters long, so an error that quoted it whole would
        // fail here.
        EXPECT_LE(error.size(), kShortLine);
    }
}

TEST(HostileJson, ShownValuesAreShortWhateverTheirSize) {
    const nlohmann::ordered_json deep = nlohmann::ordered_json::parse(Nested(250));
    std::string ones;
    // Each round adds "1,", and the closing "1]" below avoids a trailing comma: 20,001 numbers in
    // all.
    for (int i = 0; i < 20'000; ++i) ones += "1,";
    const nlohmann::ordered_json wide =
        nlohmann::ordered_json::parse("{\"" + std::string(10'000, 'k') + "\":[" + ones + "1]}");
    // Builds a JSON string straight from the characters; nothing is parsed here.
    const nlohmann::ordered_json text(std::string(1'000'000, 'x'));
    for (const auto* value : {&deep, &wide, &text}) {
        const std::string shown = platform::json::Shown(*value);
        // The 63 bytes include the dots that mark the cut.
        EXPECT_LE(shown.size(), 63u) << shown;
        EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    }
    // A value that is short already comes back whole, with no dots.
    EXPECT_EQ(platform::json::Shown(nlohmann::ordered_json::parse(R"({"a":[1,"b"]})")),
              R"({"a":[1,"b"]})");
    // A cut never splits a character: "é" is two bytes.
    EXPECT_EQ(platform::json::Cut("\xC3\xA9\xC3\xA9", 3), "\xC3\xA9...");
}

// The record reader keeps a field of the wrong type and names it in one short warning, even when
// the value is as deep as the parser allows.
TEST(HostileJson, RecordsReadHostileTextWithoutCrashing) {
    QuietLog quiet;
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        int32_t gold;
    };
    const size_t limit = platform::json::kMaxDepth;
    // Two kinds of failure. Text the parser refuses gives ok = false and leaves the record alone.
    // Text that parses but holds a field of the wrong kind gives ok = true, and that field keeps
    // its default; 2147483648 is one more than an int32_t holds. The object itself takes one
    // level, hence limit - 1, and the bag's array a second, hence limit - 2.
    const std::vector<Case> cases{
        {"gold beyond double", R"({"gold":1e400})", false, 1000},
        {"gold past int", R"({"gold":2147483648})", true, 1000},
        {"gold as deep arrays", "{\"gold\":" + Nested(50'000) + "}", false, 1000},
        {"gold as arrays at the limit", "{\"gold\":" + Nested(limit - 1) + "}", true, 1000},
        {"bag entry as arrays", "{\"gold\":7,\"bag\":[" + Nested(limit - 2) + ",\"a\"]}", true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each row, so that a value read by one cannot hide a failure in the
        // next.
        Wallet wallet;
        LogCapture log;
        const platform::json::ReadResult result = platform::json::FromJson(c.text, wallet);
        EXPECT_EQ(result.ok, c.ok) << result.error;
        EXPECT_EQ(wallet.gold, c.gold);
        EXPECT_LE(result.error.size(), kShortLine);
        EXPECT_LE(log.Lines().size(), 1u);
        for (const std::string& line : log.Lines()) EXPECT_LE(line.size(), kShortLine) << line;
    }
}

TEST(HostileJson, DataFilesTooDeepOrBeyondDoubleAreSkippedWithOneLine) {
    QuietLog quiet;
    const TempDir dir;
    const platform::DataFileDef def{.reader = "Waves", .fallback = "the built-in waves are used"};
    for (const std::string& text :
         {"{\"waves\":" + Nested(50'000) + "}", std::string(R"({"speed":-1e400})")}) {
        LogCapture log;
        const auto file = dir.Write("waves.json", text);
        EXPECT_FALSE(platform::ReadJsonObject(file, def).has_value());
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Lines()[0].starts_with("Waves: " + file.string())) << log.Lines()[0];
        // The path's length depends on the machine's temporary folder, so it is allowed on top of
        // the short line.
        EXPECT_LE(log.Lines()[0].size(), file.string().size() + kShortLine);
    }
}

TEST(HostileJson, SettingsSkipABadFileAndKeepHostileArgumentsAsText) {
    QuietLog quiet;
    const TempDir dir;
    platform::Settings settings;
    // A good file first: the 60 it sets must outlive each bad file merged after it.
    ASSERT_TRUE(settings.MergeFile(dir.Write("assets.json", R"({"frame_rate": 60})"), true));
    for (const std::string& text :
         {std::string("{\"frame_rate\":1e400}"), "{\"a\":" + Nested(50'000) + "}",
          "{\"a\":" + std::string(50'000, '{') + "}"}) {
        LogCapture log;
        EXPECT_FALSE(settings.MergeFile(dir.Write("settings.json", text), false));
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(settings.GetInt("frame_rate"), 60);
    }

    // Nesting that a file may not hold is no setting either: the text stays text.
    const std::string deep = Nested(50'000);
    ASSERT_TRUE(settings.SetFromArgument("server.base_url=" + deep));
    // The expected value is a JSON string holding the brackets, not an array.
    EXPECT_EQ(settings.GetValue("server.base_url"), nlohmann::json(deep));
    ASSERT_TRUE(settings.SetFromArgument("frame_rate=" + Nested(200)));
    LogCapture log;
    // The result is the default of 30 and not the file's 60, so the argument did replace the
    // setting even though it cannot be read as an int.
    EXPECT_EQ(settings.GetInt("frame_rate", 30), 30);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_LE(log.Lines()[0].size(), kShortLine) << log.Lines()[0];
}

// A label's bytes that are not UTF-8 (a name cut short, a broken text) must not cost the dump.
TEST(HostileJson, AUiDumpOfALabelThatIsNotUtf8IsStillWritten) {
    uitest::UIWorld ui(540, 960);
    // E2 82 is the start of a three-byte character whose last byte is gone.
    ui.Make("txtName", uitest::Box({0, 0}, {300, 100}))
        .Object()
        .AddComponent<platform::TextLabel>()
        .SetText("Pingu\xE2\x82");
    ui.Frame();
    const TempDir dir;
    const auto file = dir.path / "dump.json";
    ASSERT_TRUE(platform::SceneDump::Write(ui.world, 540, 960, file));
    // With exceptions turned off a parse error gives a discarded value, which the is_object check
    // then catches.
    const auto dump = nlohmann::json::parse(testsupport::ReadFile(file), nullptr, false);
    ASSERT_TRUE(dump.is_object());
    // Without this flag a dump that left the label out would pass, as the loop would compare
    // nothing.
    bool found = false;
    for (const auto& object : dump["objects"]) {
        if (object.value("name", "") == "txtName") {
            found = true;
            // EF BF BD is U+FFFD, the replacement character: one stands for the two bytes of the
            // cut character.
            EXPECT_EQ(object.value("text", ""), "Pingu\xEF\xBF\xBD");
        }
    }
    EXPECT_TRUE(found);
}

}  // namespace
