/*
 * Runs the main menu: it wires the buttons to their screens, dresses the Go button for the
 * profile's penguin and keeps icons tinted like their buttons. A tap opens a screen and switches
 * off the whole menu layer, including the top bar, chest and gift box, which are reached through
 * their own instances. OnDisable switches that layer on again, ready for the next visit. Leaving
 * for a run goes through StopAnimation, which raises the loading overlay before the menu
 * deactivates itself.
 */
#include "ui/main_menu.h"

#include "app/current_world.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "online/velo_services.h"
#include "platform/log/log.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/outline.h"
#include "platform/ui/text_label.h"
#include "rewards/chest_timer.h"
#include "rewards/gift_box_timer.h"
#include "shop/shop_item_list.h"
#include "ui/convert_language.h"
#include "ui/screens.h"
#include "ui/top_bar.h"
#include "ui/uis_manager.h"

namespace {

void Click() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayAudio(sound->buttonClick);
}

// Walks the tree depth first. An inactive object is skipped with everything below it, so labels
// hidden at the time of the call are not in the list that UpdateLanguage later refreshes.
void GatherLabels(platform::GameObject& o, std::vector<ConvertLanguage*>& out) {
    if (!o.ActiveInHierarchy()) return;
    for (const auto& c : o.Components()) {
        if (auto* label = dynamic_cast<ConvertLanguage*>(c.get())) out.push_back(label);
    }
    for (platform::Transform* child : o.GetTransform().Children())
        GatherLabels(child->Object(), out);
}

// A null button counts as not interactable, so the handlers return before they change anything.
bool Interactable(const platform::Button* button) {
    return button && button->IsInteractable();
}

// Passes over `own` because the tint was read from it; the button itself keeps that graphic up to
// date.
void TintFace(platform::GameObject& o, const platform::Graphic* own, platform::Color tint) {
    for (const auto& c : o.Components()) {
        auto* graphic = dynamic_cast<platform::Graphic*>(c.get());
        if (graphic && graphic != own) graphic->SetTint(tint);
    }
    for (platform::Transform* child : o.GetTransform().Children()) {
        TintFace(child->Object(), own, tint);
    }
}

}  // namespace

MainMenu* MainMenu::Instance() {
    return platform::Instance<MainMenu>(CurrentWorld());
}

MainMenu::MainMenu() {
    // Lets the method be triggered by its name as a message, without a direct call.
    HandleMessage("StopAnimation", [this] { StopAnimation(); });
}

void MainMenu::OnEnable() {
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundBGMusic();
    UIsManager* screens = UIsManager::Instance();
    if (!screens) return;
    // No previous screen, as on a first showing, counts as not coming from a run, so the bar
    // appears at once.
    platform::GameObject* previous = screens->previousScreen.Get();
    // After a run the bar comes back when the loading overlay hides.
    if (!previous || previous->Name() != Screens::gamePlay) screens->ShowTopBar(true);
}

void MainMenu::OnFirstFrame() {
    if (Velo_Services* server = Velo_Services::Instance()) {
        server->RequestDevice();
    } else {
        platform::Log::Warning("MainMenu: no game server component, the device is not checked");
    }
    UpdateGoButton();
    AttachHandlers();
    if (SoundManager* sound = SoundManager::Instance()) sound->UpdateSound();
    m_Texts.clear();
    GatherLabels(Object(), m_Texts);
}

void MainMenu::OnDisable() {
    // At quit the other menu pieces may already be gone.
    if (!GetWorld().IsQuitting()) ChangeButtonStatus(true);
}

void MainMenu::OnLateUpdate() {
    ShowButtonStates();
}

void MainMenu::ShowButtonStates() {
    // A button's looks tint only its own image; without this a disabled round button keeps a
    // bright icon and caption, and reads as usable.
    for (platform::Button* b : {btnShop, btnQuest, btnRank, btnBag, btnGo}) {
        const platform::Graphic* face = b ? b->TargetGraphic() : nullptr;
        if (face) TintFace(b->Object(), face, face->Tint());
    }
}

