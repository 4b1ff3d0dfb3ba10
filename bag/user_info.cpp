/*
 * Applies the player's choices in the bag. A choice goes into the profile first, then to the
 * preview, and last to the live scene objects, whose update calls take no arguments and so rely on
 * the profile being changed already. The bag and its list run the same methods on opening to show
 * the stored outfit, so these must also cope with a choice that is already in place.
 */
#include "bag/user_info.h"

#include <functional>

#include "app/user_profile.h"
#include "bag/penguin_gender.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "run/environment.h"
#include "ui/main_menu.h"

namespace {

// Changes the profile and writes it when the change took: a phone may end the game right after
// a choice, and the next save could be far away.
void ChangeProfile(const std::function<void(UserProfile&)>& change) {
    UserProfile* profile = UserProfile::Instance();
    if (!profile) return;
    // The whole record is compared as text, so reopening the bag with an unchanged outfit causes
    // no write.
    const std::string before = profile->datas.SaveToString();
    change(*profile);
    if (profile->datas.SaveToString() != before) profile->SaveData();
}

void Show(platform::Image* image, const std::string& sprite) {
    if (!image) return;
    image->sprite = sprite;
    // Shown as well as set, because the scarf and head item start hidden and are hidden again when
    // taken off.
    image->Object().SetActive(true);
}

void Hide(platform::Image* image) {
    if (image) image->Object().SetActive(false);
}

}  // namespace

void UserInfo::UpdateUsername(const std::string& _name) {
    if (userName) userName->SetText(_name);
}

void UserInfo::UpdateGend(int gend) {
    // A record from elsewhere may hold any number; the profile's own default is the second one.
    if (gend != 0 && gend != 1) {
        platform::Log::Warning("Bag: no penguin " + std::to_string(gend) + ", showing penguin 1");
        // From here on the number is 0 or 1, which the array lookups below depend on.
        gend = 1;
    }
    ChangeProfile([gend](UserProfile& p) { p.UpdateGender(gend); });
    // The other chooser is cleared before the chosen one is marked, so at most one looks chosen.
    PenguinGender* other = gend == 1 ? gender[0] : gender[1];
    if (other) other->SetActive(false);
    if (PenguinGender* chosen = gender[gend]) chosen->SetActive(true);
    if (MainMenu* menu = MainMenu::Instance()) menu->UpdateGoButton();
    if (Environment* environment = Environment::Instance()) environment->UpdateSkin();
    UpdatePengin(penguinSprites[gend]);
}

void UserInfo::UpdateSurf(const std::string& sprite) {
    // The list passes an empty name when the stored id has no sprite; returning here keeps the
    // profile's id as it is.
    if (sprite.empty()) return;
    ChangeProfile([&sprite](UserProfile& p) { p.UpdateSurf(sprite); });
    if (imgSurf) imgSurf->sprite = sprite;
    if (Environment* environment = Environment::Instance()) environment->UpdateSurf();
}

void UserInfo::UpdateHeadItem(const std::string& sprite) {
    if (sprite.empty()) return;
    ChangeProfile([&sprite](UserProfile& p) { p.UpdateHead(sprite); });
    UserProfile* profile = UserProfile::Instance();
    // Read back after the change, since the profile decides what is worn: if it now holds no head
    // item, the preview hides it instead of showing the sprite. Without a profile the sprite is
    // shown but not stored.
    if (profile && profile->datas.headItemID.empty()) {
        Hide(imgHeadItem);
    } else {
        Show(imgHeadItem, sprite);
    }
    if (Environment* environment = Environment::Instance()) environment->UpdateHeadItem();
}

void UserInfo::UpdateScarf(const std::string& sprite) {
    if (sprite.empty()) return;
    ChangeProfile([&sprite](UserProfile& p) { p.UpdateScarf(sprite); });
    UserProfile* profile = UserProfile::Instance();
    // As for the head item, the id left in the profile decides between hiding and showing.
    if (profile && profile->datas.scarfID.empty()) {
        Hide(imgScarf);
    } else {
        Show(imgScarf, sprite);
    }
    if (Environment* environment = Environment::Instance()) environment->UpdateScarf();
}

void UserInfo::ResetPhuKien() {
    // The preview is cleared even when there is no profile to change.
    Hide(imgScarf);
    Hide(imgHeadItem);
    ChangeProfile([](UserProfile& p) { p.ResetPhuKien(); });
    if (Environment* environment = Environment::Instance()) {
        // Both come after the profile's reset, so that the scene does not redraw the old items.
        environment->UpdateHeadItem();
        environment->UpdateScarf();
    }
}

void UserInfo::UpdatePengin(const std::string& sprite) {
    if (imgPenguin) imgPenguin->sprite = sprite;
}
