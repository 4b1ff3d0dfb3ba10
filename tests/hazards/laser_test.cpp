#include "hazards/laser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "hazards/laser_system.h"
#include "hazards/tags.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/tween/tween_manager.h"
#include "run/player.h"
#include "tests/hazards/offscreen_frame.h"
#include "tests/hazards/pickup_fixture.h"

namespace {

constexpr double kDt = 0.01;

class LaserTest : public PickupFixture {
protected:
    void SetUp() override {
        BuildRun(1);
        penguin = &TriggerArea(Tags::player, {0, -5, 0}, {0.6f, 0.6f});
        body = penguin->GetComponent<platform::BoxCollider2D>();
        player = &penguin->AddComponent<Player>();
        BuildLaserSystem(world);
        system = LaserSystem::Instance();
        ASSERT_NE(system, nullptr);
        laser = system->laser;
        ASSERT_NE(laser, nullptr);
        FirstFrame(kDt);
        // No fly-in: the penguin stands where a test puts it.
        world.Tweens().Kill(*penguin);
        penguin->GetTransform().localPosition = {0, -5, 0};
    }

    bool Active() const { return laser->Object().ActiveInHierarchy(); }
    float Alpha() const { return laser->laserSpriteRenderer->color.a; }
    bool Deadly() const { return laser->boxCollider->IsEnabled(); }
    // Makes the scheduler due and runs the frame of the emission; returns its time.
    double Emit() {
        system->countTime = system->interval + 1;
        world.RunFrame(kDt);
        EXPECT_TRUE(Active());
        return Now();
    }
    // Frames until `done` holds (at most `seconds`); the time of that frame, or none.
    template <class Done>
    std::optional<double> RunUntilTrue(Done done, double seconds) {
        const double end = Now() + seconds;
        while (Now() < end) {
            world.RunFrame(kDt);
            if (done()) return Now();
        }
        return std::nullopt;
    }

