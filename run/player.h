#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/vector3.h"
#include "platform/time/task.h"
#include "platform/tween/tween.h"

namespace platform {
class Camera;
class GameObject;
class ParticleSystem;
class Rigidbody2D;
class SpriteRenderer;
class Transform;
class Tween;
}  // namespace platform

class Penguin;
class Surf;

/// How the penguin is steered: the mouse (PC) or touches (MOBILE).
enum class MovementType { PC = 0, MOBILE = 1 };

/// The run's penguin: fly-in, relative-drag steering within the screen, tilt, the death effect
/// and the protected revival.
class Player : public platform::Component {
public:
    /// The live player, or null.
    static Player* Instance();

    float speed = 10;
    float rotate_Speed = 10;
    Penguin* penguin = nullptr;
    Surf* surf = nullptr;
    float minAngleZ = -45;
    float maxAngleZ = 45;
    /// Where the transform may be steered, in world units: the play column below the HUD, less
    /// the penguin's own reach, so that all of it stays in view. Kept up to date every frame.
    float minX = -4.1f;
    float maxX = 4.3f;
    float minY = -7.15f;
    float maxY = 9.29f;
    float speedTurn = 5;
    platform::Rigidbody2D* m_Rigibody = nullptr;
    platform::Camera* m_Camera = nullptr;
    platform::Transform* m_ThisTransform = nullptr;
    /// Whether input is read: after the fly-in, and between revival and death.
    bool canMove = false;
    /// Screen point where the drag began, and its latest different point; zero = none.
    platform::Vector3 firstTouch;
    platform::Vector3 lastTouch;
    /// The penguin's world position when the drag began.
    platform::Vector3 lastPlayerPosition;
    MovementType typeMove = MovementType::MOBILE;
    platform::ParticleSystem* m_EffectExplosion = nullptr;
    platform::ParticleSystem* outlineEffect = nullptr;
    platform::ParticleSystem* gravityOutlineEffect = nullptr;
    /// Shown during the revival's protection.
    platform::GameObject* m_Shield = nullptr;
    /// Name of the death effect's template, cloned at each death; empty skips it.
    std::string deathParticle;
    /// The board's renderer; its bounds size the position limits.
    platform::SpriteRenderer* surSpriteRender = nullptr;
    bool m_useScaleAsSize = true;
    float m_radius = 0.1f;
    float m_strength = 1;
    /// QA only (setting "qa.untouchable"): hits are ignored, so that a scripted run can play
    /// for as long as it likes.
    bool untouchable = false;

    /// The death effect: input off, burst, board and body hidden, explosion sound.
    void PlayerDieEffectNSound();
    /// Starts the revival: body and board back, shield and no collider for 3 s.
    void PlayerRevival();
    /// The larger world scale, or m_radius.
    float GetRadius() const;
    /// The next drag starts here; the tilt returns to rest.
    void Reset();
    /// Forgets the drag.
    void ResetTouch();
    /// Tweens the tilt back to zero.
    void DefaultRotation();
    /// Tilts the body, board and penguin toward a move of `deltaX` world units.
    void RotateFollowX(float deltaX);

protected:
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;
    void OnLateUpdate() override { UpdateBounds(); }
    void OnCollision(platform::GameObject& other) override;

private:
    void IsReady();
    void MeasureReach();
    void UpdateBounds();
    void Steer();
    void Dead();
    void TurnTo(float angleZ);
    platform::Task PlayerRevivalAction();

    using Tween = platform::Tween;
    // The angle of the newest turn.
    float m_TurnTarget = 0;
    // The eases toward the finger and the turn under way; each step's replaces the last.
    platform::Ref<Tween> m_MoveX, m_MoveY, m_Turn;
    // The finger point the last steering followed.
    platform::Vector3 m_SteeredTouch;

    // How far the drawn penguin reaches from its transform when upright, in world units: its
    // widest part with the gap beside the board, and its highest and lowest parts. The shield
    // counts, so the bubble of a revival stays in view too.
    float m_ReachSide = 0;
    float m_ReachAbove = 0;
    float m_ReachBelow = 0;
};
