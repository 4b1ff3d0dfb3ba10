/*
 * Carries out one purchase of a shop offer, from the card's labels to the bag and the wallet. The
 * constructor turns the labels into price and quantity, or into a refusal that Buy logs later. Buy
 * hands money offers to the store; for gold and diamonds it goes through the refusals, the wallet
 * check, the bag and the payment in that order. BuySelected is the dialogues' way in and builds a
 * new object each time, so the numbers are those on the card at that moment.
 */
#include "shop/process_buy_item.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "app/user_profile.h"
#include "monetisation/velo_in_app.h"
#include "platform/log/log.h"
#include "platform/ui/text_label.h"
#include "shop/item.h"
#include "shop/shop.h"
#include "shop/shop_catalogue.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"

namespace {

// These are the kinds whose cards can turn to the bought look. Gold and diamond packs stay
// buyable, so Buy has nothing to refresh for them.
bool IsBoardOrAccessory(ItemType type) {
    switch (type) {
        case ItemType::Items:
        case ItemType::Accessories:
        case ItemType::Pack_1:
        case ItemType::Pack_2:
        case ItemType::Full_Pack:
            return true;
        default:
            return false;
    }
}

}  // namespace

ProcessBuyItem::ProcessBuyItem(Item* _item) {
    if (!_item) return;
    item = _item;
    // The card's rule: a whole number of at least 1, else the value stays 0 and the offer is
    // refused, since anything else would give or take something for nothing.
    auto read = [this](const platform::TextLabel* label, const char* what, int& into) {
        const std::optional<int> number = label ? ParseShopAmount(label->Text()) : std::nullopt;
        if (number) into = *number;
        // Only the first failure is kept: when neither label can be read, the refusal names the
        // price, which is read before the quantity.
        if (number || !m_Refusal.empty()) return;
        m_Refusal = label ? std::string(what) + " \"" + label->Text() +
                                "\" is not a whole number of at least 1"
                          : std::string("it has no ") + what + " label";
    };
    // A full pack keeps price 0 here. That is harmless because Buy refuses it for gold or diamonds
    // before the price is used.
    if (_item->receiveType != ItemType::Full_Pack) read(_item->m_TxtPrice, "price", price);
    switch (_item->receiveType) {
        case ItemType::Items:
        case ItemType::Accessories:
            quantity = 1;
            break;
        case ItemType::Pack_1:
        case ItemType::Pack_2:
            quantity = 5;
            break;
        case ItemType::Full_Pack:
            quantity = 10;
            break;
        default:
            // Reached by gold and diamond packs, whose amount stands only on the card.
            read(_item->m_TxtQuantity, "quantity", quantity);
            break;
    }
}

