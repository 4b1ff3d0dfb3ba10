/*
 * Keeps the gold and diamond labels in step with the profile and opens the settings and the shop.
 * Each currency has a label and a shown count. An update compares that count with the profile's
 * and, when they differ, passes both to Count, which tweens the label and stores the new count at
 * the end. The button listeners are attached on the first frame, and both shop buttons go through
 * OpenShopList, which asks UIsManager for the screen and picks the list once it is there.
 */
#include "ui/top_bar.h"

#include <charconv>
#include <string>

#include "app/current_world.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "shop/shop_item_list.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/main_menu.h"
#include "ui/screens.h"
#include "ui/uis_manager.h"

namespace {

void Click() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayAudio(sound->buttonClick);
}

// from_chars reads an optional minus and digits, and leaves value alone when it fails: "250" gives
// 250, "1,250" gives 1, and an empty, non-numeric or overflowing text gives 0.
int ParseCount(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

TopBar* TopBar::Instance() {
    return platform::Instance<TopBar>(CurrentWorld());
}

void TopBar::UpdateInformation() {
    UpdateDiamond();
    UpdateGold();
    if (UserProfile* profile = UserProfile::Instance()) profile->UpdateVersionCode();
}

void TopBar::UpdateGold() {
    UserProfile* profile = UserProfile::Instance();
    if (!profile) return;
    // With 0 owned and 0 shown no count runs, so the label's text has to be written directly. With
    // 0 owned and 30 shown it reads 30, then counts down to 0.
    const int n = profile->datas.user_Gold;
    // A negative shown count is left to the count that follows.
    if (n == 0 && m_TxtGold && gold >= 0) m_TxtGold->SetText(std::to_string(gold));
    if (n != gold) GoldAnimation(gold, n);
}

void TopBar::UpdateDiamond() {
    UserProfile* profile = UserProfile::Instance();
    if (!profile) return;
    const int n = profile->datas.user_Diamond;
    if (n == 0 && m_TxtDiamond && diamond >= 0) m_TxtDiamond->SetText(std::to_string(diamond));
    if (n != diamond) DiamondAnimation(diamond, n);
}

// `shown` refers to a field of this bar and keeps the old count until the tween completes, so the
// bar must outlive the tween.
void TopBar::Count(platform::TextLabel* label, int& shown, int oldValue, int newValue) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayAudio(sound->goldSound);
    platform::TweenDef def;
    def.duration = 1;
    def.ease = easeStyle;
    def.target = &Object();
    // The setter looks the label up through a Ref at each step, so a label that is gone by then is
    // skipped.
    platform::Ref<platform::TextLabel> text(label);
    GetWorld()
        .Tweens()
        .To([oldValue] { return oldValue; },
            [text](int v) {
                if (platform::TextLabel* t = text.Get()) t->SetText(std::to_string(v));
            },
            newValue, def)
        .OnComplete([&shown, newValue] { shown = newValue; });
}

void TopBar::GoldAnimation(int oldValue, int newValue) {
    Count(m_TxtGold, gold, oldValue, newValue);
}

void TopBar::DiamondAnimation(int oldValue, int newValue) {
    Count(m_TxtDiamond, diamond, oldValue, newValue);
}

void TopBar::Init(const std::string& goldStr, const std::string& diamondStr) {
    if (m_TxtGold) m_TxtGold->SetText(goldStr);
    if (m_TxtDiamond) m_TxtDiamond->SetText(diamondStr);
    gold = ParseCount(goldStr);
    diamond = ParseCount(diamondStr);
}

// `callback` is taken by value so that it lives in the coroutine across the wait.
platform::Task TopBar::WaitForDisplayShopScreen(std::function<void()> callback) {
    co_await ShopItemList::WhenShown(GetWorld());
    if (callback) callback();
}

void TopBar::OpenShopList(bool goldList) {
    if (UIsManager* screens = UIsManager::Instance()) screens->DisplayScreen(Screens::shop);
    // DisplayScreen returns before the switch is finished, so the choice of list has to wait for
    // the shop's list to exist.
    StartTask(WaitForDisplayShopScreen([this, goldList] {
        if (auto* list = GetWorld().FindComponent<ShopItemList>()) {
            goldList ? list->GoldListClick() : list->DiamondListClick();
        }
    }));
    Click();
    // The main menu's buttons stay off behind the shop; UIsManager::Back switches them on again.
    if (MainMenu* menu = MainMenu::Instance()) menu->ChangeButtonStatus(false);
}

void TopBar::OnFirstFrame() {
    if (btnSettings) {
        btnSettings->AddListener([this] {
            if (!btnSettings->IsInteractable()) return;
            if (DialogueManager* dialogues = DialogueManager::Instance()) {
                dialogues->DisplayDialogue(DialogueString::settingDlg, 1);
            }
            Click();
            if (MainMenu* menu = MainMenu::Instance()) menu->ChangeButtonStatus(false);
        });
    }
    if (btnShopGold) {
        btnShopGold->AddListener([this] {
            if (btnShopGold->IsInteractable()) OpenShopList(true);
        });
    }
    if (btnShopDiamond) {
        btnShopDiamond->AddListener([this] {
            if (btnShopDiamond->IsInteractable()) OpenShopList(false);
        });
    }
}
