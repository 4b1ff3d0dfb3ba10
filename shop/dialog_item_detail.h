#pragma once

#include <optional>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/vector3.h"
#include "shop/process_buy_item.h"

namespace platform {
class Button;
class GameObject;
class Image;
class TextLabel;
}  // namespace platform
class Item;

/// The large look at a board, an accessory or a pack before buying it: its picture, name,
/// quantity and price, with Buy and Cancel. Shows the shop's selected offer each time it opens.
class DialogItemDetail : public platform::Component {
public:
    /// The large picture.
    platform::Image* iconItem = nullptr;
    /// The currency picture.
    platform::Image* iconPrice = nullptr;
    platform::TextLabel* txtName = nullptr;
    platform::TextLabel* txtQuantity = nullptr;
    platform::TextLabel* txtPrice = nullptr;
    platform::Button* btnBuy = nullptr;
    platform::Button* btnCancel = nullptr;
    /// The dialogue's panel.
    platform::GameObject* child = nullptr;
    /// The last purchase it made.
    std::optional<ProcessBuyItem> buyItem;

    /// Shows the shop's selected offer; without a shop the dialogue keeps what it showed.
    void LoadDetail();
    /// Shows `item`'s currency, name and price, then its picture and quantity when it is a
    /// board, an accessory or a pack. Null shows nothing new.
    void Display(const Item* item);
    /// Sizes the picture to `size` (reference units), shows the offer's large picture in it and
    /// `quantity` below.
    void InitInfoDetail(const Item& item, const std::string& quantity, platform::Vector2 size);

protected:
    void OnCreate() override;
    void OnEnable() override { LoadDetail(); }
    void OnDisable() override;

private:
    void PressBuy();
    void PressCancel();
    void Close();
};
