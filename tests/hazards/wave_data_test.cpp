#include "hazards/wave_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hazards/obstacle_builders.h"
#include "hazards/waves_manager.h"
#include "platform/log/log.h"
#include "platform/physics/polygon_collider_2d.h"
#include "tests/app/game_fixture.h"
#include "tests/hazards/hazard_fixture.h"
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

// The shipped waves as the run reads them, with the real obstacle templates.
class ShippedWavesTest : public HazardFixture {
protected:
    ShippedWavesTest() {
        world.Services().assets = std::string(STARFLOE_SOURCE_DIR) + "/assets";
        RegisterObstacleTemplates(world);
        // Below the screen, where fallen obstacles go back to the pool, as in the run.
        platform::GameObject& boundary = world.CreateObject("Boundary");
        boundary.SetTag(Tags::boundary);
        boundary.GetTransform().localPosition = {0, -13.5f, 0};
        auto& area = boundary.AddComponent<platform::BoxCollider2D>();
        area.isTrigger = true;
        area.size = {40, 2};
        const std::filesystem::path file = world.Services().assets / "data" / "waves.json";
        shipped = wave_data::KeepKnownTemplates(
            wave_data::Load(file),
            [this](std::string_view name) { return world.HasTemplate(name); }, file.string());
    }
    // Every wave but the last entry is played.
    size_t Played() const { return shipped.size() - 1; }
    // Obstacles on the 19.2-unit-high screen, on average over `seconds` of `wave` played alone:
    // as the last wave played, it starts over for as long as the run lasts.
    double Crowd(const ObstacleData& wave, double seconds) {
        AddRun({wave, wave});
        double sum = 0;
        while (world.Time().Time() < seconds) {
            world.RunFrame(1.0 / 60);
            for (const auto& ref : pool->m_Obstacles) {
                const Obstacle* o = ref.Get();
                if (!o || !o->Object().ActiveInHierarchy()) continue;
                const auto* shape = o->Object().GetComponent<platform::PolygonCollider2D>();
                const float scale = o->GetTransform().LossyScale().y;
                const float y = o->GetTransform().Position().y;
                float lo = 0, hi = 0;
                for (const platform::Vector2 p : shape->points) {
                    lo = std::min(lo, p.y * scale);
                    hi = std::max(hi, p.y * scale);
                }
                if (y + lo < 9.6f && y + hi > -9.6f) sum += 1.0 / 60;
            }
        }
        return sum / (seconds - 3);  // the first release comes 3 s in
    }

    std::vector<ObstacleData> shipped;
};

// One wave's run in a world of its own.
struct WaveAlone final : ShippedWavesTest {
    using ShippedWavesTest::Crowd;
    void TestBody() override {}
};

}  // namespace

// The run never eases off: from wave to wave the speed value never grows (obstacles never fall
// slower), no kind and size is taken away once it came, every played wave releases something and
// names only real obstacles of a kind and a size, and the last one played goes on for good.
TEST_F(ShippedWavesTest, TheShippedWavesNeverEaseOff) {
    ASSERT_GE(shipped.size(), 2u);
    std::set<std::pair<ObstacleName, Level>> seen;
    for (size_t i = 0; i < Played(); ++i) {
        SCOPED_TRACE("wave " + std::to_string(i + 1));
        const ObstacleData& wave = shipped[i];
        EXPECT_GT(wave.m_Total, 0);
        if (i > 0) {
            EXPECT_LE(wave.m_Speed, shipped[i - 1].m_Speed);
        }
        std::set<std::pair<ObstacleName, Level>> kinds;
        for (const std::string& name : wave.m_List) {
            const std::optional<ObstacleKind> kind = ObstacleTemplateKind(world, name);
            ASSERT_TRUE(kind.has_value()) << name;
            EXPECT_NE(kind->type, ObstacleName::None) << name;
            EXPECT_NE(kind->level, Level::None) << name;
            kinds.insert({kind->type, kind->level});
        }
        EXPECT_TRUE(std::includes(kinds.begin(), kinds.end(), seen.begin(), seen.end()));
        seen = std::move(kinds);
    }

    // Twenty minutes in, long past the end of the list, the last wave played still releases.
    AddRun(shipped);
    RunUntil(1200);
    int busy = 0;
    for (int frame = 0; frame < 3600; ++frame) {
        world.RunFrame(1.0 / 60);
        if (!pool->m_Obstacles.empty()) ++busy;
    }
    EXPECT_GT(busy, 3400);
    EXPECT_EQ(static_cast<size_t>(waves->m_Wave), Played());
}

// Each wave, played alone for long enough to even out the luck of the draw, keeps at least as
// many obstacles on screen as the one before: faster falls are made up for by closer releases.
TEST_F(ShippedWavesTest, EachWaveIsAtLeastAsCrowdedAsTheOneBefore) {
    std::vector<double> crowd;
    for (size_t i = 0; i < Played(); ++i) {
        WaveAlone alone;
        crowd.push_back(alone.Crowd(shipped[i], 600));
    }
    std::string figures;
    for (double c : crowd) figures += " " + std::to_string(c).substr(0, 4);
    SCOPED_TRACE("on screen by wave:" + figures);
    std::printf("on screen by wave:%s\n", figures.c_str());
    for (size_t i = 1; i < crowd.size(); ++i) {
        SCOPED_TRACE("wave " + std::to_string(i + 1));
        EXPECT_GE(crowd[i], 0.97 * crowd[i - 1]);
    }
}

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
                EXPECT_TRUE(ObstacleTemplateKind(world, name).has_value()) << name;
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

// Within a kind, a bigger level is a bigger thing to dodge: Planet_Small once hit wider (1.06)
// than Planet_Normal (0.93).
TEST_F(ShippedWavesTest, HitSizesGrowWithTheLevel) {
    std::map<ObstacleName, std::map<Level, float>> reach;
    for (const char* name :
         {"Meteorite_Small", "Meteorite_Normal", "Meteorite_Super", "Ice_Small", "Ice_Normal",
          "Ice_Super", "Planet_Small", "Planet_Normal", "Planet_Super", "BlackHole_Small",
          "BlackHole_Normal", "BlackHole_Super"}) {
        platform::GameObject* clone = world.Clone(name);
        ASSERT_NE(clone, nullptr) << name;
        const Obstacle* obstacle = clone->GetComponent<Obstacle>();
        const auto* shape = clone->GetComponent<platform::PolygonCollider2D>();
        ASSERT_TRUE(obstacle && shape) << name;
        float far = 0;
        for (const platform::Vector2 p : shape->points)
            far = std::max(far, std::sqrt(p.x * p.x + p.y * p.y));
        reach[obstacle->m_Type][obstacle->m_Level] = far * clone->GetTransform().LossyScale().x;
    }
    for (const auto& [kind, levels] : reach) {
        float previous = 0;
        for (const auto& [level, size] : levels) {
            EXPECT_GT(size, previous)
                << "kind " << static_cast<int>(kind) << " level " << static_cast<int>(level);
            previous = size;
        }
    }
}
