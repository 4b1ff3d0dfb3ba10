/*
 * Pins down how records become JSON text and how text is read back into them. A record's Fields
 * template hands each key and member to a visitor, and that one list serves both directions:
 * ToJson writes the keys in its order, and FromJson fills the members in place. Reading is lenient
 * about single values, where a missing or unsuitable one leaves the member as it was, and strict
 * about the whole, where text that is not a JSON object fails with an error. Tests that count
 * warnings create their LogCapture before they read.
 */
#include "platform/json/record_json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "tests/support/test_files.h"

namespace {

using testsupport::QuietLog;

// The values have gaps, so a number in the text can be told from a position in the list: Hat is
// written as 7, not 2.
enum class Outfit : int32_t { None = 0, Scarf = 3, Hat = 7 };

struct TimeSystem {
    // Not zero, so a kept default can be told from a field that was reset.
    int32_t timeRemaining = 4;
    int32_t day = 0;
    int64_t lastOpen = 0;
    bool running = false;
    template <class V>
    void Fields(V& v) {
        v("timeRemaining", timeRemaining);
        v("day", day);
        v("lastOpen", lastOpen);
        v("running", running);
    }
};

struct Mission {
    std::string id;
    int32_t progress = 0;
    std::vector<int32_t> steps;
    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("progress", progress);
        v("steps", steps);
    }
    // Lets the round trip test compare whole lists of missions.
    bool operator==(const Mission&) const = default;
};

// Brings together the kinds of field under test: text, numbers, an enum, a nested record, and
// lists of each sort, including a list of lists.
struct Profile {
    std::string userName = "Pingu";
    int64_t gold = 100;
    double volume = 0.5;
    Outfit outfit = Outfit::Scarf;
    bool sound = true;
    TimeSystem chest;
    std::vector<Mission> missions;
    std::vector<std::string> owned;
    std::vector<Outfit> outfits;
    std::vector<std::vector<int32_t>> grid;
    template <class V>
    void Fields(V& v) {
        v("userName", userName);
        v("gold", gold);
        v("volume", volume);
        v("outfit", outfit);
        v("sound", sound);
        v("chest", chest);
        v("missions", missions);
        v("owned", owned);
        v("outfits", outfits);
        v("grid", grid);
    }
};

using platform::json::FromJson;
using platform::json::ToJson;

TEST(RecordJson, KeysInDeclarationOrderWithoutWhiteSpace) {
    // Const on purpose: ToJson has to accept a const record although Fields is not a const method.
    const TimeSystem time;
    EXPECT_EQ(ToJson(time), R"({"timeRemaining":4,"day":0,"lastOpen":0,"running":false})");
    Profile profile;
    profile.missions.push_back({"m1", 2, {1, 2}});
    profile.owned = {"boardA", "scarf B"};
    profile.outfits = {Outfit::Hat};
    profile.grid = {{1}, {}};
    EXPECT_EQ(ToJson(profile),
              R"({"userName":"Pingu","gold":100,"volume":0.5,"outfit":3,"sound":true,)"
              R"("chest":{"timeRemaining":4,"day":0,"lastOpen":0,"running":false},)"
              R"("missions":[{"id":"m1","progress":2,"steps":[1,2]}],"owned":["boardA","scarf B"],)"
              R"("outfits":[7],"grid":[[1],[]]})");
    const auto value = platform::json::ToValue(profile);
    ASSERT_TRUE(value.is_object());
    // nlohmann's default object type sorts its keys, which would put "chest" first; the ordered
    // type keeps the order of Fields.
    EXPECT_EQ(value.begin().key(), "userName");
}

TEST(RecordJson, PartialTextKeepsDefaultsAndUnknownKeysAreIgnored) {
    const QuietLog quiet;
    const platform::LogCapture capture;
    TimeSystem time;
    // The unknown key holds nested data, which is passed over without a warning.
    const auto result = FromJson(R"({"day": 12, "extra": [1, {"x": 2}], "running": true})", time);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(time.day, 12);
    EXPECT_EQ(time.timeRemaining, 4);
    EXPECT_TRUE(time.running);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_TRUE(FromJson("{}", time).ok);
    // Still 12 from the first read: a missing key keeps the current value and does not bring back
    // the declared default of 0.
    EXPECT_EQ(time.day, 12);
}

