#pragma once

#include "platform/scene/component.h"
#include "platform/scene/vector3.h"

namespace platform {

/// How an object's colliders move: with the transform (the default for every collider) or by
/// Box2D, the transform then following the body.
class Rigidbody2D : public Component {
public:
    /// Who moves the body.
    enum class BodyType {
        /// The transform places the body before every physics step.
        Kinematic,
        /// Gravity, velocity and collisions move the body; the transform is set from it.
        Dynamic,
    };

    /// Who moves the body; may change at any time (the body is rebuilt at the next step).
    BodyType bodyType = BodyType::Kinematic;
    /// Multiplies the physics system's gravity for a dynamic body.
    float gravityScale = 1;

    /// Velocity in world units per second of a dynamic body after the last step; zero otherwise.
    Vector2 Velocity() const { return m_Velocity; }
    /// Gives a dynamic body this velocity before the next step.
    void SetVelocity(Vector2 velocity) {
        m_Velocity = velocity;
        m_VelocitySet = true;
    }

private:
    friend class PhysicsSystem;

    Vector2 m_Velocity;
    bool m_VelocitySet = false;
};

}  // namespace platform
