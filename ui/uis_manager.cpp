/*
 * Clones the screens on the first frame and then switches between them by name. DisplayScreen
 * starts ProcessScreen, a task that moves targetScreen to previousScreen, waits briefly, activates
 * the new screen and lets CheckScreenAnimation message both. Those two refs are the state that
 * Back and the language refresh rely on. Screens animate themselves on the messages, and the Play
 * and Stop methods offer the slides for it. Entering gamePlay loads the run scene, and going from
 * there to main loads the menu scene.
 */
#include "ui/uis_manager.h"

#include "app/current_world.h"
#include "app/game_scenes.h"
#include "app/user_profile.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "ui/convert_language.h"
#include "ui/main_menu.h"
#include "ui/screens.h"

using platform::GameObject;

namespace {
// Seconds between clearing the current screen and activating the next.
constexpr double kSwitchWait = 0.05;
}

UIsManager* UIsManager::Instance() {
    return platform::Instance<UIsManager>(CurrentWorld());
}

void UIsManager::OnFirstFrame() {
    // When the menu scene is loaded again, the first manager and its screens carry on.
    if (platform::KeepSingleInstance(*this)) InitScreen();
}

// Slide's tweens hold raw panel pointers, so none may run on past the quit. This stops every tween
// of the world, not just the slides.
void UIsManager::OnQuit() {
    GetWorld().Tweens().KillAll();
}

void UIsManager::InitScreen() {
    m_ScreensList.clear();
    for (const std::string& name : m_ScreenDatas) {
        GameObject* clone = GetWorld().Clone(name, &Object());
        // A template that yields no clone is skipped, so m_ScreensList can be shorter than
        // m_ScreenDatas and their indexes need not match.
        if (!clone) continue;
        // FindScreen compares names exactly, so the clone must bear its template's name.
        clone->SetName(name);
        clone->SetActive(false);
        m_ScreensList.emplace_back(clone);
    }
    if (!m_ScreensList.empty()) {
        // The last clone is switched on here without becoming targetScreen.
        if (GameObject* last = m_ScreensList.back().Get()) last->SetActive(true);
    }
    // The overlay is kept out of m_ScreensList, so DisplayScreen cannot switch to it; only
    // DisplayLoading turns it on.
    if (GameObject* loading = GetWorld().Clone(m_LoadPre, &Object())) {
        loading->SetName(m_LoadPre);
        loading->SetActive(false);
        m_Loading = loading;
    }
    if (!m_NotificationPre.empty()) {
        if (GameObject* banner = GetWorld().Clone(m_NotificationPre, &Object())) {
            banner->SetName(m_NotificationPre);
        }
    }
    // This comes last because StartGame looks its screens up in the list filled above.
    StartGame();
}

void UIsManager::StartGame() {
    // The dialogue layer is activated directly, not through DisplayScreen, so it stays on beside
    // the pages and never becomes the previous screen.
    if (GameObject* dialogues = FindScreen(Screens::dialogue_Manager)) dialogues->SetActive(true);
    DisplayScreen(Screens::splash);
}

GameObject* UIsManager::FindScreen(const std::string& screenName) const {
    for (const auto& screen : m_ScreensList) {
        if (GameObject* o = screen.Get(); o && o->Name() == screenName) return o;
    }
    return nullptr;
}

void UIsManager::DisplayScreen(const std::string& screenName) {
    if (GameObject* current = targetScreen.Get(); current && current->Name() == screenName) return;
    StartTask(ProcessScreen(screenName));
}

// The name is taken by value because the task outlives the caller's string. Nothing here
// deactivates the screen being left; it only gets the StopAnimation message.
platform::Task UIsManager::ProcessScreen(std::string screenName) {
    // If targetScreen is already empty, previousScreen keeps its value.
    if (GameObject* current = targetScreen.Get()) {
        previousScreen = current;
        targetScreen.Reset();
    }
    co_await platform::WaitSeconds{kSwitchWait};
    if (GameObject* found = FindScreen(screenName)) {
        targetScreen = found;
        found->SetActive(true);
    } else if (GameObject* previous = previousScreen.Get()) {
        platform::Log::Warning("DisplayScreen: no screen named " + screenName + ", staying on " +
                               previous->Name());
        previous->SetActive(true);
        targetScreen = previous;
        // Staying is no switch: no messages (a sliding screen would slide itself away), and the
        // main menu, which switched its buttons off before asking, gets them back as in Back().
        if (previous->Name() == Screens::main) {
            if (MainMenu* menu = MainMenu::Instance()) menu->ChangeButtonStatus(true);
        }
        co_return;
    }
    // On the first switch, to the splash, there is no screen to leave, so no messages are sent.
    // Going on to main, previousScreen is the splash and both get theirs.
    if (!previousScreen) {
        co_await platform::NextFrame{};
    } else {
        CheckScreenAnimation(targetScreen.Get(), previousScreen.Get());
    }
    // The run scene loads only after the messages are sent; the way back to the menu scene is in
    // CheckScreenAnimation.
    if (screenName == Screens::gamePlay) {
        ShowTopBar(false);
        GetWorld().LoadScene(kRunScene);
    }
}

