#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "shop/item_type.h"

namespace platform {
class Button;
class GameObject;
class Image;
class TextLabel;
}  // namespace platform
class ConvertLanguage;

/// One offer of the shop: what it gives, how it is paid, its labels and its two buttons. Cloned
/// from an offer template; the catalogue fills the fields from the designer's shop file.
class Item : public platform::Component {
public:
    /// The offer's identifier (a board, an accessory, a pack, or a gold or diamond pack).
    std::string m_Id;
    /// What the offer gives.
    ItemType receiveType = ItemType::Items;
    /// How it is paid: Gold, Diamond or Money.
    ItemType buyType = ItemType::Gold;
    /// The offer's body.
    platform::Button* btnItem = nullptr;
    /// The price button.
    platform::Button* btnBuy = nullptr;
    /// The large picture of the detail dialogue (a sprite name).
    std::string m_IconItemDetail;
    /// The offer's picture.
    platform::Image* m_Icon = nullptr;
    /// The picture of its currency.
    platform::Image* m_IconPrice = nullptr;
    /// Quantity, price and name. The price (and a gold or diamond pack's quantity) is a plain
    /// whole number; the full pack's price is its store price.
    platform::TextLabel* m_TxtQuantity = nullptr;
    platform::TextLabel* m_TxtPrice = nullptr;
    platform::TextLabel* m_TxtItemName = nullptr;
    /// The price area, shown while the offer can be bought.
    platform::GameObject* m_Info = nullptr;
    /// The bought marker.
    platform::GameObject* m_Bought = nullptr;
    /// The offer's translatable labels, gathered on its first activation.
    std::vector<ConvertLanguage*> m_Texts;

    /// Scale 1 (the template is laid out at scale 1 but may be cloned hidden).
    void InitItem();
    /// The body was tapped: the detail dialogue for boards, accessories and packs; the purchase
    /// at once for gold and diamond packs; nothing for a money offer.
    void PressButtonItem();
    /// The price was tapped: a store purchase for money offers, else the confirmation.
    void PressButtonBuy();
    /// The bought or buyable look, from the profile.
    void CheckBought();
    /// Shows the offer's labels in the current language.
    void UpdateLanguage();
    /// True when the price (and a gold or diamond pack's quantity) on the labels is a whole
    /// number of at least 1, or the offer is paid with money, whose price is the store's.
    bool HasSoundPrice() const;

protected:
    void OnFirstFrame() override;
    void OnEnable() override;

private:
    // A broken price is reported once, not on every showing.
    bool m_ReportedUnsound = false;
};
