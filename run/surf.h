#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace platform {
class ParticleSystem;
class SpriteRenderer;
class Transform;
}  // namespace platform

/// The run's surfboard in the profile's outfit, with its trail; it turns with the steering.
class Surf : public platform::Component {
public:
    /// The board's transform; its own when unset.
    platform::Transform* m_Transform = nullptr;
    /// The board's renderer; its own when unset.
    platform::SpriteRenderer* render = nullptr;
    /// Every surfboard sprite, by name (= item id).
    std::vector<std::string> images;
    /// The board's trail.
    platform::ParticleSystem* childParticle = nullptr;

    /// Draws the profile's surfboard.
    void UpdateSkin();
    /// Turns the board to speedTurn x direction / 10 degrees about y.
    void UpdateRotation(float speedTurn, float direction);
    /// Switches the trail on or off.
    void EnableTrailParticle(bool value);

protected:
    void OnFirstFrame() override;
};
