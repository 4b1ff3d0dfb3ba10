/*
 * Loads mission lists from JSON files and checks both the resulting rows and the log lines written
 * on the way. The shipped file must agree with the table compiled into the program, row by row and
 * without a log line. A file that can't be used as a whole must give the built-in table and one
 * line, while a bad entry in a usable file costs only that entry. The fixture gives each test its
 * own folder and log capture, so a test writes its file, calls Load, then reads the captured
 * lines.
 */
#include "missions/mission_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log.h"
#include "tests/support/test_files.h"

namespace {

// Keeps the rows' order, so comparing two results checks the order of the missions as well as
// which ones are there.
std::vector<std::string> Ids(const MissionTable& table) {
    std::vector<std::string> ids;
    for (const MissionTable::Row& row : table.rows) ids.push_back(row.id);
    return ids;
}

class MissionTableTest : public ::testing::Test {
protected:
    testsupport::QuietLog quiet;
    const testsupport::TempDir dir;
    platform::LogCapture log;
};

TEST_F(MissionTableTest, TheShippedFileListsEveryMissionOnceAndMatchesTheBuiltInTable) {
    const MissionTable shipped = MissionTable::Load(std::filesystem::path(STARFLOE_SOURCE_DIR) /
                                                    "assets/data/missions.json");
    // A file that fails to load yields the built-in table, which would pass each comparison below.
    // The empty log is what shows that the rows really came from the file.
    EXPECT_TRUE(log.Lines().empty());
    const MissionTable builtIn = MissionTable::BuiltIn();
    EXPECT_EQ(Ids(shipped), Ids(builtIn));
    // Stops here on a difference in length, because the loop indexes both tables by the shipped
    // one's size.
    ASSERT_EQ(shipped.rows.size(), builtIn.rows.size());
    for (size_t i = 0; i < shipped.rows.size(); ++i) {
        const MissionTable::Row& a = shipped.rows[i];
        const MissionTable::Row& b = builtIn.rows[i];
        SCOPED_TRACE(a.id);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.reward, b.reward);
        EXPECT_EQ(a.title.english, b.title.english);
        EXPECT_EQ(a.title.vietnamese, b.title.vietnamese);
    }
}

// One unusable file: the suffix of the test's name, the whole text of the file, and a part of the
// log line that must give the reason.
struct FileCase {
    const char* name;
    const char* text;
    const char* why;
};

class BadMissionFileTest : public MissionTableTest,
                           public ::testing::WithParamInterface<FileCase> {};

TEST_P(BadMissionFileTest, GivesTheBuiltInTableWithOneLine) {
    const auto file = dir.Write("missions.json", GetParam().text);
    const MissionTable table = MissionTable::Load(file);
    EXPECT_EQ(Ids(table), Ids(MissionTable::BuiltIn()));
    const std::vector<std::string> lines = log.Lines();
    // The checks below read lines[0], so a wrong count has to end the test; the message guards the
    // empty case for the same reason.
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0]);
    EXPECT_NE(lines[0].find(GetParam().why), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("the built-in missions are listed"), std::string::npos) << lines[0];
}

// Each text gets one step further than the one before: it doesn't parse, parses to an array, holds
// an object where the list belongs, or holds a list with no entries.
INSTANTIATE_TEST_SUITE_P(
    Files, BadMissionFileTest,
    ::testing::Values(FileCase{"NotJson", "{\"missions\": [", "is not valid JSON"},
                      FileCase{"NotAnObject", "[1, 2]", "is not a JSON object"},
                      FileCase{"NoList", "{\"missions\": {}}", "has no \"missions\" list"},
                      FileCase{"EmptyList", "{\"missions\": []}", "lists no usable mission"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissionTableTest, AMissingFileGivesTheBuiltInTableWithOneLine) {
    const MissionTable table = MissionTable::Load(dir.path / "none.json");
    EXPECT_EQ(Ids(table), Ids(MissionTable::BuiltIn()));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(MissionTableTest, LeavesOutEachBadEntryWithALineNamingIt) {
    // Only the first and last of the twelve entries are good. The ten between have one fault each:
    // for example, m_huge asks for 3000000000, above the 2147483647 a 32-bit int can hold, and the
    // id in capitals counts as a repeat of the first.
    const auto file = dir.Write("missions.json", R"({"missions": [
        {"id": "achievement_complete_3_games", "kind": "games", "type": "Gold", "reward": 100,
         "title": {"en": "Play 3 games", "vi": "Chơi 3 ván"}},
        {"id": "m_kind", "kind": "jumps", "type": "Gold", "reward": 1, "title": {"en": "a", "vi": "b"}},
        {"id": "m_type", "kind": "games", "type": "Items", "reward": 1, "title": {"en": "a", "vi": "b"}},
        {"id": "m_zero", "kind": "games", "type": "Gold", "reward": 0, "title": {"en": "a", "vi": "b"}},
        {"id": "m_half", "kind": "games", "type": "Gold", "reward": 1.5, "title": {"en": "a", "vi": "b"}},
        {"id": "m_huge", "kind": "games", "type": "Gold", "reward": 3000000000, "title": {"en": "a", "vi": "b"}},
        {"id": "m_text", "kind": "games", "type": "Gold", "reward": "100", "title": {"en": "a", "vi": "b"}},
        {"id": "m_vi", "kind": "games", "type": "Gold", "reward": 1, "title": {"en": "a"}},
        {"id": "ACHIEVEMENT_COMPLETE_3_GAMES", "kind": "games", "type": "Gold", "reward": 1, "title": {"en": "a", "vi": "b"}},
        {"kind": "games", "type": "Gold", "reward": 1, "title": {"en": "a", "vi": "b"}},
        7,
        {"id": "achievement_reach_5_surfs", "kind": "surfs", "type": "Diamond", "reward": 20,
         "title": {"en": "Own 5 boards", "vi": "Có 5 ván lướt"}}
    ]})");
    const MissionTable table = MissionTable::Load(file);
    EXPECT_EQ(Ids(table), (std::vector<std::string>{"achievement_complete_3_games",
                                                    "achievement_reach_5_surfs"}));
    EXPECT_EQ(table.rows[1].type, ItemType::Diamond);
    EXPECT_EQ(table.rows[1].reward, 20);
    // The entry names no icon, so the expected name has to come from its kind, "surfs".
    EXPECT_EQ(table.rows[1].Icon(), "icon_mission_surfs");
    EXPECT_EQ(table.rows[1].title.vietnamese, "Có 5 ván lướt");
    const std::vector<std::string> lines = log.Lines();
    // Positions count from 1 over the whole list, left-out entries included, so m_kind, the second
    // entry, is mission 2. An entry without an id is named by its position alone.
    const std::vector<std::string> named{
        "mission 2 (\"m_kind\")", "mission 3 (\"m_type\")",
        "mission 4 (\"m_zero\")", "mission 5 (\"m_half\")",
        "mission 6 (\"m_huge\")", "mission 7 (\"m_text\")",
        "mission 8 (\"m_vi\")",   "mission 9 (\"ACHIEVEMENT_COMPLETE_3_GAMES\") repeats",
        "mission 10 has no id",   "mission 11 is not an object"};
    ASSERT_EQ(lines.size(), named.size());
    for (size_t i = 0; i < named.size(); ++i) {
        EXPECT_NE(lines[i].find(named[i]), std::string::npos) << lines[i];
        EXPECT_NE(lines[i].find("the mission is left out"), std::string::npos) << lines[i];
    }
}

}  // namespace
