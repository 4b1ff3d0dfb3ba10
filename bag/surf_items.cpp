/*
 * Holds what one cell of the list equips. The list's messages store the icon and one sprite name
 * after the cell is cloned; a tap later reads which name is set and passes it through the bag to
 * UserInfo, which updates the profile and the preview.
 */
#include "bag/surf_items.h"

#include "app/sound_manager.h"
#include "bag/bag.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

SurfItems::SurfItems() {
    HandleMessage<std::string>("SetIcon", [this](const std::string& s) { SetIcon(s); });
    HandleMessage<std::string>("Setsurfs", [this](const std::string& s) { Setsurfs(s); });
    HandleMessage<std::string>("Setheaditems", [this](const std::string& s) { Setheaditems(s); });
    HandleMessage<std::string>("Setscarfs", [this](const std::string& s) { Setscarfs(s); });
}

void SurfItems::SetIcon(const std::string& sprite) {
    if (icon) icon->sprite = sprite;
}

void SurfItems::Setsurfs(const std::string& sprite) {
    // Only stored: nothing is equipped until the cell is tapped.
    imgSurf = sprite;
}

void SurfItems::Setheaditems(const std::string& sprite) {
    imgHeadItem = sprite;
}

void SurfItems::Setscarfs(const std::string& sprite) {
    imgScarf = sprite;
}

void SurfItems::UpdateSurf() {
    // The bag is looked up at each tap; without a live one nothing is equipped.
    if (Bag* bag = Bag::Instance()) bag->userInfo.UpdateSurf(imgSurf);
}

void SurfItems::UpdateHeadItem() {
    if (Bag* bag = Bag::Instance()) bag->userInfo.UpdateHeadItem(imgHeadItem);
}

void SurfItems::UpdateScarf() {
    if (Bag* bag = Bag::Instance()) bag->userInfo.UpdateScarf(imgScarf);
}

void SurfItems::OnFirstFrame() {
    if (!btnItem) return;
    btnItem->AddListener([this] {
        // The field that is filled tells the item's kind.
        if (!imgSurf.empty()) {
            UpdateSurf();
        } else if (!imgHeadItem.empty()) {
            UpdateHeadItem();
        } else if (!imgScarf.empty()) {
            UpdateScarf();
        }
        // Played for all three kinds, and also when the cell has nothing to equip.
        if (SoundManager* sound = SoundManager::Instance()) sound->PlayAudio(sound->surfSelect);
    });
}
