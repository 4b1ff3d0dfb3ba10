/*
 * Moves a placed object by a straight fall, one physics step per call, or by a task that closes in
 * on endPos over many frames. Both stand still while the run speed is 0, and both take their pace
 * from `smoothing`, not from the current speed.
 */
#include "hazards/multicast_delegates.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/time/game_time.h"
#include "run/game.h"

float MulticastDelegates::GetSpeed() const {
    const Game* game = Game::Instance();
    return game ? game->GetSpeed() : 0;
}

void MulticastDelegates::Fall(platform::Transform& t, platform::Vector3& velocity) const {
    // Placed while the world stood still, it has no fall speed: it waits where it is rather
    // than fly off at an endless one.
    if (GetSpeed() == 0 || smoothing == 0 || !std::isfinite(smoothing)) return;
    // A smoothing of 0.5 falls at 10 units per second, one of 2 at 2.5.
    velocity = platform::Vector3{0, -1 / smoothing, 0} * 5;
    t.SetPosition(t.Position() + velocity * static_cast<float>(platform::GameTime::FixedDeltaTime));
}

void MulticastDelegates::ChangePosition() {
    StartTask(Movement(smoothing * 200));
}

platform::Task MulticastDelegates::Movement(float time) {
    float i = 0;
    const float rate = time > 0 ? 1 / time : 1;
    while (true) {
        if (GetSpeed() != 0) {
            i += static_cast<float>(GetWorld().Time().DeltaTime()) * rate;
            platform::Transform& t = GetTransform();
            const platform::Vector3 p = t.Position();
            // `i` is a share of the distance still left, so the move lands on endPos exactly at 1.
            t.SetPosition(p + (endPos - p) * std::min(i, 1.0f));
            if (i >= 1) co_return;
        }
        co_await platform::NextFrame{};
    }
}
