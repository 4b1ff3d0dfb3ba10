#include "hazards/multicast_delegates.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "run/game.h"

void MulticastDelegates::ChangePosition() {
    StartTask(Movement(smoothing * 200));
}

platform::Task MulticastDelegates::Movement(float time) {
    float i = 0;
    const float rate = time > 0 ? 1 / time : 1;
    while (true) {
        const Game* game = Game::Instance();
        if (game && game->GetSpeed() != 0) {
            i += static_cast<float>(GetWorld().Time().DeltaTime()) * rate;
            platform::Transform& t = GetTransform();
            const platform::Vector3 p = t.Position();
            t.SetPosition(p + (endPos - p) * std::min(i, 1.0f));
            if (i >= 1) co_return;
        }
        co_await platform::NextFrame{};
    }
}
