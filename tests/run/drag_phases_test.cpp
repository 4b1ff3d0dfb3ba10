// A drag interrupted by whatever a run brings (a pause, a death and a revival) and the finger
// lifted while nobody listens: the next press starts from where the finger is, with no jump.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/run/run_fixture.h"

namespace {

// The table rows drive it, so its helpers are public.
class DragPhases : public RunFixture {
public:
    using RunFixture::game;
    using RunFixture::player;
    void Press(float x, float y) { PointerFrame(SDL_MOUSEBUTTONDOWN, x, y); }
    void MoveTo(float x, float y) {
        for (int i = 0; i < 10; ++i) PointerFrame(SDL_MOUSEMOTION, x, y);
    }
    void Release(float x, float y) { PointerFrame(SDL_MOUSEBUTTONUP, x, y); }
    void Seconds(double s) { InputFrames(static_cast<int>(std::lround(s * 60))); }
    float X() const { return player->GetTransform().Position().x; }
    // The revival a watched advertisement brings.
    void Revive() {
        game->viewVideoRevival = true;
        game->Continue();
        Seconds(0.6);
    }
};

struct Interruption {
    const char* name;
    // Runs with the finger down after a move to (330, 760); lifts it at some point.
    void (*during)(DragPhases&);
};

class AfterAnInterruption : public DragPhases,
                            public ::testing::WithParamInterface<Interruption> {};

const Interruption kInterruptions[] = {
    {"APlainRelease", [](DragPhases& t) { t.Release(330, 760); }},
    {"AReleaseDuringAPause",
     [](DragPhases& t) {
         t.game->Pause();
         t.Seconds(0.3);
         t.Release(330, 760);
         t.game->Resume();
     }},
    {"AFingerHeldThroughAPause",
     [](DragPhases& t) {
         t.game->Pause();
         t.Seconds(0.3);
         t.game->Resume();
         t.Seconds(0.3);
         t.Release(330, 760);
     }},
    {"AReleaseDuringTheOfferThenARevival",
     [](DragPhases& t) {
         t.player->PlayerDieEffectNSound();
         t.game->EndGame();
         t.Seconds(0.7);
         t.Release(330, 760);
         t.Revive();
     }},
};

TEST_P(AfterAnInterruption, ThePressThatFollowsStartsWithoutAJump) {
    StartCalmRun();
    RunTo(3);  // flown in
    Press(270, 760);
    MoveTo(330, 760);
    Seconds(0.3);
    EXPECT_GT(X(), 0.5f) << "the drag did not steer";
    GetParam().during(*this);
    Seconds(0.3);  // whatever was under way has settled

    const float before = X();
    Press(100, 700);  // far from where the last drag was
    Seconds(0.3);
    EXPECT_NEAR(X(), before, 0.02f) << "a press alone moved the penguin";
    MoveTo(130, 700);  // and the new drag steers from here
    Seconds(0.3);
    EXPECT_NEAR(X(), before + 30.0f / 50, 0.05f);
}

void PrintTo(const Interruption& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(Drags, AfterAnInterruption, ::testing::ValuesIn(kInterruptions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
