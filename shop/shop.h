#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

/// The shop screen. For now it holds what a store purchase needs; the offers come with the
/// shop's list.
class Shop : public platform::Component {
public:
    /// The live shop, or null when the shop screen does not exist.
    static Shop* Instance();
    /// Refreshes the bought look of every shown offer.
    void UpdateItemBought();
    /// Puts the full pack in the bag: every gold surfboard, every diamond surfboard, then `id`;
    /// then the shown offers' bought marks. Static, so a store purchase granted while no shop
    /// screen exists still lands in the bag.
    static void BuyFullPack(const std::string& id);
};
