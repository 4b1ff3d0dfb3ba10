#include <SDL.h>
#include <gtest/gtest.h>

#include "app/user_profile.h"
#include "platform/input/input.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"
#include "run/penguin.h"
#include "run/surf.h"
#include "tests/run/run_fixture.h"

namespace {

using platform::Vector3;

class PlayerTest : public RunFixture {
protected:
    // Pixels per world unit at the default 540x960 output and half height 9.6.
    static constexpr float kPixelsPerUnit = 960 / 19.2f;
    Vector3 Position() { return player->GetTransform().Position(); }
    float BodyAngle() {
        const Penguin& p = *player->penguin;
        return p.control_body[p.gender]->localEulerAngles.z;
    }
};

TEST_F(PlayerTest, FliesInIgnoringTouchesThenFollowsTheDragsOffsetWithinTheBounds) {
    StartRun();
    // The board's half size sets the side bounds: 2.8 x 0.41 = 1.148 units.
    EXPECT_NEAR(player->minX, -5.4f + 1.148f + 0.15f, 0.002f);
    EXPECT_NEAR(player->maxX, 5.4f - 1.148f - 0.15f, 0.002f);
    EXPECT_FLOAT_EQ(player->minY, -4.5f);
    EXPECT_NEAR(player->maxY, 9.6f - 0.328f + 0.5f, 0.002f);

    RunTo(1.0);
    PointerFrame(SDL_MOUSEBUTTONDOWN, 270, 700);
    EXPECT_EQ(player->firstTouch, Vector3{});  // still flying in
    PointerFrame(SDL_MOUSEBUTTONUP, 270, 700);
    RunTo(2.4 + 1.0 / 60);
    EXPECT_TRUE(player->canMove);
    EXPECT_NEAR(Position().x, 0, 1e-4);
    EXPECT_NEAR(Position().y, -5, 1e-4);

    // A drag of 1.5 units to the right moves the penguin by the same offset, not to the finger.
    PointerFrame(SDL_MOUSEBUTTONDOWN, 100, 200);
    PointerFrame(SDL_MOUSEMOTION, 100 + 1.5f * kPixelsPerUnit, 200);
    InputFrames(3);
    EXPECT_LT(BodyAngle(), 0);  // moving right tilts clockwise
    EXPECT_LT(player->GetTransform().localEulerAngles.z, 0);
    InputFrames(90);
    EXPECT_NEAR(Position().x, 1.5f, 0.01f);
    // The fly-in ends below the steering floor, so the first drag lifts the penguin onto it.
    EXPECT_NEAR(Position().y, player->minY, 0.01f);
    EXPECT_NEAR(BodyAngle(), 0, 0.5f);  // at the target the tilt has faded

    // Past the edge: the penguin stops at maxX.
    PointerFrame(SDL_MOUSEMOTION, 100 + 9 * kPixelsPerUnit, 200);
    InputFrames(90);
    EXPECT_NEAR(Position().x, player->maxX, 0.01f);
    // Down past the floor: minY holds.
    PointerFrame(SDL_MOUSEMOTION, 100, 200 + 5 * kPixelsPerUnit);
    InputFrames(90);
    EXPECT_NEAR(Position().y, player->minY, 0.01f);

    // Releasing stores where the next drag starts and returns the tilt to rest.
    PointerFrame(SDL_MOUSEBUTTONUP, 100, 200 + 5 * kPixelsPerUnit);
    EXPECT_EQ(player->firstTouch, Vector3{});
    EXPECT_NEAR(player->lastPlayerPosition.x, Position().x, 0.01f);
    InputFrames(30);
    EXPECT_NEAR(player->GetTransform().localEulerAngles.z, 0, 0.01f);
}

TEST_F(PlayerTest, TiltFollowsTheTargetsDistance) {
    StartRun();
    struct Case {
        float deltaX, bodyZ;
    };
    for (const Case c : {Case{1.0f, -22.5f}, Case{3.0f, -22.5f}, Case{0.1f, -2.25f},
                         Case{-0.5f, 11.25f}, Case{0, 0}}) {
        player->RotateFollowX(c.deltaX);
        EXPECT_NEAR(BodyAngle(), c.bodyZ, 1e-4) << c.deltaX;
        // The board turns by the same angle about y.
        EXPECT_NEAR(player->surf->GetTransform().localEulerAngles.y, c.bodyZ, 1e-4) << c.deltaX;
    }
}

TEST_F(PlayerTest, DeathHidesThePenguinAndRevivalShieldsItForThreeSeconds) {
    StartRun();
    RunTo(3);
    player->PlayerDieEffectNSound();
    EXPECT_FALSE(player->canMove);
    EXPECT_FALSE(player->surf->Object().ActiveSelf());
    EXPECT_FALSE(player->penguin->Object().ActiveSelf());
    EXPECT_FALSE(player->surf->childParticle->Object().ActiveSelf());
    EXPECT_NE(world.FindObject("DeathBurst"), nullptr);
    RunUntil(Now() + 2.05);
    EXPECT_EQ(world.FindObject("DeathBurst"), nullptr);

    const Vector3 where = Position();
    player->PlayerRevival();
    EXPECT_TRUE(player->surf->Object().ActiveSelf());
    EXPECT_TRUE(player->penguin->Object().ActiveSelf());
    EXPECT_TRUE(player->surf->childParticle->Object().ActiveSelf());
    EXPECT_TRUE(player->m_Shield->ActiveSelf());
    EXPECT_TRUE(player->canMove);
    auto* hitbox = player->surf->Object().GetComponent<platform::PolygonCollider2D>();
    EXPECT_FALSE(hitbox->IsEnabled());
    EXPECT_EQ(Position(), where);  // it comes back where it died
    RunUntil(Now() + 3.05);
    EXPECT_TRUE(hitbox->IsEnabled());
    EXPECT_FALSE(player->m_Shield->ActiveSelf());
}

// The outfit stored in the profile, as the run draws it.
struct OutfitCase {
    int gender;
    const char* surf;
    const char* head;
    const char* scarf;
    const char* surfSprite;
    const char* headSprite;
    const char* scarfSprite;
};

class RunOutfitTest : public RunFixture, public ::testing::WithParamInterface<OutfitCase> {};

TEST_P(RunOutfitTest, DrawsTheSpriteNamedAfterEachEquippedId) {
    const OutfitCase c = GetParam();
    world.LoadSceneNow(kStartupScene);
    RunUntil(0.6);  // past the second profile check
    ProfileData& d = UserProfile::Instance()->datas;
    d.gender = c.gender;
    d.surfID = c.surf;
    d.headItemID = c.head;
    d.scarfID = c.scarf;
    StartRun();
    Penguin& penguin = *player->penguin;
    EXPECT_EQ(penguin.penguins[c.gender]->ActiveSelf(), true);
    EXPECT_EQ(penguin.penguins[1 - c.gender]->ActiveSelf(), false);
    EXPECT_EQ(player->surf->render->sprite, c.surfSprite);
    for (int v = 0; v < 2; ++v) {
        EXPECT_EQ(penguin.sprHeadItem[v]->sprite, c.headSprite);
        EXPECT_EQ(penguin.sprScarf[v]->sprite, c.scarfSprite);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outfits, RunOutfitTest,
    ::testing::Values(OutfitCase{0, "surf_default", "", "", "surf_default", "", ""},
                      OutfitCase{1, "surf_gold_3", "head_crown", "scarf_red", "surf_gold_3",
                                 "head_crown", "scarf_red"},
                      OutfitCase{0, "surf_diamond_5", "Head_Crown", "scarf_nope", "surf_diamond_5",
                                 "", ""},
                      OutfitCase{1, "surf_gold_99", "head_wizard", "scarf_star", "", "head_wizard",
                                 "scarf_star"}));

}  // namespace
