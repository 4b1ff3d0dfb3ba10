#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"
#include "ui/language.h"

namespace platform {
class Button;
class InputField;
class RectTransform;
}  // namespace platform
class ConvertLanguage;

/// Owns every full-screen page: clones them once, switches between them by name with their
/// slide animations, shows the top bar and the loading overlay, and moves between the menu
/// scene and the run scene.
class UIsManager : public platform::Component {
public:
    /// The live screen manager, or null.
    static UIsManager* Instance();

    /// Screen templates, by template name; each clone bears its template's name.
    std::vector<std::string> m_ScreenDatas;
    /// The clones, in the order of the templates.
    std::vector<platform::Ref<platform::GameObject>> m_ScreensList;
    /// The current screen; empty while a switch is under way.
    platform::Ref<platform::GameObject> targetScreen;
    /// The screen that was current before the last switch began.
    platform::Ref<platform::GameObject> previousScreen;
    /// Template of the loading overlay.
    std::string m_LoadPre;
    /// The menu's background scene behind the menus; set in the scene.
    platform::Ref<platform::GameObject> m_Environment;
    /// The clone of the loading overlay.
    platform::Ref<platform::GameObject> m_Loading;
    /// Template of the achievement banner, cloned over everything else; empty for none.
    std::string m_NotificationPre;
    /// Seconds of every slide.
    float duration = 0.4f;
    /// Ease of every slide.
    platform::Ease easeStyle = platform::Ease::Linear;
    /// The field DebugLog writes on; may be null.
    platform::InputField* input = nullptr;
    platform::Ref<platform::Tween> tweenStopShop, tweenPlayShop, tweenStopRank, tweenPlayRank,
        tweenStopQuest, tweenPlayQuest, tweenStopBag, tweenPlayBag;

    /// Clones the screens and the overlay, then starts the game; once, on the first frame.
    void InitScreen();
    /// Activates the dialogue layer and shows the splash.
    void StartGame();
    /// Asks for a switch to the named screen; the current one is ignored.
    void DisplayScreen(const std::string& screenName);
    /// The switch itself. A name that matches no screen keeps the previous screen, sends no
    /// messages and, on the main menu, switches its buttons back on.
    platform::Task ProcessScreen(std::string screenName);
    /// The scene change and the named messages at the end of a switch.
    void CheckScreenAnimation(platform::GameObject* target, platform::GameObject* prevScreen);
    /// Returns to the previous screen.
    void Back();
    /// Leaves the splash for the main menu.
    void SplashToMain();
    /// Shows or hides the top bar.
    void ShowTopBar(bool active);
    /// Shows the loading overlay for `delayTime` seconds.
    void Loading(float delayTime);
    /// The overlay task.
    platform::Task DisplayLoading(float delayTime);

    void PlayAnimationShop(platform::RectTransform& A);
    void StopAnimationShop(platform::RectTransform& B, float x, std::function<void()> callback);
    void PlayAnimationRank(platform::RectTransform& A);
    void StopAnimationRank(platform::RectTransform& B, float x, std::function<void()> callback);
    void PlayAnimationQuest(platform::RectTransform& A);
    void StopAnimationQuest(platform::RectTransform& B, float x, std::function<void()> callback);
    void PlayAnimationBag(platform::RectTransform& A);
    void StopAnimationBag(platform::RectTransform& B, float x, std::function<void()> callback);

    /// Makes `btn` interactable or not.
    void ChangeStatusButton(platform::Button* btn, bool status);
    /// The display language of the profile (England when there is no profile).
    static Language::Country GetLanguage();
    /// Stores the language and refreshes the main menu's labels.
    void SetLanguage(Language::Country newCountry);
    /// Refreshes each label in order; null does nothing.
    void CheckAndUpdateLanguage(const std::vector<ConvertLanguage*>* m_Texts);
    /// Sends "CheckAndUpdateLanguage" to the current screen.
    void UpdateLanguageTargetScreen();
    /// Writes `data` into the debug field.
    void DebugLog(const std::string& data);

    /// The clone with this exact name, or null.
    platform::GameObject* FindScreen(const std::string& screenName) const;

protected:
    void OnFirstFrame() override;
    void OnQuit() override;

private:
    platform::Ref<platform::Tween> Slide(platform::RectTransform& panel, float x,
                                         std::function<void()> callback);
};
