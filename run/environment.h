#pragma once

#include <string>
#include <vector>

#include "platform/render/sprite_renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

/// The penguin standing behind the menus, drawn in the profile's outfit: the variant by gender,
/// then the surfboard, head item and scarf, each the sprite named after its item id.
class Environment : public platform::Component {
public:
    /// The live menu penguin, or null.
    static Environment* Instance();

    /// One object per penguin variant, indexed by gender.
    std::vector<platform::GameObject*> penguins;
    /// Every surfboard sprite, by name (= item id).
    std::vector<std::string> sprSurfs;
    /// The board's renderer.
    platform::SpriteRenderer* m_surf = nullptr;
    /// Every head-item sprite, by name.
    std::vector<std::string> sprHeadItems;
    /// Every scarf sprite, by name.
    std::vector<std::string> sprScarfs;
    /// The head-item renderer of each variant.
    std::vector<platform::SpriteRenderer*> sprHeadItem;
    /// The scarf renderer of each variant.
    std::vector<platform::SpriteRenderer*> sprScarf;
    /// The variant shown.
    int gender = 0;

    /// Redraws the whole outfit.
    void UpdatePenguin();
    /// Shows the profile's variant and hides the others.
    void UpdateSkin();
    /// Puts the profile's surfboard under the penguin.
    void UpdateSurf();
    /// Puts the profile's head item on every variant.
    void UpdateHeadItem();
    /// Puts the profile's scarf on every variant.
    void UpdateScarf();

protected:
    void OnFirstFrame() override { UpdatePenguin(); }
};
