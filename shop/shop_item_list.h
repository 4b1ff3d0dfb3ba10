#pragma once

#include "platform/scene/component.h"

/// The shop's lists of offers; the menus wait for it to exist before choosing a list.
class ShopItemList : public platform::Component {
public:
    /// Shows the list of items.
    void ItemListClick() {}
    /// Shows the list of gold packs.
    void GoldListClick() {}
    /// Shows the list of diamond packs.
    void DiamondListClick() {}
};