// Each handler tests its button again before acting, so a tap that arrives after
// ChangeButtonStatus(false) opens no second screen.
void MainMenu::AttachHandlers() {
    auto screen = [](const char* name) {
        if (UIsManager* screens = UIsManager::Instance()) screens->DisplayScreen(name);
    };
    if (btnGo) {
        btnGo->AddListener([this, screen] {
            if (!Interactable(btnGo)) return;
            screen(Screens::gamePlay);
            Click();
            ChangeButtonStatus(false);
        });
    }
    if (btnShop) {
        btnShop->AddListener([this, screen] {
            if (!Interactable(btnShop)) return;
            screen(Screens::shop);
            // The shop's list may not exist yet when DisplayScreen returns, so the click on it
            // waits in a task.
            StartTask(WaitForDisplayShopScreen([this] {
                if (auto* list = GetWorld().FindComponent<ShopItemList>()) list->ItemListClick();
            }));
            Click();
            ChangeButtonStatus(false);
        });
    }
    if (btnRank) {
        btnRank->AddListener([this, screen] {
            if (!Interactable(btnRank)) return;
            Click();
            screen(Screens::rank);
            ChangeButtonStatus(false);
        });
    }
    if (btnQuest) {
        btnQuest->AddListener([this, screen] {
            if (!Interactable(btnQuest)) return;
            Click();
            ChangeButtonStatus(false);
            screen(Screens::quest);
        });
    }
    auto openBag = [this, screen] {
        // The penguin follows the bag button, which ChangeButtonStatus does switch.
        if (!Interactable(btnBag)) return;
        screen(Screens::bag);
        Click();
        ChangeButtonStatus(false);
    };
    if (btnBag) btnBag->AddListener(openBag);
    if (btnPenguin) btnPenguin->AddListener(openBag);
}

void MainMenu::UpdateGoButton() {
    UserProfile* profile = UserProfile::Instance();
    if (!profile) return;
    const int g = profile->datas.PenguinIndex();
    // The gender indexes the sprites directly. With the two looks the menu template sets, 0 and 1
    // pass, while 2 or -1 logs and leaves sprite and colours as they were.
    if (g < 0 || g >= static_cast<int>(goButtons.size())) {
        platform::Log::Warning("UpdateGoButton: no Go look for gender " + std::to_string(g));
        return;
    }
    if (imgGo) imgGo->sprite = goButtons[g];
    // The colour lists are checked on their own: one shorter than goButtons leaves just that
    // colour unchanged.
    if (txtGo && g < static_cast<int>(txtGoColors.size())) txtGo->color = txtGoColors[g];
    if (txtGoOutLine && g < static_cast<int>(txtGoOutLineColors.size())) {
        txtGoOutLine->effectColor = txtGoOutLineColors[g];
    }
}

// Works in a fixed order: the five menu buttons, settings, chest, the two top bar shop buttons,
// gift box. The first missing piece ends the call, and what was already switched stays switched.
// Without a chest, for example, the menu and settings buttons change but the shop buttons and gift
// box do not.
void MainMenu::ChangeButtonStatus(bool status) {
    const std::vector<platform::Button*> own{btnBag, btnGo, btnQuest, btnRank, btnShop};
    for (platform::Button* b : own) {
        if (!b) {
            platform::Log::Error("ChangeButtonStatus: a main menu button is missing");
            return;
        }
        b->SetInteractable(status);
    }
    TopBar* bar = TopBar::Instance();
    if (!bar || !bar->btnSettings) {
        platform::Log::Error("ChangeButtonStatus: no top bar");
        return;
    }
    bar->btnSettings->SetInteractable(status);
    ChestTimer* chest = ChestTimer::Instance();
    if (!chest || !chest->chestButton) {
        platform::Log::Error("ChangeButtonStatus: no treasure chest, the rest is skipped");
        return;
    }
    chest->chestButton->SetInteractable(status);
    for (platform::Button* shop : {bar->btnShopGold, bar->btnShopDiamond}) {
        if (!shop) {
            platform::Log::Error("ChangeButtonStatus: a top bar shop button is missing");
            return;
        }
        shop->SetInteractable(status);
    }
    GiftBoxTimer* gift = GiftBoxTimer::Instance();
    if (!gift) {
        platform::Log::Error("ChangeButtonStatus: no gift box");
        return;
    }
    gift->UpdateStatus(status);
}

void MainMenu::UpdateLanguage() {
    for (ConvertLanguage* label : m_Texts) {
        if (label) label->UpdateLanguage();
    }
}

// The callback is taken by value so that it lives in the coroutine across the wait; a reference to
// the caller's temporary would dangle by the time the list is shown.
platform::Task MainMenu::WaitForDisplayShopScreen(std::function<void()> callback) {
    co_await ShopItemList::WhenShown(GetWorld());
    if (callback) callback();
}

void MainMenu::StopAnimation() {
    UIsManager* screens = UIsManager::Instance();
    if (!screens) return;
    platform::GameObject* current = screens->targetScreen.Get();
    // The message can also arrive when another screen was chosen; then the menu stays active.
    if (!current || current->Name() != Screens::gamePlay) return;
    // The overlay runs on the screen manager, which stays active; ours would stop below.
    screens->Loading(3);
    if (platform::GameObject* environment = screens->m_Environment.Get()) {
        environment->SetActive(false);
    }
    // Comes last because it fires OnDisable, which makes the buttons interactable again for the
    // return from the run.
    Object().SetActive(false);
}
