#pragma once

#include "platform/scene/component.h"
#include "platform/scene/world.h"

/// The shop's lists of offers; the menus wait for it to exist before choosing a list.
class ShopItemList : public platform::Component {
public:
    /// Shows the list of items.
    void ItemListClick() {}
    /// Shows the list of gold packs.
    void GoldListClick() {}
    /// Shows the list of diamond packs.
    void DiamondListClick() {}

    /// A task's wait for the shop's list to be shown (its object active in `world`).
    static platform::WaitUntil WhenShown(const platform::World& world) {
        return {[&world] { return world.FindComponent<ShopItemList>() != nullptr; }};
    }
};
