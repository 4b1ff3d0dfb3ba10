/*
 * Runs tweens on a hand-stepped world and checks the values they write. Most tests animate one
 * float through a getter and a setter, then compare it after a counted number of frames. A tween
 * does not move in the first frame run after it is made, so the counts include that one extra
 * frame. Easing curves are checked directly, without a world.
 */
#include <gtest/gtest.h>

#include "platform/scene/world.h"
#include "platform/tween/tween_manager.h"

using namespace platform;

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enum by number, so it covers just the curves that lie between these two; one
    // placed outside them needs the bounds moved.
    for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 0), 0, 1e-5) << e;
        EXPECT_NEAR(Evaluate(static_cast<Ease>(e), 1), 1, 1e-5) << e;
    }
    // Half way, the out curve gives 1 - 0.5 * 0.5 = 0.75 and the in curve 0.5 * 0.5 = 0.25, which
    // would expose the two being swapped.
    EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
    EXPECT_NEAR(Evaluate(Ease::InQuad, 0.5f), 0.25f, 1e-6);
}

struct TweenWorld : ::testing::Test {
    World world;
    TweenManager& tweens = world.Tweens();
    float value = 0;
    // Reads and writes the fixture's value, so one tween starts from wherever the last left it.
    Tween& Fade(float to, TweenDef def) {
        return tweens.To([this] { return value; }, [this](float v) { value = v; }, to, def);
    }
};

TEST_F(TweenWorld, ReachesItsEndOnTimeAndCompletesOnce) {
    int completed = 0;
    TweenDef def;
    def.duration = 1;
    def.ease = Ease::Linear;
    Fade(1, def).OnComplete([&] { ++completed; });
    world.RunFrame(0.1);  // made in this frame: first moves in the next
    EXPECT_EQ(value, 0);
    for (int i = 0; i < 5; ++i) world.RunFrame(0.1);
    EXPECT_NEAR(value, 0.5f, 1e-5);
    for (int i = 0; i < 10; ++i) world.RunFrame(0.1);
    // Compared exactly: the last step must land on the end value, not merely near it. The spare
    // frames would also show a second completion.
    EXPECT_EQ(value, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.Count(), 0u);

    // A designer's 1.2 is 1.2000000477 as a float; it still ends in its 72nd frame at 60 fps.
    def.duration = 1.2f;
    Fade(0, def).OnComplete([&] { ++completed; });
    world.RunFrame(1.0 / 60);
    for (int i = 0; i < 72; ++i) world.RunFrame(1.0 / 60);
    EXPECT_EQ(completed, 2);
}

TEST_F(TweenWorld, LoopsRestartOrAddUp) {
    TweenDef def;
    def.duration = 0.5;
    def.ease = Ease::Linear;
    // Counts the repeats after the first round: three rounds of +1 take 1.5 seconds and end at 3.
    def.loops = 2;
    def.loopType = LoopType::Incremental;
    Fade(1, def);
    for (int i = 0; i < 20; ++i) world.RunFrame(0.1);
    EXPECT_NEAR(value, 3, 1e-5);
}

TEST_F(TweenWorld, KillPauseAndADestroyedTargetNeverRunAgain) {
    TweenDef def;
    def.duration = 1;
    def.ease = Ease::Linear;
    // Does not keep the tween alive; it turns empty once the tween is gone.
    Ref<Tween> tween(&Fade(1, def));
    world.RunFrame(0.1);
    tween->Pause();
    // Unpaused, these frames would have brought the value to about 0.3.
    for (int i = 0; i < 3; ++i) world.RunFrame(0.1);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(tween->IsActive());
    EXPECT_FALSE(tween->IsPlaying());
    // With true the tween first jumps to its end value, even from a pause.
    tween->Kill(true);
    EXPECT_EQ(value, 1);
    world.RunFrame(0.1);
    EXPECT_FALSE(tween);  // gone once killed

    // A finished tween is reused for the next one; the old Ref never sees the new tween, and
    // the new one starts fresh.
    Tween& next = Fade(3, def);
    EXPECT_FALSE(tween);
    EXPECT_TRUE(next.IsPlaying());
    // One frame without movement and ten of 0.1 seconds fill the duration of 1.
    for (int i = 0; i < 11; ++i) world.RunFrame(0.1);
    EXPECT_EQ(value, 3);

    // The target goes; its tween is killed and never touches the value again.
    GameObject& o = world.CreateObject("o");
    def.target = &o;
    value = 0;
    Fade(5, def);
    world.RunFrame(0.1);
    world.Destroy(o);
    world.RunFrame(0.1);
    // Read after the frame that removes the object, so a last move within that frame is allowed
    // for.
    const float before = value;
    world.RunFrame(0.1);
    world.RunFrame(0.1);
    EXPECT_EQ(value, before);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenWorld, EveryKindReachesItsEndValue) {
    TweenDef def;
    def.duration = 0.5;
    GameObject& o = world.CreateObject("panel");
    Transform& t = o.GetTransform();
    t.localScale = {0, 0, 0};
    int gold = 120;
    std::vector<int> shown;
    Color tint{1, 1, 1, 1};
    Vector2 offset{0.25f, 0};
    tweens.Scale(t, {1, 1, 1}, def);
    tweens.LocalMove(t, {3, -2, 0}, def);
    tweens.Rotate(t, {0, 0, 90}, def);
    tweens.To([&] { return gold; },
              [&](int v) {
                  gold = v;
                  shown.push_back(v);
              },
              0, def);
    tweens.To([&] { return tint; }, [&](Color c) { tint = c; }, Color{0, 0.5f, 1, 0}, def);
    tweens.To([&] { return offset; }, [&](Vector2 v) { offset = v; }, Vector2{0.25f, 1}, def);
    for (int i = 0; i < 10; ++i) world.RunFrame(0.1);
    EXPECT_EQ(t.localScale, (Vector3{1, 1, 1}));
    EXPECT_EQ(t.localPosition, (Vector3{3, -2, 0}));
    EXPECT_EQ(t.localEulerAngles.z, 90);
    EXPECT_EQ(gold, 0);
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));  // counts down, never overshoots
    EXPECT_EQ(tint, (Color{0, 0.5f, 1, 0}));
    EXPECT_EQ(offset, (Vector2{0.25f, 1}));
}

TEST_F(TweenWorld, CompletingAKilledLoopJumpsToTheLastRound) {
    TweenDef def;
    def.duration = 1;
    def.ease = Ease::Linear;
    def.loops = 3;
    def.loopType = LoopType::Incremental;
    Tween& t = Fade(2, def);
    world.RunFrame(0.1);
    world.RunFrame(0.1);
    t.Kill(true);
    // Three repeats make four rounds of +2, so the value jumps from about 0.2 to 8 and not to the
    // end of the first round.
    EXPECT_NEAR(value, 8, 1e-5);
}
