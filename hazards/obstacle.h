#pragma once

#include "hazards/multicast_delegates.h"
#include "hazards/obstacle_data.h"

namespace platform {
class Transform;
}

/// A falling black hole, meteorite, ice block or planet: falls at the speed fixed when placed,
/// goes back to the pool at the boundary, and ends the run when it touches the penguin.
class Obstacle : public MulticastDelegates {
public:
    /// Kind; set on the template.
    ObstacleName m_Type = ObstacleName::None;
    /// Size class; set on the template.
    Level m_Level = Level::None;
    /// The obstacle's own transform, cached at the first placing.
    platform::Transform* trans = nullptr;
    /// Set once it touched the penguin or the boundary; later contacts are ignored.
    bool dead = false;
    /// Falls only while set.
    bool allowMove = false;
    /// The last start position given to UpdatePos.
    platform::Vector3 defaultPos;
    /// The last fall velocity, in units per second.
    platform::Vector3 velocity{0, -1, 0};

    /// Back to the last start position.
    void Respawn();
    /// Places and arms the obstacle at `pos` and fixes its fall speed.
    void UpdatePos(platform::Vector3 pos);
    /// Stops it and deactivates its object.
    void Dead();

protected:
    void OnEnable() override;
    void OnPhysicsStep() override;
    void OnTriggerContact(platform::GameObject& other) override;
};
