/*
 * Turns an obstacle about its z axis each frame, either by adding to the current angle or by
 * computing the angle from elapsed time.
 */
#include "hazards/obstacle_spin.h"

#include <cmath>
#include <numbers>

#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "run/game.h"

void ObstacleSpin::OnEnable() {
    // Every fall starts upright; one falls turning left, the next right.
    m_Time = 0;
    m_Direction = -m_Direction;
    GetTransform().localEulerAngles.z = 0;
}

void ObstacleSpin::OnUpdate() {
    const Game* game = Game::Instance();
    // Returning before m_Time advances lets a rocking obstacle resume mid-swing without a jump.
    if (!game || game->GetSpeed() == 0) return;
    const float dt = static_cast<float>(GetWorld().Time().DeltaTime());
    m_Time += dt;
    platform::Vector3& angles = GetTransform().localEulerAngles;
    if (style == Style::Tumble) {
        angles.z = std::fmod(angles.z + m_Direction * degrees * dt, 360.0f);
    } else if (period > 0) {
        angles.z =
            m_Direction * degrees * std::sin(2 * std::numbers::pi_v<float> * m_Time / period);
    }
}
