/*
 * Creates the cards of three offer lists under one shared content panel, then switches lists by
 * activating one and deactivating the others. A group button's click scrolls to the top and calls
 * ShowList, which sets each list's cards and button sprite and then lays out whatever is active.
 * Positions follow the order of the content's children, not the lists of Refs.
 */
#include "shop/shop_item_list.h"

#include <algorithm>

#include "app/current_world.h"
#include "app/sound_manager.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scrollbar.h"

using platform::GameObject;
using platform::Ref;

ShopItemList* ShopItemList::Instance() {
    return platform::Instance<ShopItemList>(CurrentWorld());
}

void ShopItemList::OnFirstFrame() {
    CreateItemsList();
    auto click = [] {
        if (SoundManager* sound = SoundManager::Instance()) sound->PlayAudio(sound->buttonClick);
    };
    if (btnItemsList) {
        btnItemsList->AddListener([this, click] {
            ItemListClick();
            click();
        });
    }
    if (btnGoldList) {
        btnGoldList->AddListener([this, click] {
            GoldListClick();
            click();
        });
    }
    if (btnDiamondList) {
        btnDiamondList->AddListener([this, click] {
            DiamondListClick();
            click();
        });
    }
}

// Only the scroll position is reset; the list shown last stays chosen when the shop is opened
// again.
void ShopItemList::OnEnable() {
    ScrollToTop();
}

void ShopItemList::OnLateUpdate() {
    if (!m_Scrollbar) return;
    // A group that fits in the view has nothing to scroll: no bar.
    const bool needed = m_Scrollbar->Size() < 0.999f;
    GameObject& bar = m_Scrollbar->Object();
    if (bar.ActiveSelf() != needed) bar.SetActive(needed);
}

void ShopItemList::ScrollToTop() {
    if (m_Scrollbar) m_Scrollbar->SetValue(1);
}

void ShopItemList::Clone(const std::vector<std::string>& templates,
                         std::vector<Ref<GameObject>>& into) {
    if (!m_content) return;
    for (const std::string& name : templates) {
        GameObject* clone = GetWorld().Clone(name, &m_content->Object());
        if (!clone) continue;  // the lookup has logged the name
        into.emplace_back(clone);
        // Cards start inactive, so ShowList alone decides which ones appear.
        clone->SetActive(false);
    }
}

// Clone appends to the lists, so a second call would double the cards.
void ShopItemList::CreateItemsList() {
    ScrollToTop();
    Clone(preGolds, goldsList);
    Clone(preDiamonds, diamondsList);
    Clone(preItems, itemsList);
    ShowList(false, false, true);
    m_Built = true;
}

void ShopItemList::ItemListClick() {
    ScrollToTop();
    ShowList(false, false, true);
}

void ShopItemList::GoldListClick() {
    ScrollToTop();
    ShowList(true, false, false);
}

void ShopItemList::DiamondListClick() {
    ScrollToTop();
    ShowList(false, true, false);
}

void ShopItemList::ShowList(bool gold, bool diamond, bool item) {
    DisplayGoldsList(gold);
    DisplayDiamondsList(diamond);
    DisplayItemsList(item);
    // Layout comes last because it counts the cards that the three calls above left active.
    LayOutShownOffers();
}

void ShopItemList::DisplayGoldsList(bool status) {
    Display(goldsList, btnGoldList, status);
}

void ShopItemList::DisplayDiamondsList(bool status) {
    Display(diamondsList, btnDiamondList, status);
}

void ShopItemList::DisplayItemsList(bool status) {
    Display(itemsList, btnItemsList, status);
}

void ShopItemList::Display(std::vector<Ref<GameObject>>& group, platform::Button* button,
                           bool status) {
    // Sprite 0 marks a list that is off, sprite 1 the one on view. With fewer than two sprites the
    // cards are still switched.
    if (imgsButton.size() >= 2) {
        ChangeButtonImage(button, imgsButton[status ? 1 : 0]);
    } else {
        platform::Log::Warning("ShopItemList: the group buttons need two sprites");
    }
    for (const Ref<GameObject>& offer : group) {
        if (GameObject* o = offer.Get()) o->SetActive(status);
    }
}

void ShopItemList::ChangeButtonImage(platform::Button* button, const std::string& sprite) {
    // currentGroup is the button handled last, not the list on view. ShowList goes through gold,
    // diamond and items in turn, so with three distinct buttons each differs from the one before
    // and is repainted.
    if (button == currentGroup) return;
    currentGroup = button;
    if (!button) return;
    if (auto* image = button->Object().GetComponent<platform::Image>()) image->sprite = sprite;
}

void ShopItemList::LayOutShownOffers() {
    if (!m_content) return;
    // At least one column, since perRow is a divisor below.
    const int perRow = std::max(1, columns);
    const float rowWidth = perRow * cellSize.x + (perRow - 1) * spacing.x;
    int shown = 0;
    for (platform::Transform* child : m_content->GetTransform().Children()) {
        // Hidden cards take no slot, so the shown ones close up without gaps.
        if (!child->Object().ActiveSelf()) continue;
        auto* rect = child->Object().GetComponent<platform::RectTransform>();
        if (!rect) continue;
        const int column = shown % perRow;
        const int row = shown / perRow;
        rect->SetAnchor({0.5f, 1});
        rect->pivot = {0.5f, 1};
        rect->sizeDelta = cellSize;
        // Centres the full row on the top middle anchor. With 3 columns, width 100 and spacing 10,
        // rowWidth is 320 and the columns sit at -110, 0 and 110. Rows go down, hence the negative
        // y.
        rect->anchoredPosition = {
            -rowWidth / 2 + cellSize.x / 2 + column * (cellSize.x + spacing.x),
            -(margin + row * (cellSize.y + spacing.y))};
        ++shown;
    }
    // Rounds up: 7 cards in 3 columns make (7 + 2) / 3 = 3 rows. No cards make 0 rows, and the max
    // below then leaves just the two margins.
    const int rows = (shown + perRow - 1) / perRow;
    m_content->sizeDelta.y =
        2 * margin + rows * cellSize.y + static_cast<float>(std::max(0, rows - 1)) * spacing.y;
}
