#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/vector3.h"
#include "run/player.h"

namespace platform {
class TweenManager;
}

/// A second steering component, built like the penguin's horizontal steering, whose head
/// stretches while it tilts. No scene needs it yet.
class FishController : public platform::Component {
public:
    float speed = 10;
    float rotate_Speed = 10;
    float minAngleZ = -45;
    float maxAngleZ = 45;
    float minX = -4.1f;
    float maxX = 4.3f;
    platform::Camera* m_Camera = nullptr;
    platform::Transform* m_ThisTransform = nullptr;
    /// Whether input is read: after the fly-in, until death.
    bool canMove = false;
    platform::Vector3 firstTouch;
    platform::Vector3 lastTouch;
    platform::Vector3 lastPlayerPosition;
    MovementType typeMove = MovementType::MOBILE;
    bool m_useScaleAsSize = true;
    float m_radius = 0.1f;
    float m_strength = 1;
    platform::Rigidbody2D* m_Rigibody = nullptr;
    /// Stretched along x while the object tilts.
    platform::Transform* head = nullptr;

    /// The larger world scale, or m_radius.
    float GetRadius() const;

protected:
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;
    void OnCollision(platform::GameObject& other) override;

private:
    void DefaultRotation();
    void StretchHead(float scaleX);
    void Turn(platform::TweenManager& tweens, float angleZ);

    // The newest turn: its angle and the game time it ends (a tween first moves a frame late).
    float m_TurnTarget = 0;
    double m_TurnEnds = -1;
};
