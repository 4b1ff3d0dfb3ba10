#pragma once

#include "platform/scene/component.h"

namespace platform {
class Button;
class GameObject;
class TextLabel;
}  // namespace platform

/// The open-now dialogue ("DialogueWarningTreasure"): opens the chest before its time for
/// diamonds, the price falling with the time left.
class DialogWarningTreasure : public platform::Component {
public:
    platform::Button* btnOpenNow = nullptr;
    platform::Button* btnCancel = nullptr;
    /// The dialogue's panel.
    platform::GameObject* child = nullptr;
    /// The time left, as the chest shows it.
    platform::TextLabel* m_TxtTimeChest = nullptr;
    /// The price.
    platform::TextLabel* m_TxtDiamond = nullptr;
    /// Diamonds for a whole wait.
    int diamondSpend = 20;
    /// The price now.
    int diamondNeed = 0;

    /// The price now, from the clock: 0 for a ready chest, `diamondSpend` at most.
    void CalculateDiamondSpend();
    /// Pays the price (computed again at the tap) and makes the chest ready; without enough
    /// diamonds, the warning of a purchase the wallet cannot pay instead.
    void OpenNowClick();

protected:
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    void Leave();
};
