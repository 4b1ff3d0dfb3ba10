#include "hazards/waves_manager.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "run/offset_movement.h"
#include "run/player.h"
#include "tests/hazards/hazard_fixture.h"

namespace {

constexpr double kFrame = 1.0 / 60;
// Slack for float sums of frame times.
constexpr double kSlack = 1e-3;

// The gap after a release is the wait of the table plus the frame the spawner always waits, and
// at most one more frame, since waits end at the first frame at or after their moment.
void ExpectGap(double gap, double lo, double hi, const std::string& what) {
    EXPECT_GE(gap, lo + kFrame - kSlack) << what;
    EXPECT_LE(gap, hi + 2 * kFrame + kSlack) << what;
}

struct WaitCase {
    const char* name;
    ObstacleKind kind;
    // Extra seconds after d: first of wave (lo, hi), later (lo, hi); none = no wait at all.
    bool waits;
    double firstLo, firstHi, laterLo, laterHi;
};

class SpawnWaitTest : public HazardFixture, public ::testing::WithParamInterface<WaitCase> {};

}  // namespace

// One wave of one kind and level at w = 1 (d = 1 + 1/4.5 s): the first gap follows the first
// column, the later ones the second; every start is where that kind starts.
TEST_P(SpawnWaitTest, WaitAfterAReleaseFollowsItsKindAndLevel) {
    const WaitCase& c = GetParam();
    AddTemplate("Test", c.kind);
    AddRun({WaveOf({"Test"}, 1, 6), WaveOf({"Test"}, 1, 1)});
    while (placements.size() < 6 && world.Time().Time() < 120) Run(world.Time().Time() + 1);

    // The last wave played starts over; the first six are the first round.
    ASSERT_GE(placements.size(), 6u);
    placements.resize(6);
    // The run controller starts the spawner about 2 s in; the first release is 1 s later.
    EXPECT_NEAR(placements[0].time, 3, 4 * kFrame);
    const double d = 1 + 1 / 4.5;
    const std::vector<double> gaps = Gaps();
    for (size_t i = 0; i < gaps.size(); ++i) {
        const std::string what = std::string(c.name) + " gap " + std::to_string(i);
        if (!c.waits) {
            // It brings the next one with it, but never a third: pairs, a gap apart.
            if (i % 2 == 0) {
                EXPECT_NEAR(gaps[i], kFrame, kSlack) << what;
            } else {
                ExpectGap(gaps[i], d, d, what);
            }
        } else if (i == 0) {
            ExpectGap(gaps[i], d + c.firstLo, d + c.firstHi, what);
        } else {
            ExpectGap(gaps[i], d + c.laterLo, d + c.laterHi, what);
        }
    }
    const bool superHole = c.kind.type == ObstacleName::BlackHole && c.kind.level == Level::Super;
    for (const Placement& p : placements) {
        if (superHole) {
            // Half a unit inside the penguin's side bounds (-4.1 and 4.3 when there is none).
            EXPECT_TRUE(std::abs(p.start.x + 3.6f) < 1e-5f || std::abs(p.start.x - 3.8f) < 1e-5f)
                << p.start.x;
            EXPECT_FLOAT_EQ(p.start.y, 25);
        } else {
            EXPECT_GE(p.start.x, -4.5f);
            EXPECT_LE(p.start.x, 4.6f);
            EXPECT_FLOAT_EQ(p.start.y, 13.5f);
        }
        EXPECT_FLOAT_EQ(p.start.z, 0);
    }
}

