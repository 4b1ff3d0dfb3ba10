#pragma once

#include <string>

#include "shop/item_type.h"

class Item;

/// Whether an offer is owned, judged from the profile's bag, and the look that goes with it.
/// Holds no state.
class ItemInfo {
public:
    /// Gives `item` its bought or buyable look from what the bag holds for `type`.
    static void CheckBought(ItemType type, Item& item);
    /// True when `id` is in the bag.
    static bool CheckItem(const std::string& id);
    /// True when the board group "gold_1" (gold boards 1 to 5), "gold_2" (6 to 18) or "diamond"
    /// (diamond boards 1 to 5) is complete; false for any other name.
    static bool CheckPack(const std::string& groupName);
    /// The bought look: the price hidden, the mark shown, both buttons off.
    static void DisplayBought(Item& item);
    /// The buyable look: the price shown, the mark hidden, both buttons on.
    static void HideBought(Item& item);
};
