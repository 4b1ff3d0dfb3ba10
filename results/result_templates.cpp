/*
 * Registers builders for three result dialogues and enters their names in the catalogue. A builder
 * runs when its template is used, not at registration: it gets a framed root and panel from
 * Dialogue, adds the dialogue's component to the root, fills the panel with rows and buttons and
 * stores pointers to them in the component. The components work through those pointers and do not
 * search for objects by name, so a new widget also needs its assignment here.
 */
#include "results/result_templates.h"

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "results/dialog_continue_play.h"
#include "results/dialog_game_over.h"
#include "results/dialog_pause.h"
#include "ui/dialogue_string.h"
#include "ui/game_texts.h"
#include "ui/ui_catalogue.h"
#include "ui/ui_factory.h"

namespace {

using platform::Color;
using platform::GameObject;
using platform::World;
using F = UiFactory;

// A dialogue as the dialogue manager expects it: the root with a dim that holds the taps away
// from the run below, and the panel (its first child) closed to scale 0, with the title.
GameObject& Dialogue(World& world, const GameTexts& texts, const char* name, float height,
                     GameObject*& panel) {
    // The title's text key is made from the dialogue's name, so renaming a dialogue needs a
    // matching "dialog." entry in the texts. The call also sets `panel` for the caller.
    return F::DialogueFrame(world, name, texts.Get(std::string("dialog.") + name), height, 0.6f,
                            panel);
}

// A wide button with its caption.
platform::Button& Wide(World& world, const GameTexts& texts, GameObject& panel, const char* name,
                       const char* sprite, const char* caption, float y, float width = 560) {
    // Anchored to the middle of the panel's bottom edge, so y counts upward from there. At 150
    // high, buttons stacked in steps of 200 keep a gap of 50.
    platform::Button& button =
        F::MakeButton(world, &panel, name, sprite, F::At({0.5f, 0}, {0, y}, {width, 150}));
    const float size = width < 500 ? 50 : 58;  // the narrow pair keeps "Play again" inside
    // The caption is 40 narrower than its button, 20 on each side: a button of 360 leaves 320 for
    // the text.
    F::Localized(world, button.Object(), "txtCaption", texts.Get(caption), size, F::Cream,
                 F::At({0.5f, 0.5f}, {0, 14}, {width - 40, 110}));
    return button;
}

GameObject& BuildContinue(World& world, const GameTexts& texts) {
    GameObject* panel = nullptr;
    GameObject& root = Dialogue(world, texts, DialogueString::continuePlay, 1000, panel);
    auto& dialog = root.AddComponent<DialogContinuePlay>();
    GameObject& ring =
        F::Rect(world, panel, "countdown", F::At({0.5f, 0.5f}, {0, 110}, {300, 300}));
    F::AddImage(ring, "btn_round");
    // The "5" only fills the label until a count starts; CountDownAnimation then writes its own
    // starting number.
    dialog.m_TxtCountDown = &F::Caption(world, ring, "m_TxtCountDown", "5", 170, F::Gold,
                                        F::At({0.5f, 0.5f}, {0, 6}, {280, 240}));
    F::Localized(world, *panel, "txtHint", texts.Get("result.continue_hint"), 50, F::Cream,
                 F::At({0.5f, 0.5f}, {0, -120}, {800, 90}));
    dialog.btnContinue =
        &Wide(world, texts, *panel, "btnContinue", "btn_primary", "result.continue", 170, 620);
    return root;
}

// One line of the tally: its icon, its caption and the number that counts up. The longest
// caption ("Quãng đường") and a distance of five digits with its unit share the row.
struct TallyLine {
    // Only the best line needs its row and caption afterwards; the other callers keep just the
    // number.
    GameObject* row = nullptr;
    GameObject* caption = nullptr;
    platform::TextLabel* number = nullptr;
};

TallyLine TallyRow(World& world, const GameTexts& texts, GameObject& panel, const char* name,
                   const char* icon, const char* caption, float y, Color numberColor) {
    GameObject& row = F::Rect(world, &panel, name, F::At({0.5f, 1}, {0, y}, {800, 100}));
    GameObject& glyph = F::Rect(world, &row, "icon", F::At({0, 0.5f}, {50, 0}, {84, 84}));
    // Keeps an icon that is not square from being stretched to fill the 84 by 84 box.
    F::AddImage(glyph, icon).preserveAspect = true;
    // The two texts divide the row's 800 units exactly: the caption runs from 110 to 470 and the
    // number from 470 to 780. Widening one means narrowing the other.
    F::Place left = F::At({0, 0.5f}, {110, 0}, {360, 90});
    // With the pivot on the left edge, x is where the box begins, whatever its width; the number
    // does the same from the right.
    left.pivot = {0, 0.5f};
    platform::TextLabel& label =
        F::Localized(world, row, "txtCaption", texts.Get(caption), 46, F::Cream, left);
    label.alignment = platform::TextAlignment::MiddleLeft;
    F::Place right = F::At({1, 0.5f}, {-20, 0}, {310, 90});
    right.pivot = {1, 0.5f};
    platform::TextLabel& number = F::Caption(world, row, "txtValue", "0", 58, numberColor, right);
    number.alignment = platform::TextAlignment::MiddleRight;
    return {&row, &label.Object(), &number};
}

// The mark of a new best, in the place of the best line's caption: "New best!" on a pill.
GameObject& NewBestMark(World& world, const GameTexts& texts, GameObject& row) {
    // Covers 100 to 430 of the row, over the caption that begins at 110, so ShowBest hides one
    // whenever it shows the other. The number begins at 470 and stays clear.
    F::Place place = F::At({0, 0.5f}, {100, 0}, {330, 96});
    place.pivot = {0, 0.5f};
    GameObject& mark = F::Rect(world, &row, "newBest", place);
    F::AddImage(mark, "badge_new_best");
    F::Localized(world, mark, "txtNewBest", texts.Get("result.new_best"), 40, F::Gold,
                 F::At({0.5f, 0.5f}, {0, 4}, {300, 80}));
    // Hidden until ShowBest is told of a new record.
    mark.SetActive(false);
    return mark;
}

GameObject& BuildGameOver(World& world, const GameTexts& texts) {
    GameObject* panel = nullptr;
    GameObject& root = Dialogue(world, texts, DialogueString::gameOverDlg, 1380, panel);
    auto& dialog = root.AddComponent<DialogGameOver>();
    // PlayAgain closes the dialogue through this pointer and skips that step when it is null;
    // ProcessReward goes by name instead.
    dialog.child = panel;
    // The run's distance and the best one together, then what the run earned, then the total.
    dialog.m_TxtHighScore = TallyRow(world, texts, *panel, "distance", "icon_distance",
                                     "result.distance", -225, F::Cream)
                                .number;
    const TallyLine best =
        TallyRow(world, texts, *panel, "best", "icon_best", "result.best", -330, F::Gold);
    dialog.m_TxtBest = best.number;
    dialog.m_BestCaption = best.caption;
    dialog.m_NewBest = &NewBestMark(world, texts, *best.row);
    // Rows are 100 high and 105 apart within a group. The wider steps, from -330 to -450 here and
    // from -660 to -785 before the total, set the groups apart.
    dialog.m_TxtGold =
        TallyRow(world, texts, *panel, "gold", "icon_gold", "result.gold", -450, F::Cream).number;
    dialog.m_TxtFish =
        TallyRow(world, texts, *panel, "fish", "icon_fish", "result.fish", -555, F::Cream).number;
    dialog.m_TxtFToG = TallyRow(world, texts, *panel, "fishToGold", "icon_fish_gold",
                                "result.fish_gold", -660, F::Cream)
                           .number;
    dialog.m_TxtTotal =
        TallyRow(world, texts, *panel, "total", "icon_gold", "result.total", -785, F::Gold).number;
    dialog.btnDouble =
        &Wide(world, texts, *panel, "btnDouble", "btn_secondary", "result.double", 400, 620);
    dialog.btnHome =
        &Wide(world, texts, *panel, "btnHome", "btn_secondary", "result.home", 200, 360);
    // Wide centres its button, so the pair is moved apart afterwards: at 360 wide, centres at -200
    // and 200 leave 40 between them. The assignment replaces the whole position, which is why y is
    // given again.
    dialog.btnHome->Object().GetComponent<platform::RectTransform>()->anchoredPosition = {-200,
                                                                                          200};
    dialog.btnPlayAgain =
        &Wide(world, texts, *panel, "btnPlayAgain", "btn_primary", "result.play_again", 200, 360);
    dialog.btnPlayAgain->Object().GetComponent<platform::RectTransform>()->anchoredPosition = {200,
                                                                                               200};
    return root;
}

GameObject& BuildPause(World& world, const GameTexts& texts) {
    GameObject* panel = nullptr;
    GameObject& root = Dialogue(world, texts, DialogueString::pauseGame, 1000, panel);
    auto& dialog = root.AddComponent<DialogPause>();
    dialog.child = panel;
    // The 560 here is y, not the width, which stays at Wide's default. The three buttons step down
    // from 560 to 360 and 160.
    dialog.btnResume =
        &Wide(world, texts, *panel, "btnResume", "btn_primary", "result.resume", 560);
    dialog.btnRestart =
        &Wide(world, texts, *panel, "btnRestart", "btn_secondary", "result.restart", 360);
    dialog.btnExit = &Wide(world, texts, *panel, "btnExit", "btn_secondary", "result.exit", 160);
    return root;
}

}  // namespace

void RegisterResultTemplates(World& world) {
    // The lambdas capture nothing and take the texts from the world they are handed, so they keep
    // no reference to this call's `world`.
    world.RegisterTemplate(DialogueString::continuePlay, [](World& w) -> GameObject& {
        return BuildContinue(w, GameTexts::Of(w));
    });
    world.RegisterTemplate(DialogueString::gameOverDlg, [](World& w) -> GameObject& {
        return BuildGameOver(w, GameTexts::Of(w));
    });
    world.RegisterTemplate(DialogueString::pauseGame,
                           [](World& w) -> GameObject& { return BuildPause(w, GameTexts::Of(w)); });
    UiCatalogue& catalogue = UiCatalogue::Of(world);
    // The template and the catalogue entry are separate registrations under one name; a new
    // dialogue needs both.
    for (const char* name :
         {DialogueString::gameOverDlg, DialogueString::pauseGame, DialogueString::continuePlay}) {
        catalogue.AddDialogue(name);
    }
}