void UIsManager::CheckScreenAnimation(GameObject* target, GameObject* prevScreen) {
    if (target && prevScreen && target->Name() == Screens::main &&
        prevScreen->Name() == Screens::gamePlay) {
        GetWorld().LoadScene(kMenuScene);
    }
    if (target) target->SendMessage("PlayAnimation");
    if (GameObject* previous = previousScreen.Get()) previous->SendMessage("StopAnimation");
}

// History is one step deep. From main to the shop, Back returns to main and makes the shop the
// previous screen, so a second Back would open the shop again.
void UIsManager::Back() {
    if (MainMenu* menu = MainMenu::Instance()) menu->ChangeButtonStatus(true);
    if (GameObject* previous = previousScreen.Get()) {
        DisplayScreen(previous->Name());
    } else {
        platform::Log::Warning("Back: there is no previous screen");
    }
}

void UIsManager::SplashToMain() {
    DisplayScreen(Screens::main);
    // The switch is still waiting at this point, so the environment is on before the main menu is
    // activated.
    if (GameObject* environment = m_Environment.Get()) environment->SetActive(true);
}

void UIsManager::ShowTopBar(bool active) {
    if (GameObject* bar = FindScreen(Screens::topBar)) bar->SetActive(active);
}

void UIsManager::Loading(float delayTime) {
    StartTask(DisplayLoading(delayTime));
}

platform::Task UIsManager::DisplayLoading(float delayTime) {
    if (GameObject* overlay = m_Loading.Get()) overlay->SetActive(true);
    co_await platform::WaitSeconds{delayTime};
    // The overlay is looked up again because it may have gone during the wait.
    if (GameObject* overlay = m_Loading.Get()) overlay->SetActive(false);
}

// The slide starts from wherever the panel stands and ends at `x` with y at 0. The tween uses the
// raw panel pointer, so the panel must exist as long as the tween runs.
platform::Ref<platform::Tween> UIsManager::Slide(platform::RectTransform& panel, float x,
                                                 std::function<void()> callback) {
    platform::TweenDef def;
    def.duration = duration;
    def.ease = easeStyle;
    def.target = &panel.Object();
    platform::RectTransform* p = &panel;
    platform::Tween& tween = GetWorld().Tweens().To(
        [p] { return p->anchoredPosition; }, [p](platform::Vector2 v) { p->anchoredPosition = v; },
        platform::Vector2{x, 0}, def);
    if (callback) tween.OnComplete(std::move(callback));
    return &tween;
}

// The Play methods bring a page to rest at x 0. The Stop methods move it to the caller's `x` and
// then run the callback, if there is one. Each page stores its tweens in its own fields, so one
// page's slide does not replace another's.
void UIsManager::PlayAnimationShop(platform::RectTransform& A) {
    tweenPlayShop = Slide(A, 0, {});
}
void UIsManager::StopAnimationShop(platform::RectTransform& B, float x,
                                   std::function<void()> callback) {
    tweenStopShop = Slide(B, x, std::move(callback));
}
void UIsManager::PlayAnimationRank(platform::RectTransform& A) {
    tweenPlayRank = Slide(A, 0, {});
}
void UIsManager::StopAnimationRank(platform::RectTransform& B, float x,
                                   std::function<void()> callback) {
    tweenStopRank = Slide(B, x, std::move(callback));
}
void UIsManager::PlayAnimationQuest(platform::RectTransform& A) {
    tweenPlayQuest = Slide(A, 0, {});
}
void UIsManager::StopAnimationQuest(platform::RectTransform& B, float x,
                                    std::function<void()> callback) {
    tweenStopQuest = Slide(B, x, std::move(callback));
}
void UIsManager::PlayAnimationBag(platform::RectTransform& A) {
    tweenPlayBag = Slide(A, 0, {});
}
void UIsManager::StopAnimationBag(platform::RectTransform& B, float x,
                                  std::function<void()> callback) {
    tweenStopBag = Slide(B, x, std::move(callback));
}

void UIsManager::ChangeStatusButton(platform::Button* btn, bool status) {
    if (btn) btn->SetInteractable(status);
}

Language::Country UIsManager::GetLanguage() {
    UserProfile* profile = UserProfile::Instance();
    return profile ? profile->datas.country : Language::Country::England;
}

void UIsManager::SetLanguage(Language::Country newCountry) {
    // The profile is changed first, because GetLanguage reads it and labels refreshed earlier
    // would still see the old language.
    if (UserProfile* profile = UserProfile::Instance()) profile->SetLanguage(newCountry);
    if (MainMenu* menu = MainMenu::Instance()) menu->UpdateLanguage();
    // Every label on screen follows at once, not only the menu's and the dialogue's own; the
    // hidden ones read the language when they are next shown.
    for (ConvertLanguage* label : GetWorld().FindComponents<ConvertLanguage>()) {
        label->UpdateLanguage();
    }
}

void UIsManager::CheckAndUpdateLanguage(const std::vector<ConvertLanguage*>* m_Texts) {
    if (!m_Texts) return;
    for (ConvertLanguage* label : *m_Texts) {
        if (label) label->UpdateLanguage();
    }
}

void UIsManager::UpdateLanguageTargetScreen() {
    // During a switch targetScreen is empty, and the message is not sent.
    if (GameObject* current = targetScreen.Get()) current->SendMessage("CheckAndUpdateLanguage");
}

void UIsManager::DebugLog(const std::string& data) {
    if (input) input->SetText(data);
}
