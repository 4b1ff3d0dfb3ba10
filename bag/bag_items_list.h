#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace platform {
class GameObject;
class RectTransform;
class Scrollbar;
}  // namespace platform
class Bag;

/// The bag's scrolling list: one cell for each owned item that has a bag icon, made as items
/// are bought and kept for the life of the screen. Each opening also puts the equipped outfit on
/// the preview.
class Bag_ItemsList : public platform::Component {
public:
    /// The list's content; the cells are its children.
    platform::RectTransform* m_contents = nullptr;
    /// The cells made so far, in order; each is named after its item.
    std::vector<platform::Ref<platform::GameObject>> itemsInBag;
    platform::Scrollbar* m_Scrollbar = nullptr;
    /// Template of a cell; it carries a SurfItems.
    std::string itemInBagPre;
    /// The cells' pictures, one per item the bag can show, each named after its item.
    std::vector<std::string> icons;
    /// The preview sprites of the surfboards, head items and scarves, named after their items.
    std::vector<std::string> imgSurfs;
    std::vector<std::string> imgHeadItems;
    std::vector<std::string> imgScarfs;
    /// The bag; looked up on activation when unset.
    platform::Ref<Bag> bag;

    /// Shows the equipped outfit on the preview, then adds the cells of new items.
    void UpdateBagList();
    /// Waits to the end of the frame, scrolls to the top, and adds a cell for each owned item
    /// that has an icon and no cell yet.
    platform::Task CreateItemsInBag();

protected:
    void OnEnable() override;

private:
    bool HasCell(const std::string& id) const;
};
