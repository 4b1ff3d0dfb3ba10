#pragma once

#include <optional>
#include <string>

#include "platform/scene/ref.h"

class Item;

/// One purchase of a shop offer, made fresh for each: reads the offer's price and quantity,
/// checks the wallet, puts what the offer gives in the bag, pays, and refreshes the shop. An
/// offer paid with money goes to the store instead, which grants it when the payment is done.
class ProcessBuyItem {
public:
    /// How much the purchase gives.
    int quantity = 0;
    /// What it costs, in the currency of the offer's buy type.
    int price = 0;
    /// The offer.
    platform::Ref<Item> item;

    /// Reads price and quantity from `_item`'s labels; with no offer it keeps 0, 0 and no offer.
    explicit ProcessBuyItem(Item* _item);

    /// Buys the offer: the store for money; otherwise, when the wallet pays, the bag first and
    /// then the wallet (saved at once); when it cannot, the warning. An offer whose labels or
    /// buy type make no sense is refused with one log line, and nothing changes.
    void Buy();
    /// A fresh purchase of the shop's selected offer into `last` (the dialogue's buyItem), bought
    /// at once: what the confirmation's Yes and the detail's Buy both do.
    static void BuySelected(std::optional<ProcessBuyItem>& last);
    /// Puts the offer's identifier in the bag, and a board pack's boards too.
    void CheckAndAddItemToBag(const Item& _item);
    /// Gold boards 1 to 5.
    void AddPack1ToBag();
    /// Diamond boards 1 to 5.
    void AddPack2ToBag();
    /// Every gold and diamond board, then `itemID`.
    void AddFullPackToBag(const std::string& itemID);

private:
    // Why the offer's labels cannot be trusted with the wallet; empty when they can.
    std::string m_Refusal;
};