namespace {
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Table, SpawnWaitTest,
    ::testing::Values(
        WaitCase{"BlackHoleNormal", {ObstacleName::BlackHole, Level::Normal}, true, 2, 2, 2, 3},
        // Until it has fallen from 25 level with the penguin's line (-4.5 with no penguin) at
        // 5 units a second: 5.9 s in all, well within d + 10.
        WaitCase{"BlackHoleSuper",
                 {ObstacleName::BlackHole, Level::Super},
                 true,
                 5.9 - (1 + 1 / 4.5),
                 5.9 - (1 + 1 / 4.5),
                 5.9 - (1 + 1 / 4.5),
                 5.9 - (1 + 1 / 4.5)},
        WaitCase{"BlackHoleSmall", {ObstacleName::BlackHole, Level::Small}, false, 0, 0, 0, 0},
        WaitCase{"BlackHoleNone", {ObstacleName::BlackHole, Level::None}, false, 0, 0, 0, 0},
        WaitCase{"MeteoriteSuper", {ObstacleName::Meteorite, Level::Super}, true, 3, 3, 2, 4},
        WaitCase{"MeteoriteNormal", {ObstacleName::Meteorite, Level::Normal}, true, 1, 1, 0.5, 2},
        WaitCase{"MeteoriteSmall", {ObstacleName::Meteorite, Level::Small}, true, 0.5, 2, 0.1, 1},
        WaitCase{"MeteoriteNone", {ObstacleName::Meteorite, Level::None}, true, 0.5, 2, 0.1, 1},
        WaitCase{"PlanetNone", {ObstacleName::Planet, Level::None}, true, 1, 1, 0.5, 1.5},
        WaitCase{"PlanetSuper", {ObstacleName::Planet, Level::Super}, true, 1, 1, 0.5, 1.5},
        WaitCase{"IceSuper", {ObstacleName::Ice, Level::Super}, true, 0.5, 2, 0.1, 1},
        WaitCase{"NoKindNormal", {ObstacleName::None, Level::Normal}, true, 0.5, 2, 0.1, 1}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

namespace {

struct TransitionCase {
    const char* name;
    std::vector<int> totals;
    // Exactly this many in a minute, or, for a last wave that lasts for good, more than this.
    size_t released;
    bool forGood;
    int gold;
    Wave lastWave;
    bool newDirection;
};

class WaveTransitionTest : public HazardFixture,
                           public ::testing::WithParamInterface<TransitionCase> {};

}  // namespace

// Waves of planets (first of wave waits d + 1): wave 2 runs at w = 0.5, the others at w = 1.
// The second-to-last entry, the last wave played, then starts over for good, with no bonus.
TEST_P(WaveTransitionTest, WavesMoveOnWithABonusUntilTheSecondToLastEntryWhichLastsForGood) {
    const TransitionCase& c = GetParam();
    AddTemplate("Planet", {ObstacleName::Planet, Level::Normal});
    std::vector<ObstacleData> list;
    for (size_t i = 0; i < c.totals.size(); ++i)
        list.push_back(WaveOf({"Planet"}, i == 1 ? 0.5f : 1, c.totals[i]));
    AddRun(list);
    auto& background = world.CreateObject("Background").AddComponent<OffsetMovement>();
    background.offsets = {7};
    waves->offsetMovement = &background;
    Run(60);

    if (c.forGood) {
        // Planets come every 2.2 to 2.7 s at w = 1: some twenty in the minute.
        EXPECT_GT(placements.size(), c.released);
    } else {
        EXPECT_EQ(placements.size(), c.released);
    }
    EXPECT_EQ(hud->gold, c.gold);
    EXPECT_EQ(waves->m_Wave, c.lastWave);
    EXPECT_EQ(background.direction.x, c.newDirection ? 7 : 0);
    if (c.totals.size() == 3 && c.forGood) {
        // Wave 2's first release waits by the first-of-wave column, with wave 2's own d.
        ExpectGap(Gaps()[2], 0.5 + 0.5 / 4.5 + 1, 0.5 + 0.5 / 4.5 + 1, "wave 2, first gap");
    }
}

namespace {
void PrintTo(const TransitionCase& c, std::ostream* os) {
    *os << c.name;
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Table, WaveTransitionTest,
    ::testing::Values(
        TransitionCase{"ThreeEntriesPlayTwoWaves", {2, 2, 2}, 15, true, 5, Wave::wave_2, true},
        TransitionCase{"OneEntryPlaysItAlone", {3}, 15, true, 0, Wave::wave_1, false},
        TransitionCase{"AWaveOfNoneEndsAtOnce", {2, 0, 2}, 2, false, 5, Wave::wave_2, true},
        TransitionCase{
            "AFirstWaveOfNoneReleasesNothing", {0, 2}, 0, false, 0, Wave::wave_1, false}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) {
        return std::string(info.param.name);
    });

namespace {

class SpawnerTest : public HazardFixture {};

}  // namespace

// Planets at w = 1: the wait after the first is d + 1 (2.22 s). A pause that ends within the
// wait changes nothing; one that outlasts it holds the next release until d s after play resumes.
TEST_F(SpawnerTest, APauseHoldsTheNextReleaseOnlyWhenItOutlastsTheWait) {
    AddTemplate("Planet", {ObstacleName::Planet, Level::Normal});
    AddRun({WaveOf({"Planet"}, 1, 3), WaveOf({"Planet"}, 1, 1)});
    const double d = 1 + 1 / 4.5;
    Run(3.2);
    ASSERT_EQ(placements.size(), 1u);
    const double first = placements[0].time;

    Run(first + 0.5);
    game->m_Speed = 0;
    Run(first + 1.5);
    game->m_Speed = 1;
    Run(first + d + 1 + 0.2);
    ASSERT_EQ(placements.size(), 2u);
    ExpectGap(placements[1].time - first, d + 1, d + 1, "short pause");

    const double second = placements[1].time;
    Run(second + 0.5);
    game->m_Speed = 0;
    Run(second + 6);
    EXPECT_EQ(placements.size(), 2u);
    const double resumed = world.Time().Time();
    game->m_Speed = 1;
    Run(resumed + d + 0.5);
    ASSERT_EQ(placements.size(), 3u);
    // The speed is seen a frame later, then d s, then a frame, then the release.
    EXPECT_GE(placements[2].time - resumed, d + kFrame - kSlack);
    EXPECT_LE(placements[2].time - resumed, d + 4 * kFrame + kSlack);
}

// Once the run is over the spawner stops and the pool clears: nothing in play stays active, the
// queue keeps what it held, and an obstacle destroyed meanwhile is skipped.
TEST_F(SpawnerTest, DeadRunStopsTheSpawnerAndClearsThePool) {
    AddTemplate("Planet", {ObstacleName::Planet, Level::Normal});
    AddRun({WaveOf({"Planet"}, 1, 20), WaveOf({"Planet"}, 1, 1)});
    Run(9);
    ASSERT_GE(placements.size(), 3u);
    Obstacle* queued = placements[0].obstacle;
    pool->Dead(queued);
    world.Destroy(placements[1].obstacle->Object());
    game->isDead = true;
    const size_t released = placements.size();
    Run(40);

    EXPECT_EQ(placements.size(), released);
    EXPECT_TRUE(pool->m_Obstacles.empty());
    ASSERT_EQ(pool->m_Queues.size(), 1u);
    EXPECT_EQ(pool->m_Queues[0].Get(), queued);
    EXPECT_TRUE(world.FindComponents<Obstacle>().empty());
}

TEST_F(SpawnerTest, SuperBlackHoleStartsHalfAUnitInsideEitherSideBound) {
    AddWaves({WaveOf({"x"}, 1, 1)});
    auto& penguin = world.CreateObject("Penguin").AddComponent<Player>();
    world.RunFrame(kFrame);
    penguin.minX = -3;
    penguin.maxX = 2;
    std::set<float> xs;
    for (int i = 0; i < 40; ++i) {
        const platform::Vector3 at = waves->SetPosBlackHoleSuper(&penguin);
        xs.insert(at.x);
        EXPECT_EQ(at.y, 25);
        EXPECT_EQ(at.z, 0);
    }
    EXPECT_EQ(xs, (std::set<float>{-2.5f, 1.5f}));
}
