#pragma once

#include <optional>

#include "platform/scene/component.h"
#include "shop/process_buy_item.h"

namespace platform {
class Button;
class GameObject;
}  // namespace platform

/// "Buy this item?": Yes buys the offer tapped last in the shop, No closes. Either way the
/// dialogue closes itself through its panel.
class DialogBuy : public platform::Component {
public:
    platform::Button* btnYes = nullptr;
    platform::Button* btnNo = nullptr;
    /// The last purchase it made.
    std::optional<ProcessBuyItem> buyItem;
    /// The dialogue's panel.
    platform::GameObject* child = nullptr;

protected:
    void OnCreate() override;
    void OnDisable() override;

private:
    void PressYes();
    void PressNo();
    void Close();
};
