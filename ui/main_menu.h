#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/render/color.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tween/ease.h"

namespace platform {
class Button;
class Image;
class Outline;
class RectTransform;
class TextLabel;
}  // namespace platform
class ConvertLanguage;

/// The hub of the menus: Go, Shop, Rank, Quest, Bag and the penguin itself.
class MainMenu : public platform::Component {
public:
    /// The live main menu, or null.
    static MainMenu* Instance();

    platform::Button* btnShop = nullptr;
    platform::Button* btnRank = nullptr;
    platform::Button* btnGo = nullptr;
    platform::Button* btnQuest = nullptr;
    platform::Button* btnBag = nullptr;
    platform::Button* btnPenguin = nullptr;
    /// The rectangle holding the buttons.
    platform::RectTransform* buttons = nullptr;
    platform::Ease easeStyle = platform::Ease::Linear;
    /// The Go button's sprite for each penguin gender.
    std::vector<std::string> goButtons;
    /// The Go label's colour for each gender.
    std::vector<platform::Color> txtGoColors;
    /// The Go label's outline colour for each gender.
    std::vector<platform::Color> txtGoOutLineColors;
    platform::Image* imgGo = nullptr;
    platform::TextLabel* txtGo = nullptr;
    platform::Outline* txtGoOutLine = nullptr;
    /// The language labels under the menu, gathered on the first frame.
    std::vector<ConvertLanguage*> m_Texts;

    MainMenu();
    /// Gives the Go button the look of the profile's penguin gender.
    void UpdateGoButton();
    /// Makes every button of the menu layer interactable or not.
    void ChangeButtonStatus(bool status);
    void DisableAllButton() { ChangeButtonStatus(false); }
    void EnableAllButton() { ChangeButtonStatus(true); }
    /// Refreshes the menu's labels in the current language.
    void UpdateLanguage();
    /// Waits until the shop's list exists, then runs `callback`.
    platform::Task WaitForDisplayShopScreen(std::function<void()> callback);
    /// Leaves for the run when the run is the new screen; otherwise stays under it.
    void StopAnimation();

protected:
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    void AttachHandlers();
    // Gives each button's icon and caption the tint its own image has (pressed, disabled).
    void ShowButtonStates();
};