TEST(RecordJson, WrongTypesKeepTheFieldAndWarnNamingTheKey) {
    const QuietLog quiet;
    const platform::LogCapture capture;
    TimeSystem time;
    // Differs from the default of 0, so the check below shows that the current value is kept.
    time.day = 5;
    // Nothing is converted: "9" is not read as a number, 2.5 is not cut to 2, and 1 is not taken
    // as true. The valid lastOpen after them is still read.
    const auto result =
        FromJson(R"({"timeRemaining": "9", "day": 2.5, "running": 1, "lastOpen": 77})", time);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(time.timeRemaining, 4);
    EXPECT_EQ(time.day, 5);
    EXPECT_FALSE(time.running);
    EXPECT_EQ(time.lastOpen, 77);
    const auto lines = capture.Lines(platform::LogLevel::Warning);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"timeRemaining\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"day\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\"running\""), std::string::npos) << lines[2];
}

TEST(RecordJson, OutOfRangeValuesKeepTheField) {
    const QuietLog quiet;
    const platform::LogCapture capture;
    TimeSystem time;
    // One above the largest and one below the smallest int32_t. A plain cast would wrap them to
    // the opposite limit.
    EXPECT_TRUE(FromJson(R"({"day": 2147483648, "timeRemaining": -2147483649})", time).ok);
    EXPECT_EQ(time.day, 0);
    EXPECT_EQ(time.timeRemaining, 4);
    EXPECT_EQ(capture.Lines().size(), 2u);
    // The limits themselves are accepted.
    EXPECT_TRUE(FromJson(R"({"day": 2147483647, "timeRemaining": -2147483648})", time).ok);
    EXPECT_EQ(time.day, 2147483647);
    EXPECT_EQ(time.timeRemaining, -2147483648);
    EXPECT_TRUE(FromJson(R"({"day": 3.0})", time).ok);  // a whole number written as a float
    EXPECT_EQ(time.day, 3);
    // One more than the largest int64_t, so the field keeps its 0.
    EXPECT_TRUE(FromJson(R"({"lastOpen": 9223372036854775808})", time).ok);
    EXPECT_EQ(time.lastOpen, 0);
}

TEST(RecordJson, NotJsonOrNotAnObjectLeavesTheRecordUntouched) {
    TimeSystem time;
    time.day = 9;
    // Empty, cut off or malformed text comes first, then valid JSON whose top level is not an
    // object. The cut off object already holds a day, so the text must parse completely before any
    // field is written.
    for (const char* text : {"", "{\"day\": 1", "day=1", "[{\"day\": 1}]", "1", "\"x\"", "null"}) {
        const auto result = FromJson(text, time);
        EXPECT_FALSE(result.ok) << text;
        EXPECT_FALSE(result.error.empty()) << text;
        EXPECT_EQ(time.day, 9) << text;
    }
    // The error names the kind of value that was found.
    EXPECT_NE(FromJson("[1]", time).error.find("array"), std::string::npos);
}

TEST(RecordJson, Int64IsExact) {
    TimeSystem time;
    // This is 2^53 + 1, which a double cannot hold; going through one would give 9007199254740992.
    ASSERT_TRUE(FromJson(R"({"lastOpen": 9007199254740993})", time).ok);
    EXPECT_EQ(time.lastOpen, 9007199254740993);
    EXPECT_EQ(ToJson(time),
              R"({"timeRemaining":4,"day":0,"lastOpen":9007199254740993,"running":false})");
    // The smallest int64_t is written as a difference because 9223372036854775808 alone does not
    // fit the type.
    time.lastOpen = -9223372036854775807 - 1;
    TimeSystem back;
    ASSERT_TRUE(FromJson(ToJson(time), back).ok);
    EXPECT_EQ(back.lastOpen, time.lastOpen);
    time.lastOpen = 639335646050000000;  // ticks of 2026-12-22 19:30:05
    ASSERT_TRUE(FromJson(ToJson(time), back).ok);
    EXPECT_EQ(back.lastOpen, 639335646050000000);
}

