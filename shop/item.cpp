/*
 * Runs one card of the shop: its taps, its bought look and the check that its labels can be sold
 * from. A tap on either button first makes this card the shop's selection and only then opens a
 * dialogue or calls the store, because the detail dialogue and ProcessBuyItem find the offer
 * through that selection. Enabling the card refreshes its look, but only once a screen manager
 * exists.
 */
#include "shop/item.h"

#include "app/sound_manager.h"
#include "monetisation/velo_in_app.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "shop/item_info.h"
#include "shop/shop.h"
#include "shop/shop_catalogue.h"
#include "ui/convert_language.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/uis_manager.h"

namespace {

// Takes the labels of `o` first and then those of its children, depth first. `out` is appended to
// and not cleared, so a second call with the same vector would list each label twice.
void GatherLabels(platform::GameObject& o, std::vector<ConvertLanguage*>& out) {
    for (const auto& c : o.Components()) {
        if (auto* label = dynamic_cast<ConvertLanguage*>(c.get())) out.push_back(label);
    }
    for (platform::Transform* child : o.GetTransform().Children()) {
        GatherLabels(child->Object(), out);
    }
}

void OpenDialogue(const char* name) {
    if (DialogueManager* dialogues = DialogueManager::Instance()) {
        dialogues->DisplayDialogue(name, 1);
    }
}

void PlayBuySound() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayAudio(sound->buttonBuy);
}

}  // namespace

void Item::InitItem() {
    GetTransform().localScale = {1, 1, 1};
}

void Item::OnFirstFrame() {
    InitItem();
    auto select = [this] {
        if (Shop* shop = Shop::Instance()) shop->SetItemSelected(this);
    };
    if (btnItem) {
        btnItem->AddListener([this, select] {
            select();
            PressButtonItem();
            PlayBuySound();
        });
    }
    if (btnBuy) {
        btnBuy->AddListener([this, select] {
            select();
            PressButtonBuy();
            PlayBuySound();
        });
    }
}

void Item::OnEnable() {
    if (!UIsManager::Instance()) return;
    // Inactive labels too: the bought mark's caption is hidden while the offer can be bought.
    if (m_Texts.empty()) GatherLabels(Object(), m_Texts);
    CheckBought();
}

// The choice goes by what the offer gives, not by how it is paid: a full pack sold for money still
// opens the detail dialogue, while a gold pack sold for money goes through PressButtonBuy straight
// to the store.
void Item::PressButtonItem() {
    switch (receiveType) {
        case ItemType::Items:
        case ItemType::Full_Pack:
        case ItemType::Pack_1:
        case ItemType::Pack_2:
        case ItemType::Accessories:
            OpenDialogue(DialogueString::itemDetailDlg);
            break;
        default:
            break;
    }
    // A gold or diamond pack has nothing more to show: its body buys it.
    if (receiveType == ItemType::Diamond || receiveType == ItemType::Gold) PressButtonBuy();
}

void Item::PressButtonBuy() {
    if (buyType == ItemType::Money) {
        if (Velo_InApp* store = Velo_InApp::GetInstance()) {
            store->m_ID = m_Id;
            store->BuyProductID(m_Id);
        }
        return;
    }
    OpenDialogue(DialogueString::buyDlg);
}

void Item::CheckBought() {
    // Has to come before the price check: for an offer not yet bought it switches both buttons on,
    // so run afterwards it would make an unsellable card tappable again.
    if (m_Info && m_Bought) ItemInfo::CheckBought(receiveType, *this);
    if (HasSoundPrice()) return;
    // The purchase reads the labels: an offer whose price they do not hold cannot be sold.
    if (btnItem) btnItem->SetInteractable(false);
    if (btnBuy) btnBuy->SetInteractable(false);
    if (!m_ReportedUnsound) {
        m_ReportedUnsound = true;
        platform::Log::Warning("Shop: offer " + m_Id +
                               " has no whole price or quantity on its card; it cannot be bought");
    }
}

// A gold pack priced in diamonds with a sound price but no quantity label fails here, while a
// board in the same state passes, since ProcessBuyItem sets a board's quantity to 1 without
// reading a label.
bool Item::HasSoundPrice() const {
    if (buyType == ItemType::Money) return true;
    if (!m_TxtPrice || !ParseShopAmount(m_TxtPrice->Text())) return false;
    const bool pack = receiveType == ItemType::Gold || receiveType == ItemType::Diamond;
    return !pack || (m_TxtQuantity && ParseShopAmount(m_TxtQuantity->Text()));
}

void Item::UpdateLanguage() {
    if (UIsManager* screens = UIsManager::Instance()) screens->CheckAndUpdateLanguage(&m_Texts);
}
