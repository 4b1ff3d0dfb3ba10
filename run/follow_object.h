#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/vector3.h"

class Player;

/// Keeps an object level with the penguin after every frame: at the offset's x, or at a random
/// x within the penguin's side bounds.
class FollowObject : public platform::Component {
public:
    /// How x is chosen.
    enum class EType { obstacle_manager = 0, follow_fish = 1, food_manager = 2 };

    float smoothSpeed = 0;
    /// The penguin; taken from the run controller when unset.
    platform::Ref<Player> target;
    /// Added to the followed position.
    platform::Vector3 offset;
    EType type = EType::follow_fish;

protected:
    void OnLateUpdate() override;
};
