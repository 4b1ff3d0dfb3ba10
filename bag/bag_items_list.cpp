/*
 * On activation, puts the stored outfit on the bag's preview, then starts a task that adds the
 * missing cells at the end of the frame. Item ids, sprite names and cell names are the same
 * strings, so one lookup by name finds an item's picture and also tells its kind.
 */
#include "bag/bag_items_list.h"

#include <any>

#include "app/user_profile.h"
#include "bag/bag.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scrollbar.h"

namespace {

// The first sprite named `id`, or "" when there is none (an empty id matches nothing).
std::string Named(const std::vector<std::string>& sprites, const std::string& id) {
    for (const std::string& sprite : sprites) {
        if (sprite == id) return sprite;
    }
    return "";
}

}  // namespace

void Bag_ItemsList::OnEnable() {
    if (!bag) bag = Bag::Instance();
    UpdateBagList();
}

void Bag_ItemsList::UpdateBagList() {
    UserProfile* profile = UserProfile::Instance();
    if (Bag* owner = bag.Get(); owner && profile) {
        // An id without a sprite gives an empty name, which UserInfo ignores, leaving that part of
        // the preview as it was.
        owner->userInfo.UpdateSurf(Named(imgSurfs, profile->datas.surfID));
        owner->userInfo.UpdateHeadItem(Named(imgHeadItems, profile->datas.headItemID));
        owner->userInfo.UpdateScarf(Named(imgScarfs, profile->datas.scarfID));
    }
    StartTask(CreateItemsInBag());
}

bool Bag_ItemsList::HasCell(const std::string& id) const {
    for (const auto& cell : itemsInBag) {
        // A cell whose object is gone does not count, so its item gets a new one.
        if (const platform::GameObject* o = cell.Get(); o && o->Name() == id) return true;
    }
    return false;
}

platform::Task Bag_ItemsList::CreateItemsInBag() {
    co_await platform::EndOfFrame{};
    if (m_Scrollbar) m_Scrollbar->SetValue(1);
    UserProfile* profile = UserProfile::Instance();
    if (!profile || !m_contents) co_return;
    // A copy, so that the loop does not depend on the profile's own list while cells are made.
    const std::vector<std::string> owned = profile->datas.itemsInBag;
    for (const std::string& id : owned) {
        // The list of cells grows inside this loop, so an id owned twice still gets one cell.
        if (HasCell(id)) continue;
        const std::string icon = Named(icons, id);
        const std::string surf = Named(imgSurfs, id);
        const std::string head = Named(imgHeadItems, id);
        const std::string scarf = Named(imgScarfs, id);
        // Packs, gold and diamonds, and anything else without a picture have no place here.
        if (icon.empty()) continue;
        platform::GameObject* cell = GetWorld().Clone(itemInBagPre, &m_contents->Object());
        if (!cell) co_return;
        cell->SetName(id);
        cell->SendMessage("SetIcon", std::any(icon));
        // The first kind that matches wins and one message is sent, which keeps at most one sprite
        // set in the cell.
        if (!surf.empty()) {
            cell->SendMessage("Setsurfs", std::any(surf));
        } else if (!head.empty()) {
            cell->SendMessage("Setheaditems", std::any(head));
        } else if (!scarf.empty()) {
            cell->SendMessage("Setscarfs", std::any(scarf));
        }
        itemsInBag.emplace_back(cell);
    }
}
