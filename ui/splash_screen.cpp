#include "ui/splash_screen.h"

#include "app/user_profile.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "ui/convert_language.h"
#include "ui/screens.h"
#include "ui/ui_factory.h"
#include "ui/uis_manager.h"

namespace {

using platform::GameObject;

// Where the penguin stands on the emblem's surfboard, in the emblem's own units (900 x 700).
constexpr platform::Vector2 kPenguinAt{-32.5f, 116.0f};
constexpr platform::Vector2 kPenguinSize{260.4f, 322.4f};
constexpr float kPenguinLean = 10.0f;  // degrees, leaning back with the board

GameObject& Root(GameObject& object) {
    GameObject* root = &object;
    while (const platform::Transform* parent = root->GetTransform().Parent()) {
        root = &parent->Object();
    }
    return *root;
}

void RefreshLanguage(GameObject& object) {
    if (auto* label = object.GetComponent<ConvertLanguage>()) label->UpdateLanguage();
    for (const platform::Transform* child : object.GetTransform().Children()) {
        RefreshLanguage(child->Object());
    }
}

}  // namespace

SplashScreen::SplashScreen() {
    HandleMessage("StopAnimation", [this] { StopAnimation(); });
}

void SplashScreen::OnCreate() {
    const platform::Transform* logo = GetTransform().Find("logo");
    if (!logo) {
        platform::Log::Warning("Splash: no logo to put the penguin on");
        return;
    }
    GameObject& penguin = UiFactory::Rect(GetWorld(), &logo->Object(), "penguin",
                                          UiFactory::At({0.5f, 0.5f}, kPenguinAt, kPenguinSize));
    penguin.GetTransform().localEulerAngles = {0, 0, kPenguinLean};
    m_Penguin = &UiFactory::AddImage(penguin, penguins[1]);
}

void SplashScreen::OnEnable() {
    ShowPlayersPenguin();
}

void SplashScreen::OnFirstFrame() {
    // The start-up copy is built before the profile is read: it follows the player's choices now,
    // before its first frame is drawn.
    ShowPlayersPenguin();
    RefreshLanguage(Object());
    if (IsScreenManagers()) RemoveStandIns();
    StartTask(Wait3Seconds());
}

// The start-up scene's copy covered the wait for the menus, drawn on top; it goes at the end of
// this frame, once every label of this one is filled, so the picture never blinks.
void SplashScreen::RemoveStandIns() {
    GameObject& mine = Root(Object());
    for (SplashScreen* other : GetWorld().FindComponents<SplashScreen>()) {
        GameObject& root = Root(other->Object());
        if (&root != &mine) GetWorld().Destroy(root);
    }
}

platform::Task SplashScreen::Wait3Seconds() {
    co_await platform::WaitSeconds{duration};
    if (!IsScreenManagers()) co_return;
    if (UIsManager* screens = UIsManager::Instance()) screens->SplashToMain();
}

void SplashScreen::StopAnimation() {
    Object().SetActive(false);
}

bool SplashScreen::IsScreenManagers() const {
    const UIsManager* screens = UIsManager::Instance();
    return screens && screens->FindScreen(Screens::splash) == &Object();
}

void SplashScreen::ShowPlayersPenguin() {
    if (!m_Penguin) return;
    const UserProfile* profile = UserProfile::Instance();
    m_Penguin->sprite = penguins[profile ? profile->datas.PenguinIndex() : 1];
}
