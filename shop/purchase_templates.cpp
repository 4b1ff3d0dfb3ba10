/*
 * Builds the three dialogues of a purchase in code: the detail, the confirmation and the warning
 * that the wallet cannot pay. RegisterPurchaseTemplates ties a builder to each dialogue name, the
 * same names that Item and ProcessBuyItem pass to DisplayDialogue. A builder makes the frame, adds
 * the dialogue's component to the root and stores the widgets in its public fields. The
 * component's OnCreate attaches listeners only to buttons it finds there, so the fields must be
 * filled before it runs.
 */
#include "shop/purchase_templates.h"

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "shop/dialog_buy.h"
#include "shop/dialog_item_detail.h"
#include "shop/dialog_warning_buy.h"
#include "ui/dialogue_string.h"
#include "ui/game_texts.h"
#include "ui/ui_catalogue.h"
#include "ui/ui_factory.h"

namespace {

using platform::GameObject;
using platform::TextAlignment;
using platform::World;
using F = UiFactory;

// A button of the panel's bottom row with its caption; x is its centre's offset from the middle.
platform::Button& RowButton(World& world, const GameTexts& texts, GameObject& panel,
                            const char* name, const char* sprite, const char* caption, float x,
                            float width = 360) {
    platform::Button& button =
        F::MakeButton(world, &panel, name, sprite, F::At({0.5f, 0}, {x, 170}, {width, 150}));
    // The caption is 50 narrower than the button, 25 at either side: 310 of the default 360, or
    // 390 of the 440 that OK uses.
    F::Localized(world, button.Object(), "txtCaption", texts.Get(caption), 56, F::Cream,
                 F::At({0.5f, 0.5f}, {0, 14}, {width - 50, 110}));
    return button;
}

// A message in the middle of a small panel, on two lines when it needs them.
void Message(World& world, const GameTexts& texts, GameObject& panel, const char* id) {
    F::Localized(world, panel, "txtMessage", texts.Get(id), 60, F::Cream,
                 F::At({0.5f, 0.5f}, {0, 40}, {760, 200}))
        .wrap = true;
}

// One line of the detail: its caption at the left, the value at the right (before `icon`).
platform::TextLabel& DetailRow(World& world, const GameTexts& texts, GameObject& panel,
                               const char* name, const char* caption, float y,
                               platform::Image** icon = nullptr) {
    GameObject& row = F::Rect(world, &panel, name, F::At({0.5f, 1}, {0, y}, {700, 90}));
    F::Place left = F::At({0, 0.5f}, {0, 0}, {330, 90});
    // Pivot on the left edge, so that offset 0 lines the caption's edge up with the row's; with a
    // centred pivot half of it would hang outside.
    left.pivot = {0, 0.5f};
    F::Localized(world, row, "txtCaption", texts.Get(caption), 52, F::Cream, left).alignment =
        TextAlignment::MiddleLeft;
    float right = 0;
    if (icon) {
        F::Place glyph = F::At({1, 0.5f}, {0, 0}, {84, 84});
        glyph.pivot = {1, 0.5f};
        GameObject& currency = F::Rect(world, &row, "iconPrice", glyph);
        *icon = &F::AddImage(currency, "icon_gold");
        (*icon)->preserveAspect = true;
        // The icon takes 84 at the right end and 16 more stay free before the value.
        right = -100;
    }
    // The width shrinks by as much as the right edge moves, 350 to 250 with an icon, so the
    // value's left edge stays 350 from the row's right end. Beside the caption's 330 that leaves
    // 20 of the row's 700 free.
    F::Place value = F::At({1, 0.5f}, {right, 0}, {350 + right, 90});
    value.pivot = {1, 0.5f};
    platform::TextLabel& label = F::Caption(world, row, "txtValue", "", 56, F::Gold, value);
    label.alignment = TextAlignment::MiddleRight;
    return label;
}

GameObject& BuildItemDetail(World& world, const GameTexts& texts) {
    // DialogueFrame sets this through its last argument, so it may be dereferenced only after that
    // call.
    GameObject* panel = nullptr;
    GameObject& root = F::DialogueFrame(world, DialogueString::itemDetailDlg,
                                        texts.Get("buy.title.detail"), 1500, 0.6f, panel);
    auto& dialog = root.AddComponent<DialogItemDetail>();
    dialog.child = panel;
    // The offer sizes its picture; a board stands tall, an accessory is nearly square.
    GameObject& picture =
        F::Rect(world, panel, "iconItem", F::At({0.5f, 1}, {0, -540}, {320, 639}));
    dialog.iconItem = &F::AddImage(picture, "");
    // Keeps the sprite's proportions when InitInfoDetail swaps the starting box of 320 by 639 for
    // another, such as 293.8 by 279.1 for an accessory.
    dialog.iconItem->preserveAspect = true;
    // The starting picture reaches down to -540 - 319.5 = -859.5 and this line begins at -930 + 45
    // = -885. A taller picture size in DialogItemDetail would soon run into the name.
    dialog.txtName = &F::Caption(world, *panel, "txtName", "", 62, F::Gold,
                                 F::At({0.5f, 1}, {0, -930}, {800, 90}));
    dialog.txtQuantity = &DetailRow(world, texts, *panel, "quantity", "buy.quantity", -1035);
    // Passing the address of iconPrice is what makes DetailRow create the currency picture. It
    // starts as gold, and Display replaces the sprite with the one on the card.
    dialog.txtPrice =
        &DetailRow(world, texts, *panel, "price", "buy.price", -1130, &dialog.iconPrice);
    dialog.btnCancel =
        &RowButton(world, texts, *panel, "btnCancel", "btn_secondary", "buy.cancel", -200);
    dialog.btnBuy = &RowButton(world, texts, *panel, "btnBuy", "btn_primary", "buy.buy", 200);
    return root;
}

GameObject& BuildBuy(World& world, const GameTexts& texts) {
    GameObject* panel = nullptr;
    GameObject& root = F::DialogueFrame(world, DialogueString::buyDlg,
                                        texts.Get("buy.title.confirm"), 800, 0.6f, panel);
    auto& dialog = root.AddComponent<DialogBuy>();
    dialog.child = panel;
    Message(world, texts, *panel, "buy.question");
    // Centres at -200 and 200 with width 360 cover -380 to -20 and 20 to 380, which leaves 40
    // between the two buttons. Wider ones have to move outwards.
    dialog.btnNo = &RowButton(world, texts, *panel, "btnNo", "btn_secondary", "buy.no", -200);
    dialog.btnYes = &RowButton(world, texts, *panel, "btnYes", "btn_primary", "buy.yes", 200);
    return root;
}

GameObject& BuildWarningBuy(World& world, const GameTexts& texts) {
    GameObject* panel = nullptr;
    GameObject& root = F::DialogueFrame(world, DialogueString::warningBuyDlg,
                                        texts.Get("buy.title.warning"), 800, 0.6f, panel);
    auto& dialog = root.AddComponent<DialogWarningBuy>();
    dialog.child = panel;
    Message(world, texts, *panel, "buy.not_enough");
    // Standing alone, the button sits in the middle and can be wider than those of a pair.
    dialog.btnWarningBuy =
        &RowButton(world, texts, *panel, "btnWarningBuy", "btn_primary", "buy.ok", 0, 440);
    return root;
}

}  // namespace

// The builders capture nothing: each takes its texts from the world it is given when it runs, so
// no reference to them has to outlive this call.
void RegisterPurchaseTemplates(World& world) {
    world.RegisterTemplate(DialogueString::itemDetailDlg, [](World& w) -> GameObject& {
        return BuildItemDetail(w, GameTexts::Of(w));
    });
    world.RegisterTemplate(DialogueString::buyDlg,
                           [](World& w) -> GameObject& { return BuildBuy(w, GameTexts::Of(w)); });
    world.RegisterTemplate(DialogueString::warningBuyDlg, [](World& w) -> GameObject& {
        return BuildWarningBuy(w, GameTexts::Of(w));
    });
    UiCatalogue& catalogue = UiCatalogue::Of(world);
    // Has to list the same names as the registrations above; a further dialogue needs an entry in
    // both places.
    for (const char* name :
         {DialogueString::itemDetailDlg, DialogueString::buyDlg, DialogueString::warningBuyDlg}) {
        catalogue.AddDialogue(name);
    }
}
