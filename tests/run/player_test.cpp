#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/user_profile.h"
#include "platform/input/input.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"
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
    EXPECT_FLOAT_EQ(player->minY, -4.5f);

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

// The play area's half width at a window size: the portrait column (9.6 x 9 / 16), or the whole
// view of a window narrower than that.
struct WindowCase {
    int width, height;
    float halfWidth;
};

class PlayAreaTest : public PlayerTest {
protected:
    void Resize(int width, int height) {
        platform::Camera::Main(world)->SetOutputSize(width, height);
        input->SetOutputSize(width, height);
        InputFrames(1);
    }
    // A drag across the whole window in `direction`, held until the penguin has settled.
    void PushTo(platform::Vector2 direction) {
        const platform::Camera& camera = *platform::Camera::Main(world);
        const float w = static_cast<float>(camera.OutputWidth() - 2);
        const float h = static_cast<float>(camera.OutputHeight() - 2);
        const float x = 1 + w / 2, y = 1 + h / 2;
        PointerFrame(SDL_MOUSEBUTTONDOWN, x - direction.x * w / 2, y + direction.y * h / 2);
        PointerFrame(SDL_MOUSEMOTION, x + direction.x * w / 2, y - direction.y * h / 2);
        InputFrames(90);
        PointerFrame(SDL_MOUSEBUTTONUP, x + direction.x * w / 2, y - direction.y * h / 2);
    }
    // The box around everything drawn of the penguin now, shield included, in world units.
    struct Box {
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    };
    Box Drawn() {
        Box box;
        const auto visit = [&](const auto& self, const platform::Transform& t) -> void {
            const auto* r = t.Object().GetComponent<platform::SpriteRenderer>();
            if (r && t.Object().ActiveInHierarchy() && r->size) {
                const auto b = r->GetBounds(nullptr);
                box.left = std::min(box.left, b.center.x - b.extents.x);
                box.right = std::max(box.right, b.center.x + b.extents.x);
                box.bottom = std::min(box.bottom, b.center.y - b.extents.y);
                box.top = std::max(box.top, b.center.y + b.extents.y);
            }
            for (const platform::Transform* child : t.Children()) self(self, *child);
        };
        visit(visit, player->GetTransform());
        return box;
    }
    // The world y of the lowest edge of the HUD's counters and button, as laid out now.
    float HudBottom() {
        float lowest = 0;
        for (const platform::Transform* child : hud->GetTransform().Children()) {
            const platform::UIRect r =
                child->Object().GetComponent<platform::RectTransform>()->ScreenRect();
            lowest = std::max(lowest, r.y + r.height);
        }
        return platform::Camera::Main(world)->ScreenToWorldPoint({0, lowest, 0}).y;
    }
    void ExpectInside(const WindowCase& c) {
        const Box box = Drawn();
        EXPECT_GE(box.left, -c.halfWidth - 1e-3f);
        EXPECT_LE(box.right, c.halfWidth + 1e-3f);
        EXPECT_LE(box.top, HudBottom() + 1e-3f);
        EXPECT_GE(box.bottom, -9.6f);
    }
};

TEST_F(PlayAreaTest, ThePenguinAndItsShieldStayWholeInTheColumnBelowTheHudAtEverySize) {
    StartCalmRun();
    RunTo(2.5);
    player->m_Shield->SetActive(true);  // the bubble of a revival reaches furthest
    // One run through a window resized again and again, as a player may do at any time; the
    // tall phone's view is narrower than the column.
    for (const WindowCase c : {WindowCase{540, 960, 5.4f}, WindowCase{1280, 720, 5.4f},
                               WindowCase{1080, 1920, 5.4f}, WindowCase{1920, 1080, 5.4f},
                               WindowCase{1080, 2400, 4.32f}, WindowCase{540, 960, 5.4f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Resize(c.width, c.height);
        ExpectInside(c);  // the resize alone brings it back where the last window let it go
        PushTo({1, 0});
        ExpectInside(c);
        EXPECT_NEAR(Drawn().right, c.halfWidth, 0.02f);  // it gets all the way to the edge
        PushTo({-1, 0});
        ExpectInside(c);
        EXPECT_NEAR(Drawn().left, -c.halfWidth, 0.02f);
        PushTo({0, 1});
        ExpectInside(c);
        EXPECT_NEAR(Drawn().top, HudBottom(), 0.02f);
        PushTo({0, -1});
        ExpectInside(c);
        EXPECT_NEAR(Position().y, -4.5f, 0.01f);  // the floor stays where it always was
    }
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
    // Any stored value but 0 rides the second penguin.
    const int shown = c.gender == 0 ? 0 : 1;
    EXPECT_EQ(penguin.penguins[shown]->ActiveSelf(), true);
    EXPECT_EQ(penguin.penguins[1 - shown]->ActiveSelf(), false);
    EXPECT_EQ(player->surf->render->sprite, c.surfSprite);
    for (int v = 0; v < 2; ++v) {
        EXPECT_EQ(penguin.sprHeadItem[v]->sprite, c.headSprite);
        EXPECT_EQ(penguin.sprScarf[v]->sprite, c.scarfSprite);
    }
}

void PrintTo(const OutfitCase& c, std::ostream* os) {
    *os << "gender " << c.gender << ", " << c.surf << ", head '" << c.head << "', scarf '"
        << c.scarf << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Outfits, RunOutfitTest,
    ::testing::Values(
        OutfitCase{0, "surf_default", "", "", "surf_default", "", ""},
        OutfitCase{1, "surf_gold_3", "head_crown", "scarf_red", "surf_gold_3", "head_crown",
                   "scarf_red"},
        OutfitCase{0, "surf_diamond_5", "Head_Crown", "scarf_nope", "surf_diamond_5", "", ""},
        OutfitCase{1, "surf_gold_99", "head_wizard", "scarf_star", "", "head_wizard", "scarf_star"},
        OutfitCase{7, "surf_gold_1", "", "", "surf_gold_1", "", ""}),
    [](const auto& info) {
        return "Gender" + std::to_string(info.param.gender) + "_" + info.param.surf;
    });

}  // namespace
