/*
 * Builds the quit, warning and user name dialogues and the notification banner, and registers each
 * build as a template. A dialogue's build makes the frame, adds the dialogue's component to the
 * root, then creates labels, buttons and fields and stores pointers to them in that component.
 * Those pointers are how the component reaches its parts, and no listener is attached here.
 */
#include "ui/small_dialogue_templates.h"

#include <string>

#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text_label.h"
#include "ui/convert_language.h"
#include "ui/dialgoue_create_username.h"
#include "ui/dialog_quit_app.h"
#include "ui/dialog_warning.h"
#include "ui/dialogue_notification.h"
#include "ui/dialogue_string.h"
#include "ui/game_texts.h"
#include "ui/ui_catalogue.h"
#include "ui/ui_factory.h"

namespace {

using platform::GameObject;
using platform::World;
using F = UiFactory;

// A button with its caption.
platform::Button& Captioned(World& world, GameObject& panel, const GameTexts& texts,
                            const char* name, const char* sprite, const char* caption, float x,
                            float width) {
    // Hangs from the middle of the panel's bottom edge: x is the distance from the centre line,
    // and the button's centre lies 170 up.
    platform::Button& button =
        F::MakeButton(world, &panel, name, sprite, F::At({0.5f, 0}, {x, 170}, {width, 150}));
    // The caption is 40 narrower than the button, 20 on each side: a width of 340 leaves 300 for
    // the text.
    F::Localized(world, button.Object(), "txtCaption", texts.Get(caption), 56, F::Cream,
                 F::At({0.5f, 0.5f}, {0, 14}, {width - 40, 110}));
    return button;
}

GameObject& BuildQuit(World& world, const GameTexts& texts) {
    // Set by DialogueFrame through its last argument, so nothing may be put on the panel before
    // that call.
    GameObject* panel = nullptr;
    GameObject& root = F::DialogueFrame(world, DialogueString::quitDlg,
                                        texts.Get(std::string("dialog.") + DialogueString::quitDlg),
                                        800, 0.55f, panel);
    auto& quit = root.AddComponent<DialogQuitApp>();
    platform::TextLabel& message =
        F::Localized(world, *panel, "txtMessage", texts.Get("quit.message"), 52, F::Cream,
                     F::At({0.5f, 0.5f}, {0, 60}, {760, 200}));
    message.wrap = true;
    // The dialogue is given the ConvertLanguage on the label's object, not the label: the two
    // texts below hold every language, and this is the component that works with such a text.
    quit.message = message.Object().GetComponent<ConvertLanguage>();
    quit.savedText = texts.Get("quit.message");
    quit.unsavedText = texts.Get("quit.unsaved");
    // At -190 and 190 with a width of 340, the buttons span -360 to -20 and 20 to 360, which
    // leaves a gap of 40 between them.
    quit.btnCancel =
        &Captioned(world, *panel, texts, "btnCancel", "btn_secondary", "quit.stay", -190, 340);
    quit.btnOk = &Captioned(world, *panel, texts, "btnOk", "btn_primary", "quit.leave", 190, 340);
    return root;
}

GameObject& BuildWarning(World& world, const GameTexts& texts) {
    GameObject* panel = nullptr;
    GameObject& root = F::DialogueFrame(world, DialogueString::warning,
                                        texts.Get(std::string("dialog.") + DialogueString::warning),
                                        760, 0.55f, panel);
    auto& warning = root.AddComponent<DialogWarning>();
    warning.child = panel;
    // Created empty and without a translation; the words have to be put in through this pointer.
    warning.contents = &F::Caption(world, *panel, "contents", "", 50, F::Cream,
                                   F::At({0.5f, 0.5f}, {0, 50}, {760, 240}));
    warning.contents->wrap = true;
    warning.btnOk = &Captioned(world, *panel, texts, "btnOk", "btn_primary", "dialog.ok", 0, 420);
    return root;
}

// No close button: the dialogue goes once the server has taken a name.
GameObject& BuildCreateUsername(World& world, const GameTexts& texts) {
    GameObject* panel = nullptr;
    GameObject& root = F::DialogueFrame(
        world, DialogueString::createusername,
        texts.Get(std::string("dialog.") + DialogueString::createusername), 900, 0.55f, panel);
    // Down from the top of the 900 high panel, the prompt takes 215 to 345, the field 380 to 500,
    // the warning 515 to 605, and the button starts at 900 - 170 - 75 = 655. A taller part needs
    // the ones below it moved too.
    auto& entry = root.AddComponent<DialgoueCreateUsername>();
    F::Localized(world, *panel, "txtPrompt", texts.Get("username.prompt"), 46, F::Cream,
                 F::At({0.5f, 1}, {0, -280}, {760, 130}))
        .wrap = true;
    GameObject& field =
        F::Rect(world, panel, "txtUsername", F::At({0.5f, 1}, {0, -440}, {700, 120}));
    F::AddImage(field, "text_field", platform::Color::White(), true);
    auto& input = field.AddComponent<platform::InputField>();
    input.caretColor = platform::Color::FromRGBA8(50, 40, 110);
    // The typed text and the placeholder share one position and size, so typing starts where the
    // hint stood. At 640 wide in a field of 700, both keep 30 free on each side.
    GameObject& text = F::Rect(world, &field, "Text", F::At({0.5f, 0.5f}, {0, 2}, {640, 100}));
    input.textComponent = &F::AddLabel(text, "", 48, platform::Color::FromRGBA8(50, 40, 110));
    GameObject& hint =
        F::Rect(world, &field, "Placeholder", F::At({0.5f, 0.5f}, {0, 2}, {640, 100}));
    // A plain grey hint, not an outlined caption: it must read as empty.
    const Language hintText = texts.Get("username.placeholder");
    auto& placeholder =
        F::AddLabel(hint, hintText.english, 44, platform::Color::FromRGBA8(140, 130, 190));
    // The hint is a plain label, so its translation is attached by hand. It holds the English text
    // until this component updates it, which needs both the label and the texts set.
    auto& hintLanguage = hint.AddComponent<ConvertLanguage>();
    hintLanguage.contents = &placeholder;
    hintLanguage.languages = hintText;
    input.placeholder = &placeholder;
    entry.txtUsername = &input;
    GameObject& warning =
        F::Rect(world, panel, "warningObj", F::At({0.5f, 1}, {0, -560}, {760, 90}));
    entry.txtWarning = &F::AddLabel(warning, texts.Get("username.taken").english, 40,
                                    platform::Color::FromRGBA8(255, 120, 140));
    entry.txtWarning->wrap = true;
    // The component gets the label for its words and the object around it as a separate pointer.
    entry.warningObj = &warning;
    entry.btnSubmit =
        &Captioned(world, *panel, texts, "btnSubmit", "btn_primary", "username.submit", 0, 420);
    return root;
}

// The banner rests above the top edge and slides down over the top bar.
GameObject& BuildNotification(World& world, const GameTexts& texts) {
    // The root is made without a parent; the cloned banner gets its place from whoever clones it.
    GameObject& root = F::Rect(world, nullptr, kNotificationTemplate, F::Fill());
    auto& notification = root.AddComponent<DialogueNotification>();
    // Centred 94 above the top edge and 150 high, the banner ends 94 - 75 = 19 above it and is out
    // of sight. A taller banner needs a larger offset, or its lower edge would show at rest.
    GameObject& banner = F::Rect(world, &root, "banner", F::At({0.5f, 1}, {0, 94}, {900, 150}));
    F::AddImage(banner, "banner");
    notification.warningObj = &banner;
    // The same object as warningObj, kept by its rectangle, which holds the position.
    notification.waringRect = banner.GetComponent<platform::RectTransform>();
    // Shifted 60 to the right, the text spans -280 to 400 on a banner reaching from -450 to 450:
    // 170 stay free on the left and 50 on the right.
    notification.txtContent =
        &F::Localized(world, banner, "txtContent", texts.Get("notification.mission"), 50, F::Gold,
                      F::At({0.5f, 0.5f}, {60, 6}, {680, 100}));
    return root;
}

}  // namespace

void RegisterSmallDialogueTemplates(World& world) {
    // Each function takes its texts from the world it is called with and captures nothing from
    // this one.
    world.RegisterTemplate(DialogueString::quitDlg,
                           [](World& w) -> GameObject& { return BuildQuit(w, GameTexts::Of(w)); });
    world.RegisterTemplate(DialogueString::warning, [](World& w) -> GameObject& {
        return BuildWarning(w, GameTexts::Of(w));
    });
    world.RegisterTemplate(DialogueString::createusername, [](World& w) -> GameObject& {
        return BuildCreateUsername(w, GameTexts::Of(w));
    });
    world.RegisterTemplate(kNotificationTemplate, [](World& w) -> GameObject& {
        return BuildNotification(w, GameTexts::Of(w));
    });
    // Only the three dialogues are entered here; the banner is known by its template name alone.
    UiCatalogue& catalogue = UiCatalogue::Of(world);
    catalogue.AddDialogue(DialogueString::quitDlg);
    catalogue.AddDialogue(DialogueString::warning);
    catalogue.AddDialogue(DialogueString::createusername);
}
