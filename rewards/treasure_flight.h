#pragma once

#include <functional>
#include <optional>

#include "platform/scene/vector3.h"
#include "platform/tween/ease.h"

namespace platform {
class GameObject;
}

/// How the rewards of a chest move: the settings the treasure and the lucky chest share.
struct RewardFlightDef {
    float durationMove = 0.5f;
    float durationScale = 0.5f;
    platform::Ease easeStyleScale = platform::Ease::Linear;
    platform::Ease easeStyleRotate = platform::Ease::Linear;
    platform::Ease easeStyleMove = platform::Ease::Linear;
    /// The landing sound as the reward starts growing (the treasure), else as it has grown
    /// (the lucky chest).
    bool giftStopAtStart = true;
};

/// The anchored position that puts `object`'s pivot over `target`'s pivot on the screen;
/// none when either is not laid out on a canvas (or its parent is scaled to nothing).
std::optional<platform::Vector2> AnchoredPositionOver(const platform::GameObject& object,
                                                      const platform::GameObject& target);
/// Moves `object` under `parent` where it stays on the screen.
void MoveUnderKeepingPlace(platform::GameObject& object, platform::GameObject& parent);
/// The flight of a reward: out of its chest to `endPos` growing to full size (`delta` 1), or
/// to `endPos` shrinking away (`delta` 0), when `onTakenAway` runs. Its amount shows once it
/// has grown or shrunk.
void FlyReward(platform::GameObject& reward, platform::GameObject& endPos, float delta,
               const RewardFlightDef& def, std::function<void()> onTakenAway);
/// Turns `effect` a full turn every 5 s without end, from where it stands; a spin already
/// running gives way to it.
void SpinBackground(platform::GameObject& effect);
