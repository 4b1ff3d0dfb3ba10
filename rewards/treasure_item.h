#pragma once

#include "platform/scene/component.h"
#include "shop/item_type.h"

namespace platform {
class TextLabel;
}

/// A reward that comes out of a chest: what it pays and the label of its amount.
class ItemTreasure : public platform::Component {
public:
    /// Gold or Diamond; any other kind pays nothing.
    ItemType receiveType = ItemType::Gold;
    /// The amount, a plain decimal number; hidden while the reward flies.
    platform::TextLabel* m_txtQuantity = nullptr;
    /// Set once the reward is in the wallet: it was paid when its chest was opened, and the
    /// flight to the bag only shows it.
    bool paid = false;

    /// The amount on the label; 0 (and a log line) when it is not a number.
    int Amount() const;
    /// Pays the reward into the wallet (saved at once) unless it was paid already.
    void Pay();
};
