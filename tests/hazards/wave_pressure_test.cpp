// The shipped waves over a long run, measured as the player sees them: how many obstacles are on
// screen, minute by minute, and the longest stretch with none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hazards/obstacle.h"
#include "hazards/obstacles_manager.h"
#include "hazards/waves_manager.h"
#include "platform/physics/collider_2d.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/render/camera.h"
#include "run/surf.h"
#include "tests/run/run_fixture.h"

namespace {

constexpr double kDt = 1.0 / 60;
constexpr int kMinutes = 10;

// Nothing touches the penguin, so every obstacle falls its whole way and the run never ends.
void NoHits(platform::GameObject& object) {
    if (auto* collider = object.GetComponent<platform::Collider2D>()) collider->SetEnabled(false);
    for (const platform::Transform* child : object.GetTransform().Children())
        NoHits(child->Object());
}

class WavePressureTest : public RunFixture {
protected:
    // Whether any part of the obstacle's hit shape is within the camera's height.
    static bool OnScreen(const Obstacle& obstacle, float bottom, float top) {
        const auto* shape = obstacle.Object().GetComponent<platform::PolygonCollider2D>();
        const platform::Vector3 at = obstacle.GetTransform().Position();
        const float scale = obstacle.GetTransform().LossyScale().y;
        float lo = 0, hi = 0;
        if (shape) {
            for (const platform::Vector2 p : shape->points) {
                lo = std::min(lo, p.y * scale);
                hi = std::max(hi, p.y * scale);
            }
        }
        return at.y + lo < top && at.y + hi > bottom;
    }
};

}  // namespace

// Ten minutes of an untouchable run with the designers' waves: after the first wave the screen is
// never empty of obstacles for more than 4 s, and the crowd never thins below the first minute's.
TEST_F(WavePressureTest, TheShippedWavesKeepTheScreenBusyForTenMinutes) {
    StartRun(kDt);
    player->untouchable = true;
    NoHits(player->Object());
    if (player->surf) NoHits(player->surf->Object());
    const platform::Camera* camera = platform::Camera::Main(world);
    ASSERT_NE(camera, nullptr);
    const float bottom = camera->ViewportToWorldPoint({0, 0, 10}).y;
    const float top = camera->ViewportToWorldPoint({1, 1, 10}).y;

    std::vector<double> onScreen(kMinutes, 0);  // obstacle-seconds on screen, by minute
    double emptySince = -1, longestGap = 0, longestGapAt = 0;
    int lastWave = 0;
    while (Now() - runStart < kMinutes * 60.0) {
        world.RunFrame(kDt);
        const WavesManager* waves = WavesManager::Instance();
        const ObstaclesManager* pool = ObstaclesManager::Instance();
        ASSERT_TRUE(waves && pool);
        ASSERT_FALSE(game->isDead);
        int count = 0;
        for (const auto& ref : pool->m_Obstacles) {
            const Obstacle* o = ref.Get();
            if (o && o->Object().ActiveInHierarchy() && OnScreen(*o, bottom, top)) ++count;
        }
        const double t = Now() - runStart;
        onScreen[std::min(kMinutes - 1, static_cast<int>(t / 60))] += count * kDt;
        lastWave = std::max(lastWave, static_cast<int>(waves->m_Wave));
        // From the second wave on, the screen may stand empty only briefly.
        if (count > 0 || waves->m_Wave < Wave::wave_2) {
            emptySince = -1;
        } else if (emptySince < 0) {
            emptySince = t;
        } else if (t - emptySince > longestGap) {
            longestGap = t - emptySince;
            longestGapAt = emptySince;
        }
    }

    std::string figures = "on screen per minute:";
    for (double seconds : onScreen) {
        char cell[16];
        std::snprintf(cell, sizeof cell, " %.2f", seconds / 60);
        figures += cell;
    }
    char tail[96];
    std::snprintf(tail, sizeof tail, "; longest empty %.2f s at %.0f s; last wave %d", longestGap,
                  longestGapAt, lastWave);
    figures += tail;
    std::printf("%s\n", figures.c_str());
    SCOPED_TRACE(figures);

    EXPECT_LE(longestGap, 4.0);
    // Still releasing at the end, in the last wave played.
    EXPECT_GT(onScreen.back(), 0);
    // The crowd of the first, slow minute holds to the end, give or take the luck of the draw.
    for (int minute = 1; minute < kMinutes; ++minute) {
        SCOPED_TRACE("minute " + std::to_string(minute + 1));
        EXPECT_GE(onScreen[minute], 0.9 * onScreen[0]);
    }
}
