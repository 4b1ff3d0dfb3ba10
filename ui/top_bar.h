#pragma once

#include <functional>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tween/ease.h"

namespace platform {
class Button;
class TextLabel;
}  // namespace platform

/// The strip at the top of the menus: gold and diamonds, counting to new values with a coin
/// sound, and shortcuts to the settings and to the shop's gold and diamond lists.
class TopBar : public platform::Component {
public:
    /// The live top bar, or null.
    static TopBar* Instance();

    platform::Button* btnSettings = nullptr;
    platform::Button* btnShopGold = nullptr;
    platform::Button* btnShopDiamond = nullptr;
    platform::TextLabel* m_TxtDiamond = nullptr;
    platform::TextLabel* m_TxtGold = nullptr;
    /// Ease of the counting animations.
    platform::Ease easeStyle = platform::Ease::Linear;
    /// The diamond count the bar last finished showing.
    int diamond = 0;
    /// The gold count the bar last finished showing.
    int gold = 0;

    /// Brings both labels up to date, then writes the profile.
    void UpdateInformation();
    void UpdateDiamond();
    void UpdateGold();
    /// Counts the diamond label from `oldValue` to `newValue` over one second.
    void DiamondAnimation(int oldValue, int newValue);
    /// Counts the gold label from `oldValue` to `newValue` over one second.
    void GoldAnimation(int oldValue, int newValue);
    /// Sets both labels and counts from text.
    void Init(const std::string& goldStr, const std::string& diamondStr);
    /// Waits until the shop's list exists, then runs `callback`.
    platform::Task WaitForDisplayShopScreen(std::function<void()> callback);

protected:
    void OnEnable() override { UpdateInformation(); }
    void OnFirstFrame() override;

private:
    void Count(platform::TextLabel* label, int& shown, int oldValue, int newValue);
    void OpenShopList(bool goldList);
};
