/*
 * Runs the shop panel: the PlayAnimation and StopAnimation messages start its slides through the
 * screen manager, and the slide-out ends by deactivating the object. The back button's listener
 * passes the button to ChangeStatusButton with false; PlayAnimation and OnDisable make it
 * interactable again. Refreshes walk the active offers under the item list's content. BuyFullPack
 * needs no shop object and fills the user profile before it asks a live shop to refresh.
 */
#include "shop/shop.h"

#include "app/current_world.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "shop/item.h"
#include "shop/shop_item_list.h"
#include "ui/sliding_page.h"
#include "ui/uis_manager.h"

namespace {

// Every active offer on or below `o`; the offers of hidden lists are inactive and skipped.
template <class Visit>
void ForEachShownItem(platform::GameObject& o, const Visit& visit) {
    // An inactive object ends the walk for its whole branch, so one switched-off parent hides
    // every offer beneath it.
    if (!o.ActiveInHierarchy()) return;
    if (Item* item = o.GetComponent<Item>()) visit(*item);
    for (platform::Transform* child : o.GetTransform().Children()) {
        ForEachShownItem(child->Object(), visit);
    }
}

}  // namespace

Shop* Shop::Instance() {
    return platform::Instance<Shop>(CurrentWorld());
}

Shop::Shop() {
    HandleMessage("PlayAnimation", [this] { PlayAnimation(); });
    HandleMessage("StopAnimation", [this] { StopAnimation(); });
}

Item* Shop::GetItemSelected() const {
    return itemSelected.Get();
}

void Shop::SetItemSelected(Item* item) {
    itemSelected = item;
}

UIsManager* Shop::Screens() {
    // A failed lookup leaves mUIs null and is tried again on the next call, so callers check the
    // result.
    if (!mUIs) mUIs = UIsManager::Instance();
    return mUIs;
}

void Shop::OnFirstFrame() {
    Screens();
    if (!backBtton) return;
    backBtton->AddListener([this] {
        if (UIsManager* screens = Screens()) {
            screens->ChangeStatusButton(backBtton, false);
            screens->Back();
        }
        if (SoundManager* sound = SoundManager::Instance()) sound->PlayAudio(sound->buttonBack);
    });
}

void Shop::OnEnable() {
    // The slide in starts just out of sight, however wide the screen is now.
    if (rectTran) rectTran->anchoredPosition = {sliding_page::HiddenX(rectTran, direction), 0};
}

void Shop::OnDisable() {
    if (backBtton) backBtton->SetInteractable(true);
}

// The back key leaves the shop as its back button does.
void Shop::OnUpdate() {
    sliding_page::BackKeyClicks(*this, backBtton);
}

void Shop::PlayAnimation() {
    UIsManager* screens = Screens();
    if (!screens || !rectTran) return;
    // Reopened while sliding out: the slide-out's end would hide the shop being looked at.
    if (platform::Tween* leaving = screens->tweenStopShop.Get()) leaving->Kill();
    // When a slide-out is cut short, OnDisable has not run to restore the button after a back
    // click, so it is restored here too.
    if (backBtton) backBtton->SetInteractable(true);
    screens->PlayAnimationShop(*rectTran);
}

void Shop::StopAnimation() {
    UIsManager* screens = Screens();
    if (!screens || !rectTran) return;
    // The callback holds a Ref instead of this, so a shop that is gone when the slide ends is
    // skipped.
    platform::Ref<platform::GameObject> self(&Object());
    screens->StopAnimationShop(*rectTran, sliding_page::HiddenX(rectTran, direction), [self] {
        if (platform::GameObject* o = self.Get()) o->SetActive(false);
    });
}

void Shop::UpdateItemBought() {
    if (!shopItemList || !shopItemList->m_content) return;
    ForEachShownItem(shopItemList->m_content->Object(), [](Item& item) { item.CheckBought(); });
}

void Shop::UpdateItemLanguage() {
    if (!shopItemList || !shopItemList->m_content) return;
    ForEachShownItem(shopItemList->m_content->Object(), [](Item& item) { item.UpdateLanguage(); });
}

void Shop::BuyFullPack(const std::string& id) {
    if (UserProfile* profile = UserProfile::Instance()) {
        // These counts match the 18 gold and 5 diamond boards that ShopCatalogue::BuiltIn makes,
        // numbered from 1; change both places together.
        for (int n = 1; n <= 18; ++n) profile->AddItem("surf_gold_" + std::to_string(n), true);
        for (int n = 1; n <= 5; ++n) profile->AddItem("surf_diamond_" + std::to_string(n), true);
        profile->AddItem(id, false);
    }
    if (Shop* shop = Instance()) shop->UpdateItemBought();
}