void ProcessBuyItem::Buy() {
    Item* offer = item.Get();
    if (!offer) {
        platform::Log::Warning("Buy: no offer is selected, nothing is bought");
        return;
    }
    if (offer->buyType == ItemType::Money) {
        // The store owns the price; nothing here touches the wallet.
        if (Velo_InApp* inApp = Velo_InApp::GetInstance()) {
            inApp->m_ID = offer->m_Id;
            inApp->BuyProductID(offer->m_Id);
        } else {
            platform::Log::Warning("Buy: no store to sell " + offer->m_Id);
        }
    } else {
        UserProfile* profile = UserProfile::Instance();
        std::string refusal;
        // The first reason that applies is the one logged. The profile test has to stay ahead of
        // the last branch, which dereferences the profile, as does the code after the chain.
        if (offer->buyType != ItemType::Gold && offer->buyType != ItemType::Diamond) {
            refusal = "it is paid with kind " + std::to_string(static_cast<int>(offer->buyType)) +
                      ", neither gold, diamonds nor money";
        } else if (offer->receiveType == ItemType::Full_Pack) {
            refusal = "the full pack is sold only for money";  // its price is never read
        } else if (!m_Refusal.empty()) {
            refusal = m_Refusal;
        } else if (!profile) {
            refusal = "there is no profile";
        } else {
            // A pack's gold or diamonds must fit the wallet's counter.
            const ProfileData& d = profile->datas;
            // 64-bit, so that the sum below cannot overflow before it is compared. With 2147483600
            // gold held, a pack of 100 gold paid in diamonds gives 2147483700, above the int limit
            // of 2147483647, and is refused. For boards and accessories `held` and `paid` are both
            // 0, so the test passes.
            const int64_t held = offer->receiveType == ItemType::Gold      ? d.user_Gold
                                 : offer->receiveType == ItemType::Diamond ? d.user_Diamond
                                                                           : 0;
            // Only a pack paid in the very currency it gives makes room for itself first;
            // otherwise the price comes off the other balance.
            const int64_t paid = offer->receiveType == offer->buyType ? price : 0;
            if (held - paid + quantity > std::numeric_limits<int>::max()) {
                refusal = "the wallet cannot hold " + std::to_string(quantity) + " more";
            }
        }
        if (!refusal.empty()) {
            platform::Log::Warning("Buy: " + offer->m_Id + " is not sold: " + refusal);
            return;
        }
        // Comes before the bag is touched, so an offer that cannot be paid leaves no item behind.
        if (!profile->CheckPriceToBuy(offer->buyType, price)) {
            if (DialogueManager* dialogues = DialogueManager::Instance()) {
                dialogues->DisplayDialogue(DialogueString::warningBuyDlg, 1);
            }
            return;
        }
        // The bag before the wallet: the wallet's refresh writes both at once.
        CheckAndAddItemToBag(*offer);
        profile->ProcessBuy(offer->buyType, offer->receiveType, price, quantity, "");
    }
    // Refusals and an empty wallet have returned by now; what gets here has been paid for or
    // passed on to the money branch.
    if (IsBoardOrAccessory(offer->receiveType)) {
        if (Shop* shop = Shop::Instance()) shop->UpdateItemBought();
    }
}

// A pack needs its boards added one by one because ItemInfo::CheckPack looks at the boards and not
// at the pack's identifier. The full pack has no branch here, since Buy refuses it before this
// call.
void ProcessBuyItem::CheckAndAddItemToBag(const Item& _item) {
    if (UserProfile* profile = UserProfile::Instance()) profile->AddItem(_item.m_Id, false);
    if (_item.receiveType == ItemType::Pack_2) AddPack2ToBag();
    if (_item.receiveType == ItemType::Pack_1) AddPack1ToBag();
}

void ProcessBuyItem::AddPack1ToBag() {
    UserProfile* profile = UserProfile::Instance();
    if (!profile) return;
    for (int n = 1; n <= 5; ++n) profile->AddItem("surf_gold_" + std::to_string(n), false);
}

void ProcessBuyItem::AddPack2ToBag() {
    UserProfile* profile = UserProfile::Instance();
    if (!profile) return;
    for (int n = 1; n <= 5; ++n) profile->AddItem("surf_diamond_" + std::to_string(n), false);
}

// Adds 5 + 5 + 13 = 23 boards. The ranges match those in ItemInfo::CheckPack; a board left out
// would keep the full pack from showing as bought.
void ProcessBuyItem::AddFullPackToBag(const std::string& itemID) {
    UserProfile* profile = UserProfile::Instance();
    if (!profile) return;
    AddPack1ToBag();
    AddPack2ToBag();
    for (int n = 6; n <= 18; ++n) profile->AddItem("surf_gold_" + std::to_string(n), false);
    profile->AddItem(itemID, false);
}

void ProcessBuyItem::BuySelected(std::optional<ProcessBuyItem>& last) {
    Shop* shop = Shop::Instance();
    // Replaces the previous purchase, which is destroyed here. Without a shop the new one holds no
    // offer, and Buy then logs a warning and returns.
    last.emplace(shop ? shop->GetItemSelected() : nullptr);
    last->Buy();
}
