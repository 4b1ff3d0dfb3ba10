#include "shop/shop.h"

#include "app/current_world.h"
#include "app/user_profile.h"
#include "platform/scene/instance.h"

Shop* Shop::Instance() {
    return platform::Instance<Shop>(CurrentWorld());
}

void Shop::UpdateItemBought() {
    // The offers and their bought marks come with the shop's list.
}

void Shop::BuyFullPack(const std::string& id) {
    if (UserProfile* profile = UserProfile::Instance()) {
        for (int n = 1; n <= 18; ++n) profile->AddItem("surf_gold_" + std::to_string(n), true);
        for (int n = 1; n <= 5; ++n) profile->AddItem("surf_diamond_" + std::to_string(n), true);
        profile->AddItem(id, false);
    }
    if (Shop* shop = Instance()) shop->UpdateItemBought();
}
