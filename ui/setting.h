#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace platform {
class Button;
class Dropdown;
class GameObject;
class Toggle;
}  // namespace platform
class ConvertLanguage;
class UIsManager;

/// The settings dialogue: the language list with its flags, the sound toggle, the about pages,
/// the privacy policy and the store page.
class Setting : public platform::Component {
public:
    /// The live settings dialogue, or null.
    static Setting* Instance();

    /// The dialogue's panel.
    platform::GameObject* child = nullptr;
    /// The language list.
    platform::Dropdown* m_Drop = nullptr;
    /// The dialogue's own translatable labels, gathered on activation.
    std::vector<ConvertLanguage*> m_TextList;
    /// Flag sprites: English, then Vietnamese.
    std::vector<std::string> flags;
    /// The list's captions, in the same order.
    std::vector<std::string> languages;
    platform::Button* backBtton = nullptr;
    platform::Button* btnConnectGS = nullptr;
    platform::Button* btnAbout = nullptr;
    platform::Button* btnPrivacyPolicy = nullptr;
    /// The sound toggle.
    platform::Toggle* m_On = nullptr;
    /// The screen manager, taken on the first frame.
    UIsManager* mUIs = nullptr;
    /// The about panel.
    platform::GameObject* g_AboutInfo = nullptr;

    /// The toggle shows on exactly when the profile's sound is on.
    void OnOffToggle();
    /// The list shows the current language.
    void InitDropLanguage();
    /// 0 English, 1 Vietnamese; any other value changes nothing. The dialogue's labels are
    /// refreshed in every case.
    void ChangeLanguage(int value);
    /// Opens the about panel.
    void ShowAboutInfo();
    /// Opens `link` in the browser.
    void LinkClick(const std::string& link);

protected:
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;
};
