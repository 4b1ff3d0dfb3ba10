/*
 * Runs the settings dialogue. The first frame wires the buttons, the language list and the sound
 * toggle, then sets the list and the toggle to the stored choices. From then on a tap or a choice
 * goes through its listener to the screen manager, the user profile or the device. Activation
 * gathers the labels to retranslate if none are held yet, and deactivation makes the close button
 * usable again.
 */
#include "ui/setting.h"

#include <functional>

#include "app/current_world.h"
#include "app/game_settings.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "online/velo_gs.h"
#include "platform/device/device_info.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/settings/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/toggle.h"
#include "ui/convert_language.h"
#include "ui/dialogue_manager.h"
#include "ui/main_menu.h"
#include "ui/uis_manager.h"

namespace {

void Click() {
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
}

// The labels of the active objects at and under `o`.
void GatherLabels(const platform::GameObject& o, std::vector<ConvertLanguage*>& out) {
    // An inactive object ends the walk for its whole branch, even for children that are active
    // themselves.
    if (!o.ActiveInHierarchy()) return;
    for (const auto& c : o.Components()) {
        if (auto* label = dynamic_cast<ConvertLanguage*>(c.get())) out.push_back(label);
    }
    for (const platform::Transform* t : o.GetTransform().Children()) GatherLabels(t->Object(), out);
}

}  // namespace

Setting* Setting::Instance() {
    return platform::Instance<Setting>(CurrentWorld());
}

void Setting::OnFirstFrame() {
    // Taken before the listeners are wired: the close button and ChangeLanguage both go through
    // this pointer and skip their work while it is null.
    if (!mUIs) mUIs = UIsManager::Instance();
    if (backBtton) {
        backBtton->AddListener([this] {
            if (mUIs) mUIs->ChangeStatusButton(backBtton, false);
            Click();
            if (DialogueManager* dialogues = DialogueManager::Instance(); dialogues && child) {
                dialogues->DisplayDialogue(*child, 0);
            }
            if (MainMenu* menu = MainMenu::Instance()) menu->ChangeButtonStatus(true);
        });
    }
    if (btnConnectGS) {
        btnConnectGS->AddListener([this] {
            Click();
            // Signing in is not offered: the game service counts as signed in.
            btnConnectGS->SetInteractable(false);
        });
    }
    if (btnAbout) {
        btnAbout->AddListener([this] {
            Click();
            ShowAboutInfo();
        });
    }
    if (btnPrivacyPolicy) {
        btnPrivacyPolicy->AddListener([this] {
            Click();
            LinkClick(GetWorld().GetSettings().Get(game_settings::kPrivacyPolicy));
        });
    }
    if (m_Drop) {
        m_Drop->options.clear();
        // At most two entries, and none past the shorter list: two captions with one flag give
        // only entry 0. An entry's index is the value ChangeLanguage receives, so both lists must
        // keep the order English, Vietnamese.
        for (size_t i = 0; i < 2 && i < languages.size() && i < flags.size(); ++i) {
            m_Drop->options.push_back({languages[i], flags[i]});
        }
        m_Drop->onValueChanged.AddListener([this](int index) { ChangeLanguage(index); });
    }
    if (m_On) {
        m_On->onValueChanged.AddListener([](bool isOn) {
            UserProfile* profile = UserProfile::Instance();
            if (!profile) return;
            profile->UpdateSound(isOn);
            profile->SaveData();  // a choice in the settings survives a kill right after it
        });
    }
    OnOffToggle();
    InitDropLanguage();
}

void Setting::OnEnable() {
    // Filled lists are kept, so later activations reuse the same pointers and do not pick up
    // labels that became active since.
    if (m_TextList.empty()) GatherLabels(Object(), m_TextList);
    if (btnConnectGS && Velo_GS::Instance()) btnConnectGS->SetInteractable(false);
}

void Setting::OnDisable() {
    // The close button's own listener passes it to ChangeStatusButton with false; it must take
    // taps again when the dialogue is next shown.
    if (backBtton) backBtton->SetInteractable(true);
}

void Setting::OnOffToggle() {
    const UserProfile* profile = UserProfile::Instance();
    // Shown as it is stored; the stored value is not written back.
    if (m_On && profile) m_On->SetIsOn(profile->datas.sound == 1, false);
}

void Setting::InitDropLanguage() {
    if (!m_Drop) return;
    // Any country other than England shows entry 1.
    m_Drop->SetValue(UIsManager::GetLanguage() == Language::Country::England ? 0 : 1, false);
    m_Drop->RefreshShownValue();
}

void Setting::ChangeLanguage(int value) {
    // The index becomes the country by a plain cast, so the list's order and the enumeration's
    // must agree; the check keeps a value such as 2 from being cast.
    if ((value == 0 || value == 1) && mUIs) {
        mUIs->SetLanguage(static_cast<Language::Country>(value));
        if (UserProfile* profile = UserProfile::Instance()) profile->SaveData();  // as the sound
    }
    if (mUIs) mUIs->CheckAndUpdateLanguage(&m_TextList);
}

void Setting::ShowAboutInfo() {
    if (g_AboutInfo) g_AboutInfo->SetActive(true);
}

void Setting::LinkClick(const std::string& link) {
    if (platform::DeviceInfo* device = GetWorld().Services().device) {
        if (!device->OpenURL(link)) platform::Log::Warning("Could not open " + link);
        return;
    }
    platform::Log::Info("OpenURL: " + link);
}