TEST(RecordJson, NestedRecordsAndListsOfRecordsRoundTrip) {
    Profile profile;
    // Quotes and a line break need escaping, and the accented letters must survive as UTF-8.
    profile.userName = "Nguyễn \"Pingu\"\n";
    profile.gold = 9007199254740993;
    // Has no exact binary form, so the exact comparison below passes only if enough digits are
    // written.
    profile.volume = 0.1;
    profile.outfit = Outfit::Hat;
    profile.sound = false;
    profile.chest.day = 3;
    profile.chest.lastOpen = 639335646050000000;
    profile.missions = {{"collect", 5, {1, 2, 3}}, {"surf", 0, {}}};
    profile.owned = {"a", "", "c"};
    profile.outfits = {Outfit::None, Outfit::Hat};
    profile.grid = {{1, 2}, {3}};
    const std::string text = ToJson(profile);
    Profile back;
    back.missions = {{"old", 1, {}}};  // replaced, not appended to
    ASSERT_TRUE(FromJson(text, back).ok);
    EXPECT_EQ(back.userName, profile.userName);
    EXPECT_EQ(back.gold, profile.gold);
    EXPECT_EQ(back.volume, profile.volume);
    EXPECT_EQ(back.outfit, Outfit::Hat);
    EXPECT_FALSE(back.sound);
    EXPECT_EQ(back.chest.day, 3);
    EXPECT_EQ(back.chest.lastOpen, 639335646050000000);
    EXPECT_EQ(back.missions, profile.missions);
    EXPECT_EQ(back.owned, profile.owned);
    EXPECT_EQ(back.outfits, profile.outfits);
    EXPECT_EQ(back.grid, profile.grid);
    // Writing the copy again gives the same text, which also covers fields not compared one by
    // one.
    EXPECT_EQ(ToJson(back), text);
}

TEST(RecordJson, WrongElementsOfAListAreSkippedOneByOne) {
    const QuietLog quiet;
    const platform::LogCapture capture;
    Profile profile;
    // A bad field costs only that field, so the first mission stays with progress 0, while an
    // element of the wrong type is dropped whole, as the 3 after it is. Likewise the grid row [1,
    // "2", 3] becomes {1, 3} and the 4 beside it goes.
    const auto result = FromJson(
        R"({"owned": ["a", 1, "b", null], "missions": [{"id": "m", "progress": "x"}, 3, {"id": "n"}],)"
        R"( "outfits": [7, "hat", 3], "chest": {"day": 4, "running": "yes"}, "grid": [[1, "2", 3], 4]})",
        profile);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(profile.owned, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(profile.missions.size(), 2u);
    EXPECT_EQ(profile.missions[0].id, "m");
    EXPECT_EQ(profile.missions[0].progress, 0);
    EXPECT_EQ(profile.missions[1].id, "n");
    EXPECT_EQ(profile.outfits, (std::vector<Outfit>{Outfit::Hat, Outfit::Scarf}));
    EXPECT_EQ(profile.chest.day, 4);
    EXPECT_FALSE(profile.chest.running);
    EXPECT_EQ(profile.grid, (std::vector<std::vector<int32_t>>{{1, 3}}));
    // Paths use the index in the text, not in the result: the null is owned[3] although only two
    // names are kept.
    EXPECT_TRUE(capture.Contains("\"owned[1]\""));
    EXPECT_TRUE(capture.Contains("\"owned[3]\""));
    EXPECT_TRUE(capture.Contains("\"missions[0].progress\""));
    EXPECT_TRUE(capture.Contains("\"missions[1]\""));
    EXPECT_TRUE(capture.Contains("\"outfits[1]\""));
    EXPECT_TRUE(capture.Contains("\"chest.running\""));
    EXPECT_TRUE(capture.Contains("\"grid[0][1]\""));
    EXPECT_TRUE(capture.Contains("\"grid[1]\""));
    // Two each from owned, missions and grid, and one each from outfits and chest.
    EXPECT_EQ(capture.Lines().size(), 8u);
}

TEST(RecordJson, AListGivenAsAnotherTypeKeepsTheWholeList) {
    const QuietLog quiet;
    const platform::LogCapture capture;
    Profile profile;
    profile.owned = {"keep"};
    // A lone string is not taken as a list of one, and a list does not stand in for a record; each
    // gives one warning.
    EXPECT_TRUE(FromJson(R"({"owned": "a", "chest": [1]})", profile).ok);
    EXPECT_EQ(profile.owned, std::vector<std::string>{"keep"});
    EXPECT_EQ(profile.chest.timeRemaining, 4);
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(RecordJson, FromValueReadsAParsedValue) {
    TimeSystem time;
    // Skips the text step: the value has already been parsed by the caller.
    platform::json::FromValue(nlohmann::ordered_json::parse(R"({"day": 8})"), time);
    EXPECT_EQ(time.day, 8);
}

}  // namespace
