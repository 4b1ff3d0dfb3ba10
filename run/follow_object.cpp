/*
 * Places the object after each frame at the player's height plus the offset. The type decides
 * whether x is the offset's own or a new random draw on each call.
 */
#include "run/follow_object.h"

#include <algorithm>

#include "platform/scene/world.h"
#include "run/game.h"
#include "run/player.h"

void FollowObject::OnLateUpdate() {
    Player* player = target.Get();
    // This call only picks up the player and leaves the object in place; following starts with a
    // later call.
    if (!player) {
        if (const Game* game = Game::Instance()) target = game->m_Player;
        return;
    }
    const platform::Vector3 desired =
        platform::Vector3{0, player->GetTransform().Position().y, 0} + offset;
    platform::Transform& t = GetTransform();
    const float minX = player->minX;
    const float maxX = player->maxX;
    switch (type) {
        case EType::follow_fish:
            t.SetPosition(desired);
            break;
        case EType::obstacle_manager: {
            const float r = GetWorld().GetRandom().Range(minX, maxX);
            // With bounds -2 and 2, offset.x 1 and r 1.5, the sum 2.5 is held at 2.
            t.SetPosition({std::clamp(desired.x + r, minX, maxX), desired.y, 0});
            break;
        }
        case EType::food_manager: {
            const float r = GetWorld().GetRandom().Range(minX + 1, maxX - 1);
            t.SetPosition({std::clamp(desired.x + r, minX, maxX), desired.y, 0});
            break;
        }
    }
}
