#pragma once

#include <string>

#include "platform/scene/component.h"

namespace platform {
class Button;
class Image;
}  // namespace platform

/// One cell of the bag's list: the item's icon, and the surfboard, head item or scarf that a tap
/// on it equips. Filled by named messages when the cell is made.
class SurfItems : public platform::Component {
public:
    /// The cell's button.
    platform::Button* btnItem = nullptr;
    /// The cell's picture.
    platform::Image* icon = nullptr;
    /// The sprite the cell equips; at most one is set.
    std::string imgSurf;
    std::string imgHeadItem;
    std::string imgScarf;

    /// Registers the messages "SetIcon", "Setsurfs", "Setheaditems" and "Setscarfs", each with a
    /// sprite name.
    SurfItems();
    void SetIcon(const std::string& sprite);
    void Setsurfs(const std::string& sprite);
    void Setheaditems(const std::string& sprite);
    void Setscarfs(const std::string& sprite);
    /// Equip the cell's item through the bag.
    void UpdateSurf();
    void UpdateHeadItem();
    void UpdateScarf();

protected:
    void OnFirstFrame() override;
};
