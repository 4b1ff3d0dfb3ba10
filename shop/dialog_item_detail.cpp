/*
 * Fills the large offer dialogue from the shop's selected card and turns its two buttons into a
 * purchase or a dismissal. Enabling it runs LoadDetail, which hands the selection to Display; that
 * copies sprites and texts off the card's own widgets. Buy goes back to the shop's selection
 * through ProcessBuyItem and uses nothing displayed here. Each button is switched off by its own
 * tap and both come back in OnDisable.
 */
#include "shop/dialog_item_detail.h"

#include "app/sound_manager.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "shop/item.h"
#include "shop/shop.h"
#include "ui/dialogue_manager.h"
#include "ui/uis_manager.h"

namespace {

// Through the screen manager as every dialogue does; the button itself when there is none, so
// that a second tap on Buy never buys twice.
void SetUsable(platform::Button* button, bool status) {
    if (UIsManager* screens = UIsManager::Instance()) {
        screens->ChangeStatusButton(button, status);
    } else if (button) {
        button->SetInteractable(status);
    }
}

void CopyText(platform::TextLabel* to, const platform::TextLabel* from) {
    if (to && from) to->SetText(from->Text());
}

}  // namespace

void DialogItemDetail::OnCreate() {
    if (btnBuy) btnBuy->AddListener([this] { PressBuy(); });
    if (btnCancel) btnCancel->AddListener([this] { PressCancel(); });
}

// Lifts the lock that PressBuy or PressCancel put on its button; without this the reopened
// dialogue would keep a dead button.
void DialogItemDetail::OnDisable() {
    SetUsable(btnBuy, true);
    SetUsable(btnCancel, true);
}

void DialogItemDetail::LoadDetail() {
    if (Shop* shop = Shop::Instance()) Display(shop->GetItemSelected());
}

void DialogItemDetail::Display(const Item* item) {
    if (!item) return;
    if (iconPrice && item->m_IconPrice) iconPrice->sprite = item->m_IconPrice->sprite;
    CopyText(txtName, item->m_TxtItemName);
    CopyText(txtPrice, item->m_TxtPrice);
    switch (item->receiveType) {
        case ItemType::Items:
            InitInfoDetail(*item, "1", {174.7f, 639.91f});
            break;
        case ItemType::Full_Pack:
            InitInfoDetail(*item, "23", {320, 639});
            break;
        // Five is also the number of boards that AddPack1ToBag and AddPack2ToBag each put in the
        // bag, so the two have to change together.
        case ItemType::Pack_1:
        case ItemType::Pack_2:
            InitInfoDetail(*item, "5", {320, 639});
            break;
        case ItemType::Accessories:
            InitInfoDetail(*item, "1", {293.8f, 279.1f});
            break;
        default:
            break;  // gold, diamonds and money keep the picture and quantity they had
    }
}

void DialogItemDetail::InitInfoDetail(const Item& item, const std::string& quantity,
                                      platform::Vector2 size) {
    if (iconItem) {
        // The size belongs to the rect and the sprite to the image, so a picture without a
        // RectTransform still changes its sprite.
        if (auto* rect = iconItem->Object().GetComponent<platform::RectTransform>()) {
            rect->sizeDelta = size;
        }
        iconItem->sprite = item.m_IconItemDetail;
    }
    if (txtQuantity) txtQuantity->SetText(quantity);
}

void DialogItemDetail::PressBuy() {
    SetUsable(btnBuy, false);
    // The dialogue closes whatever came of the purchase: a refused offer or one the wallet cannot
    // pay closes it too.
    ProcessBuyItem::BuySelected(buyItem);
    Close();
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundButtonBuy();
}

void DialogItemDetail::PressCancel() {
    SetUsable(btnCancel, false);
    Close();
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
}

void DialogItemDetail::Close() {
    if (DialogueManager* dialogues = DialogueManager::Instance(); dialogues && child) {
        dialogues->DisplayDialogue(*child, 0);
    }
}
