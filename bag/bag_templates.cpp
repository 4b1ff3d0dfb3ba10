/*
 * Builds the bag's screen and its list cell in code and registers both builders as templates. The
 * screen's builder makes the sliding page first, then hangs the name plate, preview, choosers,
 * remove button and list on its panel, storing pointers to them in Bag and its UserInfo as it
 * goes. The list knows its cell by template name alone and clones it later, when items are owned.
 * The screen is returned inactive, and its texts and outfit are filled in when the bag is enabled.
 */
#include "bag/bag_templates.h"

#include <string>

#include "bag/bag.h"
#include "bag/bag_grid.h"
#include "bag/bag_items_list.h"
#include "bag/name_fit.h"
#include "bag/penguin_gender.h"
#include "bag/surf_items.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/scrollbar.h"
#include "ui/game_texts.h"
#include "ui/menu_templates.h"
#include "ui/screens.h"
#include "ui/ui_catalogue.h"
#include "ui/ui_factory.h"

using platform::Color;
using platform::GameObject;
using platform::Vector2;
using platform::World;
using F = UiFactory;

namespace {

// The list's itemInBagPre and the registration share this name; a clone is renamed to its item's
// id.
constexpr const char* kCellTemplate = "BagCell";
// Shared by the cell's own rectangle and the grid, which sets the size again when it lays the
// cells out.
constexpr Vector2 kCellSize{200, 200};

// The preview is the menu penguin drawn small: the same parts at the same places, in reference
// units per world unit.
constexpr float kPreviewScale = 76;

// One part of the preview, placed from its world-unit offset and size on the menu penguin.
platform::Image& PreviewPart(World& world, GameObject& preview, const char* name, Vector2 at,
                             Vector2 size) {
    // Offset and size take the same scale: the body, 4.2 by 5.2 units, becomes 319.2 by 395.2.
    GameObject& part = F::Rect(world, &preview, name,
                               F::At({0.5f, 0.5f}, at * kPreviewScale, size * kPreviewScale));
    // The sprite stays empty here; UserInfo sets it when the profile or a tap chooses one.
    platform::Image& image = F::AddImage(part, "");
    image.preserveAspect = true;
    return image;
}

// Makes one penguin chooser at height y. The index serves as the gender it selects, as the suffix
// of the button's name and as the suffix of its avatar sprite, so all three have to stay in step.
PenguinGender& Chooser(World& world, GameObject& panel, int index, float y) {
    const std::string number = std::to_string(index);
    platform::Button& button = F::MakeButton(world, &panel, "gender" + number, "chosen_mark",
                                             F::At({0.5f, 1}, {320, y}, {230, 230}));
    auto& chooser = button.Object().AddComponent<PenguinGender>();
    chooser.gender = index;
    chooser.btnChange = &button;
    // Null when the button's graphic is not an image; PenguinGender checks for that before
    // colouring it.
    chooser.checking = dynamic_cast<platform::Image*>(button.TargetGraphic());
    const std::string sprite = "avatar_penguin_" + number;
    // A shadow of the penguin stays when it is not chosen, so that the player sees what is there.
    GameObject& shadow =
        F::Rect(world, &button.Object(), "shadow", F::At({0.5f, 0.5f}, {0, 0}, {180, 180}));
    // The same sprite as the avatar, tinted dark and half clear; it is made first so that the
    // avatar is drawn over it.
    F::AddImage(shadow, sprite, Color{0.2f, 0.2f, 0.35f, 0.55f}).preserveAspect = true;
    GameObject& avatar =
        F::Rect(world, &button.Object(), "avatar", F::At({0.5f, 0.5f}, {0, 0}, {180, 180}));
    F::AddImage(avatar, sprite).preserveAspect = true;
    // Only the avatar is handed over, so choosing the other penguin hides it and leaves the
    // shadow.
    chooser.avatar = &avatar;
    return chooser;
}

// Builds the scrolling view, its bar and the list component, and returns the list so that the
// caller can attach the bag.
Bag_ItemsList& ItemsList(World& world, GameObject& panel) {
    GameObject& view = F::Rect(world, &panel, "list", F::At({0.5f, 1}, {-15, -1335}, {940, 630}));
    // A faint well under the cells, which also takes drags between them.
    F::AddImage(view, "", Color{0, 0, 0.1f, 0.22f}, true);
    auto& scroll = view.AddComponent<platform::ScrollView>();
    scroll.horizontal = false;
    // Anchored along the top edge with its pivot there, so the height that BagGrid sets extends
    // downwards and the first row stays at the top.
    GameObject& content =
        F::Rect(world, &view, "content", F::Stretch({0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1}));
    auto& grid = content.AddComponent<BagGrid>();
    grid.cellSize = kCellSize;
    grid.spacing = {20, 20};
    // Four cells and three gaps take 4 * 200 + 3 * 20 = 860, which fits the view's width of 940.
    grid.columns = 4;
    scroll.content = content.GetComponent<platform::RectTransform>();

    GameObject& bar =
        F::Rect(world, &panel, "scrollbar", F::At({0.5f, 1}, {485, -1335}, {22, 600}));
    F::AddImage(bar, "", Color{0, 0, 0.1f, 0.3f}, true);
    auto& scrollbar = bar.AddComponent<platform::Scrollbar>();
    // In this direction the value 1 is the top, which is what the list sets when it opens.
    scrollbar.direction = platform::ScrollbarDirection::BottomToTop;
    GameObject& handle = F::Rect(world, &bar, "handle", F::Fill());
    F::AddImage(handle, "", F::Cream.WithAlpha(0.8f));
    scrollbar.handleRect = handle.GetComponent<platform::RectTransform>();
    scrollbar.targetGraphic = handle.GetComponent<platform::Image>();
    scroll.verticalScrollbar = &scrollbar;

    auto& list = view.AddComponent<Bag_ItemsList>();
    list.m_contents = content.GetComponent<platform::RectTransform>();
    list.m_Scrollbar = &scrollbar;
    list.itemInBagPre = kCellTemplate;
    // The outfit's own sprites are the bag's icons and previews: their names are the item ids.
    const OutfitSprites outfit = OutfitSprites::Find(world.Services().assets / "sprites");
    list.imgSurfs = outfit.surfs;
    list.imgHeadItems = outfit.headItems;
    list.imgScarfs = outfit.scarves;
    // The icons are the three outfit lists joined, so an item that has an icon is also found in
    // one of the preview lists and its cell gets something to equip.
    list.icons = outfit.surfs;
    list.icons.insert(list.icons.end(), outfit.headItems.begin(), outfit.headItems.end());
    list.icons.insert(list.icons.end(), outfit.scarves.begin(), outfit.scarves.end());
    return list;
}

GameObject& BuildBag(World& world, const GameTexts& texts) {
    GameObject& screen = F::Rect(world, nullptr, Screens::bag, F::Fill());
    // Made inactive before any component is added, so the pointers below are set before the screen
    // is first shown.
    screen.SetActive(false);
    auto& bag = screen.AddComponent<Bag>();

    // The page gets the same distance that the bag later uses to work out its resting place out of
    // sight.
    const F::SlidingPageParts page =
        F::SlidingPage(world, screen, bag.direction, "bag_panel", texts.Get("bag.title"), 84,
                       F::At({0.5f, 1}, {0, -118}, {600, 120}));
    bag.rectTran = page.slider->GetComponent<platform::RectTransform>();
    bag.backButton = page.back;
    GameObject& panel = *page.panel;

    UserInfo& info = bag.userInfo;
    GameObject& plate =
        F::Rect(world, &panel, "namePlate", F::At({0.5f, 1}, {0, -300}, {820, 120}));
    F::AddImage(plate, "name_plate");
    // Empty until the bag is enabled and copies the name from the profile.
    info.userName = &F::Caption(world, plate, "txtName", "", 52, F::Cream,
                                F::At({0.5f, 0.5f}, {0, 0}, {740, 96}));
    // The same 52 as the caption's own size; NameFit takes it as the upper limit and shrinks
    // longer names to the label's width of 740.
    info.userName->Object().AddComponent<NameFit>().fontSize = 52;

    // Drawn back to front as the menu penguin is: board, body, scarf, head item.
    GameObject& preview =
        F::Rect(world, &panel, "preview", F::At({0.5f, 1}, {-220, -680}, {560, 600}));
    // The head item reaches up to 2.68 + 1.2 = 3.88 and the board down to -2.74 - 0.8 = -3.54.
    // Their middle is 0.17, so each part moves down by that much. The whole is 7.42 units high,
    // about 564 after scaling, inside the preview's 600.
    const float lift = -0.17f;  // the parts' middle, so that the whole outfit is centred
    info.imgSurf = &PreviewPart(world, preview, "imgSurf", {-0.02f, -2.74f + lift}, {5.6f, 1.6f});
    info.imgPenguin = &PreviewPart(world, preview, "imgPenguin", {0, lift}, {4.2f, 5.2f});
    info.imgScarf = &PreviewPart(world, preview, "imgScarf", {0, -0.36f + lift}, {3.0f, 1.6f});
    info.imgHeadItem = &PreviewPart(world, preview, "imgHeadItem", {0, 2.68f + lift}, {3.0f, 2.4f});
    // Nothing is worn until the profile says so.
    info.imgScarf->Object().SetActive(false);
    info.imgHeadItem->Object().SetActive(false);
    // Indexed by gender, so the order has to match the choosers' indexes.
    info.penguinSprites = {"penguin_0", "penguin_1"};
    // The second penguin is also what UserInfo falls back to for an unknown gender.
    info.UpdatePengin(info.penguinSprites[1]);

    // The choosers stand 240 apart and are 230 high, which leaves a gap of 10. Their places in the
    // array must equal the index each was built with, as UserInfo picks by gender.
    info.gender[0] = &Chooser(world, panel, 0, -475);
    info.gender[1] = &Chooser(world, panel, 1, -715);

    platform::Button& remove = F::MakeButton(world, &panel, "btnRemove", "btn_remove",
                                             F::At({0.5f, 1}, {320, -915}, {340, 120}));
    F::Localized(world, remove.Object(), "txtRemove", texts.Get("bag.remove"), 48, F::Cream,
                 F::At({0.5f, 0.5f}, {0, 0}, {300, 90}));
    bag.btnRemoveItem = &remove;

    // Set here, so the list has no need to look the bag up when it is enabled.
    ItemsList(world, panel).bag = &bag;
    return screen;
}

// Builds the cell without a parent, icon or item. Its position does not matter, as BagGrid places
// each clone, and the list's messages fill in the rest.
GameObject& BuildCell(World& world) {
    platform::Button& button = F::MakeButton(world, nullptr, kCellTemplate, "bag_cell",
                                             F::At({0.5f, 1}, {0, 0}, kCellSize));
    auto& cell = button.Object().AddComponent<SurfItems>();
    cell.btnItem = &button;
    GameObject& icon =
        F::Rect(world, &button.Object(), "icon", F::At({0.5f, 0.5f}, {0, 0}, {164, 164}));
    cell.icon = &F::AddImage(icon, "");
    cell.icon->preserveAspect = true;
    return button.Object();
}

}  // namespace

void RegisterBagTemplates(World& world) {
    // The texts are fetched when the builder runs, not at registration.
    world.RegisterTemplate(Screens::bag,
                           [](World& w) -> GameObject& { return BuildBag(w, GameTexts::Of(w)); });
    world.RegisterTemplate(kCellTemplate, [](World& w) -> GameObject& { return BuildCell(w); });
    // The screen alone goes into the catalogue; the cell is reached through its template name.
    UiCatalogue::Of(world).AddScreen(Screens::bag);
}