    platform::GameObject* penguin = nullptr;
    platform::BoxCollider2D* body = nullptr;
    Player* player = nullptr;
    LaserSystem* system = nullptr;
    Laser* laser = nullptr;
};

TEST_F(LaserTest, AsleepUntilTheFirstLaserAfterFifteenSecondsOfCounting) {
    EXPECT_FALSE(Active());
    EXPECT_EQ(laser->Object().GetTransform().localScale, (platform::Vector3{0, 0, 0}));
    const std::optional<double> first = RunUntilTrue([&] { return Active(); }, 20);
    ASSERT_TRUE(first);
    // The count includes the first frame, so it passes 15 during the frame at 14.99.
    EXPECT_NEAR(*first, 15, 2 * kDt);
    EXPECT_EQ(system->countTime, 0);
    EXPECT_EQ(Alpha(), 0);  // the creation hook ran before the aim: a transparent beam
}

// A run that is paused or over holds the laser back, but the time still counts.
class LaserHoldTest : public LaserTest, public ::testing::WithParamInterface<bool> {
protected:
    void Hold(bool on) {
        if (GetParam()) {
            on ? game->Pause() : game->Resume();
        } else {
            game->isEndGame = on;
        }
    }
};

TEST_P(LaserHoldTest, ADueLaserComesAtTheFirstFrameAfterTheHold) {
    RunUntil(10, kDt);
    Hold(true);
    RunUntil(18, kDt);
    EXPECT_FALSE(Active());
    EXPECT_GT(system->countTime, 17.9f);
    Hold(false);
    world.RunFrame(kDt);
    EXPECT_TRUE(Active());
    EXPECT_EQ(system->countTime, 0);
}

INSTANTIATE_TEST_SUITE_P(PausedOrOver, LaserHoldTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Paused" : "Over"; });

struct IntervalCase {
    const char* name;
    bool testMode;
    float waveSpeed;
    float low;
    float high;
};

void PrintTo(const IntervalCase& c, std::ostream* os) {
    *os << c.name;
}

class LaserIntervalTest : public LaserTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(LaserIntervalTest, NextIntervalSpansItsWholeRange) {
    const IntervalCase& c = GetParam();
    system->isTestMode = c.testMode;
    waves->m_DefaultSpeed = c.waveSpeed;
    float low = 1e9f;
    float high = -1e9f;
    for (int i = 0; i < 300; ++i) {
        system->countTime = system->interval + 1;
        world.RunFrame(kDt);
        low = std::min(low, system->interval);
        high = std::max(high, system->interval);
    }
    EXPECT_GE(low, c.low);
    EXPECT_LE(high, c.high);
    const float tenth = (c.high - c.low) / 10;
    EXPECT_LT(low, c.low + tenth);
    EXPECT_GT(high, c.high - tenth);
}

INSTANTIATE_TEST_SUITE_P(Cases, LaserIntervalTest,
                         ::testing::Values(IntervalCase{"WaveOne", false, 1, 2, 17},
                                           IntervalCase{"WaveHalf", false, 0.5f, 1, 9.5f},
                                           IntervalCase{"TestMode", true, 1, 5, 6}),
                         [](const auto& info) { return info.param.name; });

TEST_F(LaserTest, AnAttemptWhileTheLaserIsActiveOnlyRestartsTheCount) {
    Emit();
    RunFor(0.3, kDt);
    const platform::Tween* charge = laser->tweener.Get();
    const platform::Vector3 at = laser->GetTransform().Position();
    const platform::Vector3 turn = laser->GetTransform().localEulerAngles;
    system->countTime = system->interval + 1;
    world.RunFrame(kDt);
    EXPECT_EQ(system->countTime, 0);
    EXPECT_EQ(laser->tweener.Get(), charge);
    EXPECT_EQ(laser->GetTransform().Position(), at);
    EXPECT_EQ(laser->GetTransform().localEulerAngles, turn);
}

TEST_F(LaserTest, AimsThroughThePenguinOrFromTheTopAtIt) {
    int through = 0;
    int fromTop = 0;
    for (int i = 0; i < 40; ++i) {
        const platform::Vector3 target{-4 + 0.2f * static_cast<float>(i), -4 + 0.3f * (i % 10), 0};
        penguin->GetTransform().localPosition = target;
        Emit();
        const platform::Transform& t = laser->GetTransform();
        const platform::Vector3 at = t.Position();
        const float turn = t.localEulerAngles.z;
        if (at == target) {
            ++through;
            EXPECT_EQ(turn, 0);
        } else {
            ++fromTop;
            EXPECT_FLOAT_EQ(at.y, 9.91f);
            EXPECT_GE(at.x, -3.6f);
            EXPECT_LE(at.x, 3.6f);
            // The local y axis points at the penguin.
            const float rad = turn * std::numbers::pi_v<float> / 180;
            const platform::Vector2 up{-std::sin(rad), std::cos(rad)};
            const platform::Vector2 to = target.XY() - at.XY();
            EXPECT_NEAR((up.x * to.x + up.y * to.y) / to.Length(), 1, 1e-5);
        }
        const platform::Transform& shot = laser->effect->GetTransform();
        EXPECT_EQ(shot.Position(), at);
        EXPECT_EQ(shot.localEulerAngles.z, turn);
        // The penguin steering away later does not turn the laser.
        penguin->GetTransform().localPosition = {3, 2, 0};
        RunFor(0.3, kDt);
        EXPECT_EQ(t.Position(), at);
        EXPECT_EQ(t.localEulerAngles.z, turn);
        laser->Sleep();
    }
    EXPECT_GT(through, 5);
    EXPECT_GT(fromTop, 5);
}

// The charge, the shot and the sleep, on time; a pause once the charge is over changes nothing.
class LaserShotTest : public LaserTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LaserShotTest, DeadlyExactlyFromPointTwoToPointFourThreeAfterTheCharge) {
    body->SetEnabled(false);  // only the timing counts here
    const double chargeEnd = Emit() + laser->timeScale;
    RunUntil(chargeEnd - 1.5 * kDt, kDt);
    EXPECT_LT(Alpha(), 0.3f);
    EXPECT_GT(Alpha(), 0.2f);
    world.RunFrame(kDt);
    EXPECT_FLOAT_EQ(Alpha(), 0.3f);
    EXPECT_EQ(laser->GetTransform().localScale, laser->scaleTo);
    EXPECT_TRUE(laser->centerSpriteLaser->Object().ActiveSelf());
    if (GetParam()) game->Pause();

    const std::optional<double> fired =
        RunUntilTrue([&] { return !laser->centerSpriteLaser->Object().ActiveSelf(); }, 1);
    ASSERT_TRUE(fired);
    EXPECT_NEAR(*fired, chargeEnd + 0.1, 1e-6);
    EXPECT_TRUE(laser->effect->IsPlaying());
    EXPECT_FALSE(Deadly());

    const std::optional<double> on = RunUntilTrue([&] { return Deadly(); }, 1);
    ASSERT_TRUE(on);
    EXPECT_NEAR(*on, chargeEnd + 0.2, 1e-6);
    EXPECT_EQ(Alpha(), 0);  // the shot effect shows the beam now
    const std::optional<double> off = RunUntilTrue([&] { return !Deadly(); }, 1);
    ASSERT_TRUE(off);
    EXPECT_NEAR(*off, chargeEnd + 0.43, 1e-6);

