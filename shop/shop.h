#pragma once

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace platform {
class Button;
class RectTransform;
}  // namespace platform
class Item;
class ShopItemList;
class UIsManager;

/// The shop screen "Shop": slides in and out on the screen manager's messages, remembers the
/// offer tapped last for the purchase dialogues, and refreshes its offers after a purchase or a
/// change of language.
class Shop : public platform::Component {
public:
    /// The live shop, or null when the shop screen is not shown.
    static Shop* Instance();

    /// The back button.
    platform::Button* backBtton = nullptr;
    /// The offer tapped last.
    platform::Ref<Item> itemSelected;
    /// The lists of offers.
    ShopItemList* shopItemList = nullptr;
    /// The screen's panel, which slides.
    platform::RectTransform* rectTran = nullptr;
    /// Horizontal anchored position at which the hidden panel rests.
    int direction = 2300;
    /// The screen manager; looked up on the first frame when unset.
    UIsManager* mUIs = nullptr;

    Shop();

    /// Slides the panel in (the screen manager's "PlayAnimation").
    void PlayAnimation();
    /// Slides the panel out to `direction`, then hides the screen ("StopAnimation").
    void StopAnimation();
    /// The offer tapped last, or null.
    Item* GetItemSelected() const;
    /// Remembers `item` as the offer tapped last.
    void SetItemSelected(Item* item);
    /// Refreshes the bought look of every shown offer; hidden ones refresh when next shown.
    void UpdateItemBought();
    /// Shows every shown offer's labels in the current language again.
    void UpdateItemLanguage();
    /// Puts the full pack in the bag: every gold surfboard, every diamond surfboard, then `id`;
    /// then the shown offers' bought marks. Static, so a store purchase granted while no shop
    /// screen exists still lands in the bag.
    static void BuyFullPack(const std::string& id);

protected:
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    UIsManager* Screens();
};
