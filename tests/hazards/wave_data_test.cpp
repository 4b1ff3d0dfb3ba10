#include "hazards/wave_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hazards/obstacle_builders.h"
#include "hazards/waves_manager.h"
#include "platform/log/log.h"
#include "tests/app/game_fixture.h"
#include "tests/support/test_files.h"

namespace {

using platform::LogLevel;

bool SameWaves(const std::vector<ObstacleData>& a, const std::vector<ObstacleData>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].m_List != b[i].m_List || a[i].m_Speed != b[i].m_Speed ||
            a[i].m_Total != b[i].m_Total)
            return false;
    }
    return true;
}

class WaveDataTest : public GameFixture {
protected:
    WaveDataTest() { world.Services().assets = std::string(STARFLOE_SOURCE_DIR) + "/assets"; }
};

}  // namespace

// Every wave the game can play names templates that exist, and the shipped file is read clean.
TEST_F(WaveDataTest, ShippedAndBuiltInWavesNameOnlyRegisteredTemplates) {
    platform::LogCapture log;
    RegisterObstacleTemplates(world);
    BuildObstacleSystem(world, nullptr);
    const WavesManager* waves = world.FindComponent<WavesManager>();
    ASSERT_NE(waves, nullptr);
    EXPECT_EQ(waves->m_Datalist.size(), 11u);
    EXPECT_TRUE(log.Lines(LogLevel::Warning).empty());
    const std::vector<ObstacleData> builtIn = wave_data::BuiltIn();
    for (const auto* list : {&waves->m_Datalist, &builtIn}) {
        for (const ObstacleData& wave : *list) {
            EXPECT_GT(wave.m_Speed, 0);
            EXPECT_GT(wave.m_Total, 0);
            for (const std::string& name : wave.m_List) {
                EXPECT_TRUE(world.HasTemplate(name)) << name;
                EXPECT_TRUE(ObstacleTemplateKind(name).has_value()) << name;
            }
        }
    }
}

TEST(WaveDataFile, UnusableFileGivesTheBuiltInWavesWithOneLine) {
    struct Case {
        const char* what;
        const char* text;  // null: no file at all
    };
    const testsupport::QuietLog quiet;
    const testsupport::TempDir dir;
    for (const Case& c :
         {Case{"missing", nullptr}, Case{"not JSON", "{\"waves\": [1, "},
          Case{"not an object", "[{\"m_List\": [\"Ice_Small\"]}]"},
          Case{"no waves list", "{\"wave\": []}"}, Case{"waves not a list", "{\"waves\": {}}"},
          Case{"empty list", "{\"waves\": []}"}}) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = dir.path / (std::string(c.what) + ".json");
        if (c.text) dir.Write(file.filename(), c.text);
        platform::LogCapture log;
        EXPECT_TRUE(SameWaves(wave_data::Load(file), wave_data::BuiltIn()));
        ASSERT_EQ(log.Lines(LogLevel::Warning).size(), 1u);
        EXPECT_NE(log.Lines(LogLevel::Warning)[0].find(file.string()), std::string::npos);
    }
}

TEST(WaveDataFile, BadWavesAreLeftOutEachWithALine) {
    const testsupport::QuietLog quiet;
    platform::LogCapture log;
    const std::vector<ObstacleData> waves = wave_data::Parse(R"({
        "about": "ignored",
        "waves": [
            {"m_List": ["Ice_Small", "Ice_Small"], "m_Speed": 1.5, "m_Total": 7, "about": "kept"},
            "Ice_Small",
            {"m_Speed": 1},
            {"m_List": []},
            {"m_List": ["Ice_Small", 3]},
            {"m_List": "Ice_Small"},
            {"m_List": ["Ice_Small"], "m_Speed": 0},
            {"m_List": ["Ice_Small"], "m_Speed": -1},
            {"m_List": ["Ice_Small"], "m_Speed": "fast"},
            {"m_List": ["Ice_Small"], "m_Total": 2.5},
            {"m_List": ["Ice_Small"], "m_Total": "many"},
            {"m_List": ["Planet_Super"], "m_Total": 3.0},
            {"m_List": ["Meteorite_Small"]}
        ]})",
                                                             "test waves");
    ASSERT_EQ(waves.size(), 3u);
    EXPECT_EQ(waves[0].m_List, (std::vector<std::string>{"Ice_Small", "Ice_Small"}));
    EXPECT_EQ(waves[0].m_Speed, 1.5f);
    EXPECT_EQ(waves[0].m_Total, 7);
    EXPECT_EQ(waves[1].m_Total, 3);
    // Missing values take the data defaults.
    EXPECT_EQ(waves[2].m_Speed, 5);
    EXPECT_EQ(waves[2].m_Total, 20);
    const std::vector<std::string> lines = log.Lines(LogLevel::Warning);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_NE(lines[0].find("wave 2 of test waves"), std::string::npos) << lines[0];
    EXPECT_NE(lines[9].find("wave 11 of test waves"), std::string::npos) << lines[9];
}

TEST(WaveDataFile, UnknownTemplatesAreLeftOutAndNoneLeftGivesTheBuiltInWaves) {
    const testsupport::QuietLog quiet;
    const auto known = [](std::string_view name) { return name != "Comet" && name != "Ice_Small"; };
    std::vector<ObstacleData> waves(2);
    waves[0].m_List = {"Comet", "Planet_Small"};
    waves[1].m_List = {"Comet"};
    {
        platform::LogCapture log;
        const std::vector<ObstacleData> kept = wave_data::KeepKnownTemplates(waves, known, "w");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].m_List, (std::vector<std::string>{"Planet_Small"}));
        EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 3u);
    }
    waves.resize(1);
    waves[0].m_List = {"Comet"};
    const std::vector<ObstacleData> fallback = wave_data::KeepKnownTemplates(waves, known, "w");
    ASSERT_EQ(fallback.size(), wave_data::BuiltIn().size());
    for (const ObstacleData& wave : fallback) {
        EXPECT_FALSE(wave.m_List.empty());
        for (const std::string& name : wave.m_List) EXPECT_TRUE(known(name)) << name;
    }
}
