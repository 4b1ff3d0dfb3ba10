#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace platform {
class GameObject;
class SpriteRenderer;
class Transform;
}  // namespace platform

/// The run's penguin body in the profile's outfit: the variant by gender, with its head item
/// and scarf; the body tilts with the steering.
class Penguin : public platform::Component {
public:
    /// The body that tilts, one per variant, indexed by gender.
    std::vector<platform::Transform*> control_body;
    /// One object per variant, indexed by gender.
    std::vector<platform::GameObject*> penguins;
    /// Every head-item sprite, by name (= item id).
    std::vector<std::string> sprHeadItems;
    /// Every scarf sprite, by name.
    std::vector<std::string> sprScarfs;
    /// The head-item renderer of each variant.
    std::vector<platform::SpriteRenderer*> sprHeadItem;
    /// The scarf renderer of each variant.
    std::vector<platform::SpriteRenderer*> sprScarf;
    /// The variant in use, from the profile.
    int gender = 0;

    /// Shows the profile's variant; the others keep the state they have in the scene.
    void UpdateSkin();
    /// Puts the profile's head item on every variant.
    void UpdateHeadItem();
    /// Puts the profile's scarf on every variant.
    void UpdateScarf();
    /// Tilts the body in use to speedTurn x direction / 10 degrees about z.
    void Rotation(float speedTurn, float direction);

protected:
    void OnFirstFrame() override;
};
