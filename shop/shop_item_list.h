#pragma once

#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/vector3.h"
#include "platform/scene/world.h"

namespace platform {
class Button;
class RectTransform;
class Scrollbar;
}  // namespace platform

/// The shop's scrolling list of offers: the items, gold and diamond groups, of which one is shown
/// at a time, each chosen by its group button. The offers are cloned from their templates on the
/// list's first frame and kept; the shown ones are laid out in a grid.
class ShopItemList : public platform::Component {
public:
    /// The live list, or null when the shop is not shown.
    static ShopItemList* Instance();

    /// Offer templates of the gold, diamond and items groups, each in display order.
    std::vector<std::string> preGolds, preDiamonds, preItems;
    /// The clones made from them, in the same order.
    std::vector<platform::Ref<platform::GameObject>> goldsList, diamondsList, itemsList;
    /// The content of the scrolling list; parent of every clone.
    platform::RectTransform* m_content = nullptr;
    /// The three group buttons.
    platform::Button* btnItemsList = nullptr;
    platform::Button* btnGoldList = nullptr;
    platform::Button* btnDiamondList = nullptr;
    /// The group buttons' sprites: [0] for a hidden group, [1] for the shown one.
    std::vector<std::string> imgsButton{"tab_off", "tab_on"};
    /// The list's scrollbar; 1 is the top.
    platform::Scrollbar* m_Scrollbar = nullptr;
    /// The group button whose picture was set last.
    platform::Button* currentGroup = nullptr;

    /// The grid of shown offers: columns, the size of one offer, the gaps between them and the
    /// margin above the first row and below the last, in reference units.
    int columns = 2;
    platform::Vector2 cellSize{440, 560};
    platform::Vector2 spacing{36, 36};
    float margin = 24;

    /// Clones every offer under the content and shows the items group.
    void CreateItemsList();
    /// Scrolls to the top and shows only the items group.
    void ItemListClick();
    /// Scrolls to the top and shows only the gold group.
    void GoldListClick();
    /// Scrolls to the top and shows only the diamond group.
    void DiamondListClick();
    /// Shows or hides each group, then lays out the shown offers.
    void ShowList(bool gold, bool diamond, bool item);
    /// Shows or hides one group and gives its button the matching picture.
    void DisplayGoldsList(bool status);
    void DisplayDiamondsList(bool status);
    void DisplayItemsList(bool status);
    /// Shows `sprite` on `button`, unless `button` is the one set last.
    void ChangeButtonImage(platform::Button* button, const std::string& sprite);

    /// True once the offers have been made.
    bool IsBuilt() const { return m_Built; }
    /// A task's wait for the shop's list to be shown (its object active in `world`) with its
    /// offers made: a group asked for earlier would be replaced by the items the building shows,
    /// and the top bar's "+" would open the shop on the boards.
    static platform::WaitUntil WhenShown(const platform::World& world) {
        return {[&world] {
            const ShopItemList* list = world.FindComponent<ShopItemList>();
            return list && list->IsBuilt();
        }};
    }

protected:
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnLateUpdate() override;

private:
    void Display(std::vector<platform::Ref<platform::GameObject>>& group, platform::Button* button,
                 bool status);
    void Clone(const std::vector<std::string>& templates,
               std::vector<platform::Ref<platform::GameObject>>& into);
    void ScrollToTop();
    void LayOutShownOffers();

    bool m_Built = false;
};