    const std::optional<double> asleep = RunUntilTrue([&] { return !Active(); }, 3);
    ASSERT_TRUE(asleep);
    EXPECT_NEAR(*asleep, chargeEnd + 1.93, 1e-6);
    EXPECT_EQ(laser->GetTransform().localScale, (platform::Vector3{0, 0, 0}));
    EXPECT_EQ(Alpha(), 0);
    EXPECT_FALSE(Deadly());
}

INSTANTIATE_TEST_SUITE_P(RunPausedAfterTheCharge, LaserShotTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Paused" : "Playing"; });

TEST_F(LaserTest, ThePenguinDiesOnceWhenTheColliderIsOnAndNotUnderTheWarningBeam) {
    const double chargeEnd = Emit() + laser->timeScale;
    // Both aims cross the penguin where it stood; under the warning beam nothing happens.
    RunUntil(chargeEnd + 0.2 - 1.5 * kDt, kDt);
    EXPECT_FALSE(game->IsOver());
    const std::optional<double> hit = RunUntilTrue([&] { return game->IsOver(); }, 0.3);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(*hit, chargeEnd + 0.2 + kDt, 1.5 * kDt);  // at the next physics step
    EXPECT_FALSE(player->canMove);

    // The laser vanishes 0.4 s after the hit, well before the end of its shot.
    const std::optional<double> asleep = RunUntilTrue([&] { return !Active(); }, 1);
    ASSERT_TRUE(asleep);
    EXPECT_NEAR(*asleep, *hit + 0.4, 1.5 * kDt);
    // One hit: a second end of the run would have found the continue offer used and ended it.
    RunFor(1, kDt);
    EXPECT_FALSE(game->isDead);
}

TEST_F(LaserTest, APauseDuringTheChargeFreezesTheFadeAndResumingPlaysItOn) {
    body->SetEnabled(false);
    const double emitted = Emit();
    RunUntil(emitted + 0.5, kDt);
    game->Pause();
    RunFor(2 * kDt, kDt);
    const float frozen = Alpha();
    EXPECT_GT(frozen, 0.05f);
    EXPECT_LT(frozen, 0.25f);
    RunFor(3, kDt);
    EXPECT_EQ(Alpha(), frozen);
    EXPECT_TRUE(laser->isPaused);
    EXPECT_TRUE(Active());
    EXPECT_FALSE(Deadly());
    // Only the fade waits: the laser has grown to its full size.
    EXPECT_EQ(laser->GetTransform().localScale, laser->scaleTo);

    game->Resume();
    const double resumed = Now();
    world.RunFrame(kDt);
    EXPECT_FALSE(laser->isPaused);
    EXPECT_GT(Alpha(), frozen);
    EXPECT_LT(Alpha(), frozen + 0.01f);
    const std::optional<double> on = RunUntilTrue([&] { return Deadly(); }, 2);
    ASSERT_TRUE(on);
    // The rest of the charge (less the 0.51 s played), then 0.2 s.
    EXPECT_NEAR(*on - resumed, laser->timeScale - 0.51 + 0.2, 2 * kDt);
    EXPECT_TRUE(RunUntilTrue([&] { return !Active(); }, 2));
}

TEST_F(LaserTest, AChargeThatEndsDuringAPauseFiresOnResumeAndTheLaserSleeps) {
    body->SetEnabled(false);
    const double emitted = Emit();
    RunUntil(emitted + laser->timeScale - kDt, kDt);
    game->Pause();
    world.RunFrame(kDt);  // the fade completes while the run is paused
    EXPECT_EQ(laser->tweener.Get(), nullptr);
    EXPECT_FLOAT_EQ(Alpha(), 0.3f);
    RunFor(3, kDt);
    EXPECT_TRUE(Active());
    EXPECT_FALSE(Deadly());
    EXPECT_TRUE(laser->centerSpriteLaser->Object().ActiveSelf());

    game->Resume();
    const double resumed = Now();
    const std::optional<double> on = RunUntilTrue([&] { return Deadly(); }, 1);
    ASSERT_TRUE(on);
    EXPECT_NEAR(*on - resumed, 0.2, 1.5 * kDt);
    const std::optional<double> asleep = RunUntilTrue([&] { return !Active(); }, 3);
    ASSERT_TRUE(asleep);
    EXPECT_NEAR(*asleep - resumed, 1.93, 1.5 * kDt);
    // Later lasers are not blocked.
    Emit();
}

// The laser as the player sees it, drawn offscreen: the sparks of the shot are left out, so that
// only the warning and the beam light the frame.
class LaserDrawing : public LaserTest {
protected:
    void SetUp() override {
        LaserTest::SetUp();
        laser->effect = nullptr;
        body->SetEnabled(false);
    }
    // Emits, then turns the laser to `angle` degrees through the middle of the screen.
    double EmitAt(float angle) {
        const double at = Emit();
        platform::Transform& t = laser->GetTransform();
        t.SetPosition({0, 0, 0});
        t.localEulerAngles = {0, 0, angle};
        return at;
    }
    // Light drawn at `along` units along the laser and `across` units beside it: the mean of
    // the three colours.
    int Level(float along, float across) const {
        const float rad =
            laser->GetTransform().localEulerAngles.z * std::numbers::pi_v<float> / 180;
        const platform::Vector2 up{-std::sin(rad), std::cos(rad)};
        const platform::Vector2 side{std::cos(rad), std::sin(rad)};
        const SDL_Color c = frame.At(up * along + side * across);
        return (c.r + c.g + c.b) / 3;
    }
    // Levels across the laser, a pixel apart, from `reach` units on one side to the other.
    std::vector<int> Profile(float along, float reach) const {
        std::vector<int> levels;
        const float pixel = 1 / frame.PixelsPerUnit();
        for (float s = -reach; s <= reach; s += pixel) levels.push_back(Level(along, s));
        return levels;
    }
    // Pixels across the laser lit clearly above the empty sky.
    int LitWidth(float along) const {
        const std::vector<int> levels = Profile(along, 1.5f);
        return static_cast<int>(
            std::count_if(levels.begin(), levels.end(), [&](int l) { return l > sky + 30; }));
    }

    OffscreenFrame frame{world};
    int sky = 0;
};

class LaserBeamEdgeTest : public LaserDrawing, public ::testing::WithParamInterface<float> {};

// A stair-stepped edge shows as jumps across the beam and as light that comes and goes along a
// line beside it; a smooth one ramps down through many levels and stays even along its length.
TEST_P(LaserBeamEdgeTest, TheBeamFadesSmoothlyIntoTheSkyAtEveryAngle) {
    frame.Draw();
    sky = Level(0, 0);
    EmitAt(GetParam());
    ASSERT_TRUE(RunUntilTrue([&] { return Deadly(); }, 2));
    frame.Draw();

    const std::vector<int> across = Profile(1.5f, 0.8f);
    const int peak = *std::max_element(across.begin(), across.end());
    EXPECT_GE(peak, 230) << "the core is white-hot";
    EXPECT_LE(across.front(), sky + 6);
    EXPECT_LE(across.back(), sky + 6);
    std::set<int> between;
    for (size_t i = 1; i < across.size(); ++i) {
        EXPECT_LE(std::abs(across[i] - across[i - 1]), 64) << "a hard step " << i << " px in";
        if (across[i] > sky + 10 && across[i] < peak - 10) between.insert(across[i]);
    }
    EXPECT_GE(between.size(), 8u) << "too few levels between the core and the sky";

    // Along a line in the soft edge, at sub-pixel steps over eight units of beam.
    for (const float side : {-0.4f, 0.4f}) {
        SCOPED_TRACE(side);
        int low = 255, high = 0;
        for (float a = -4; a <= 4; a += 0.053f) {
            low = std::min(low, Level(a, side));
            high = std::max(high, Level(a, side));
        }
        EXPECT_GT(low, sky + 10) << "the line lies in the glow";
        EXPECT_LE(high - low, 20) << "the edge steps";
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, LaserBeamEdgeTest,
                         ::testing::Values(0.0f, 17.0f, 45.0f, -63.0f, 90.0f, 128.0f),
                         [](const auto& info) {
                             return "Deg" + std::to_string(static_cast<int>(std::abs(info.param))) +
                                    (info.param < 0 ? "Left" : "");
                         });

// Read at a glance: much wider and brighter just before the shot than early in the charge, and
// throbbing.
TEST_F(LaserDrawing, TheWarningBrightensWidensAndPulsesTowardTheShot) {
    frame.Draw();
    sky = Level(0, 0);
    const double chargeEnd = EmitAt(30) + laser->timeScale;
    RunFor(0.25, kDt);
    frame.Draw();
    const int earlyWidth = LitWidth(2);
    EXPECT_GT(earlyWidth, 0) << "the warning shows from the start";

    std::vector<int> cores;
    RunUntil(chargeEnd - 0.4, kDt);
    while (Now() < chargeEnd - 1.5 * kDt) {
        world.RunFrame(kDt);
        frame.Draw();
        const std::vector<int> core = Profile(2, 0.06f);
        cores.push_back(*std::max_element(core.begin(), core.end()));
    }
    EXPECT_GE(*std::max_element(cores.begin(), cores.end()), 220) << "bright";
    EXPECT_GE(*std::max_element(cores.begin(), cores.end()) -
                  *std::min_element(cores.begin(), cores.end()),
              40)
        << "pulsing";
    const int lateWidth = LitWidth(2);
    EXPECT_GE(lateWidth, 20) << "wide enough to see at a glance";
    EXPECT_GE(lateWidth, 2 * earlyWidth) << "growing toward the shot";
}

}  // namespace
