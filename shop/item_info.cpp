/*
 * Decides from the profile's bag whether an offer counts as owned and switches the card's look to
 * match. A board or accessory is looked up by its identifier; a pack counts as owned when its
 * groups of boards are complete, so boards bought one by one can complete it. Without a profile
 * nothing counts as bought.
 */
#include "shop/item_info.h"

#include <algorithm>

#include "app/user_profile.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "shop/item.h"

namespace {

void SetLook(Item& item, bool bought) {
    if (item.m_Info) item.m_Info->SetActive(!bought);
    if (item.m_Bought) item.m_Bought->SetActive(bought);
    if (item.btnItem) item.btnItem->SetInteractable(!bought);
    if (item.btnBuy) item.btnBuy->SetInteractable(!bought);
}

}  // namespace

void ItemInfo::CheckBought(ItemType type, Item& item) {
    bool bought = false;
    switch (type) {
        case ItemType::Items:
        case ItemType::Accessories:
            bought = CheckItem(item.m_Id);
            break;
        case ItemType::Full_Pack:
            // All 5 + 13 + 5 = 23 boards are needed; the pack's own identifier in the bag plays no
            // part.
            bought = CheckPack("gold_1") && CheckPack("gold_2") && CheckPack("diamond");
            break;
        case ItemType::Pack_1:
            bought = CheckPack("gold_1");
            break;
        case ItemType::Pack_2:
            bought = CheckPack("diamond");
            break;
        default:  // gold and diamond packs can be bought again and again
            break;
    }
    bought ? DisplayBought(item) : HideBought(item);
}

bool ItemInfo::CheckItem(const std::string& id) {
    const UserProfile* profile = UserProfile::Instance();
    if (!profile) return false;
    const auto& bag = profile->datas.itemsInBag;
    return std::find(bag.begin(), bag.end(), id) != bag.end();
}

bool ItemInfo::CheckPack(const std::string& groupName) {
    const UserProfile* profile = UserProfile::Instance();
    if (!profile) return false;
    if (groupName == "gold_1") return profile->CountItemInBag("gold", 1, 5) == 5;
    // Both ends count: 18 - 6 + 1 = 13. Range and expected count have to change together, or the
    // group could never be complete.
    if (groupName == "gold_2") return profile->CountItemInBag("gold", 6, 18) == 13;
    if (groupName == "diamond") return profile->CountItemInBag("diamond", 1, 5) == 5;
    return false;
}

void ItemInfo::DisplayBought(Item& item) {
    SetLook(item, true);
}

void ItemInfo::HideBought(Item& item) {
    SetLook(item, false);
}
