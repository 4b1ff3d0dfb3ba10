#pragma once

#include "platform/render/color.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/vector3.h"
#include "platform/time/task.h"
#include "platform/tween/tween.h"

namespace platform {
class BoxCollider2D;
class ParticleSystem;
class SpriteRenderer;
}  // namespace platform

/// The laser: aims at the penguin, charges with a faint warning beam, fires for 0.23 s, sleeps.
class Laser : public platform::Component {
public:
    /// The warning beam; found on the laser on creation.
    platform::SpriteRenderer* laserSpriteRenderer = nullptr;
    /// Shown during the charge.
    platform::SpriteRenderer* centerSpriteLaser = nullptr;
    /// The shot effect; follows the laser's position and rotation.
    platform::ParticleSystem* effect = nullptr;
    /// The deadly area, on only during the shot; found on the laser on creation.
    platform::BoxCollider2D* boxCollider = nullptr;
    /// Applied to the warning beam at each emission.
    platform::Color color;
    /// Alpha of the warning beam when the charge is complete.
    static constexpr float ChargedAlpha = 0.3f;
    /// Scale the laser grows to during the charge.
    platform::Vector3 scaleTo{0.8f, 1.5f, 1.5f};
    /// Seconds of the charge.
    float timeScale = 1;
    /// Set when the laser froze itself because the run is paused.
    bool isPaused = false;
    /// The fade of the current charge.
    platform::Ref<platform::Tween> tweener;

    /// Aims and charges.
    void EmitMe();
    /// Plays a frozen charge on; a charge that ended during the pause fires now.
    void ResumeLaser();
    /// Off, small, transparent and inactive.
    void Sleep();
    /// Active again.
    void AwakeAgain();

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnTriggerContact(platform::GameObject& other) override;

private:
    platform::Task ScaleDownTheLaser(float time);
    platform::Task SleepAfter(float seconds);
    /// Holds the fade and the laser's tasks while the run is paused.
    void Freeze();
    /// Shows `color` on the warning beam.
    void ApplyColor();
    /// Ends the tweens of a charge that is not going to finish.
    void KillCharge();

    /// The charge ended while the run was paused: the tween is spent, so resuming fires the shot.
    bool m_ChargedWhilePaused = false;
    /// The growth of the current charge.
    platform::Ref<platform::Tween> m_ScaleTween;
};
