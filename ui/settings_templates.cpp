/*
 * Builds the settings dialogue as a tree of objects and registers that build as a template. The
 * build makes the frame, adds the Setting component to its root and then fills that component's
 * pointers row by row. Setting attaches its own listeners to those parts on its first frame, so
 * they do nothing before it. The store row and the about panel's way back are wired here instead.
 */
#include "ui/settings_templates.h"

#include <string>

#include "app/sound_manager.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/text_label.h"
#include "platform/ui/toggle.h"
#include "ui/about_info.h"
#include "ui/dialogue_string.h"
#include "ui/game_texts.h"
#include "ui/rate_us.h"
#include "ui/setting.h"
#include "ui/ui_catalogue.h"
#include "ui/ui_factory.h"

namespace {

using platform::Color;
using platform::GameObject;
using platform::World;
using F = UiFactory;

// Must leave room for all rows and the close button. The last row, centred 1010 below the top and
// 130 high, ends at 1075; the button, centred 130 above the bottom and 150 high, begins at 1360 -
// 205 = 1155. One more row 150 further down would end at 1225 and overlap it.
constexpr float kPanelHeight = 1360;
constexpr float kRowWidth = 760;

void Click() {
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
}

// A row with an icon and a caption on the left; what it controls goes on its right.
GameObject& Row(World& world, GameObject& panel, const GameTexts& texts, const char* name,
                const char* icon, const char* caption, float y) {
    // The row hangs from the panel's top edge, so y is negative and grows more so further down.
    GameObject& row = F::Rect(world, &panel, name, F::At({0.5f, 1}, {0, y}, {kRowWidth, 130}));
    GameObject& picture = F::Rect(world, &row, "icon", F::At({0, 0.5f}, {70, 0}, {90, 90}));
    F::AddImage(picture, icon);
    // Left-aligned so that captions of any length start at the same edge: 250 - 260 / 2 = 120,
    // just past the icon's end at 70 + 90 / 2 = 115.
    F::Localized(world, row, "txtCaption", texts.Get(caption), 48, F::Cream,
                 F::At({0, 0.5f}, {250, 4}, {260, 100}))
        .alignment = platform::TextAlignment::MiddleLeft;
    return row;
}

// A whole-row button with its icon and caption.
platform::Button& RowButton(World& world, GameObject& panel, const GameTexts& texts,
                            const char* name, const char* icon, const char* caption, float y) {
    platform::Button& button =
        F::MakeButton(world, &panel, name, "btn_row", F::At({0.5f, 1}, {0, y}, {kRowWidth, 130}));
    GameObject& picture =
        F::Rect(world, &button.Object(), "icon", F::At({0, 0.5f}, {70, 6}, {86, 86}));
    F::AddImage(picture, icon);
    F::Localized(world, button.Object(), "txtCaption", texts.Get(caption), 48, F::Cream,
                 F::At({0.5f, 0.5f}, {50, 10}, {560, 100}));
    // No listener is attached yet: the caller adds one or hands the button to Setting, which does.
    return button;
}

// The about panel over the settings: one page per language and a way back.
GameObject& BuildAbout(World& world, GameObject& root, const GameTexts& texts) {
    GameObject& about = F::Rect(world, &root, "AboutInfo", F::Fill());
    F::AddImage(about, "dim", Color{0, 0, 0, 0.45f}, true);
    GameObject& sheet = F::Rect(world, &about, "sheet", F::At({0.5f, 0.5f}, {0, 0}, {900, 1200}));
    F::AddImage(sheet, "about_panel", Color::White(), true);
    auto& info = about.AddComponent<AboutInfo>();
    // The pages enter `contents` in this order, English at 0 and Vietnamese at 1, and all start
    // inactive, so none shows until it is activated.
    for (const char* page : {"about.page_en", "about.page_vi"}) {
        GameObject& content =
            F::Rect(world, &sheet, page, F::At({0.5f, 0.5f}, {0, 80}, {760, 900}));
        // Holds the page in both languages. The test below goes through std::string because two
        // plain char pointers would be compared by address, not by their letters.
        const Language text = texts.Get(page);
        // A page is in its own language whatever the labels show.
        platform::TextLabel& label = F::AddLabel(
            content, page == std::string("about.page_en") ? text.english : text.vietnamese, 40,
            Color::FromRGBA8(50, 40, 110));
        label.wrap = true;
        label.alignment = platform::TextAlignment::UpperCenter;
        content.SetActive(false);
        info.contents.push_back(&content);
    }
    platform::Button& back = F::MakeButton(world, &sheet, "btnBack", "btn_primary",
                                           F::At({0.5f, 0}, {0, 130}, {420, 150}));
    F::Localized(world, back.Object(), "txtCaption", texts.Get("dialog.close"), 56, F::Cream,
                 F::At({0.5f, 0.5f}, {0, 14}, {380, 110}));
    // The listener keeps a Ref rather than the raw pointer and asks it at each tap; when it gives
    // null, the tap only makes its sound.
    platform::Ref<AboutInfo> infoRef(&info);
    back.AddListener([infoRef] {
        Click();
        if (AboutInfo* i = infoRef.Get()) i->Back();
    });
    // Hidden until Setting::ShowAboutInfo activates it.
    about.SetActive(false);
    return about;
}

GameObject& BuildSettings(World& world, const GameTexts& texts) {
    // DialogueFrame sets this through its last argument. The rows below dereference it, so the
    // frame has to be made first.
    GameObject* panel = nullptr;
    // The title's text key is "dialog." plus the dialogue's name, so a new name needs a text under
    // the new key as well.
    GameObject& root = F::DialogueFrame(
        world, DialogueString::settingDlg,
        texts.Get(std::string("dialog.") + DialogueString::settingDlg), kPanelHeight, 0.55f, panel);
    auto& setting = root.AddComponent<Setting>();
    setting.child = panel;
    // Flags and captions are paired by index. Each language is named in its own words, so players
    // can find theirs whatever language is showing.
    setting.flags = {"flag_en", "flag_vi"};
    setting.languages = {texts.Get("settings.english").english,
                         texts.Get("settings.vietnamese").vietnamese};

    // Language: the list with its flags.
    GameObject& language =
        Row(world, *panel, texts, "rowLanguage", "icon_language", "settings.language", -250);
    // Anchored to the row's right edge: centred 180 inside it and 360 wide, the box ends flush
    // with the row and starts at 760 - 360 = 400, clear of the caption, which ends at 250 + 130 =
    // 380.
    GameObject& drop = F::Rect(world, &language, "m_Drop", F::At({1, 0.5f}, {-180, 0}, {360, 110}));
    F::AddImage(drop, "dropdown_box", Color::White(), true);
    auto& dropdown = drop.AddComponent<platform::Dropdown>();
    GameObject& flag = F::Rect(world, &drop, "flag", F::At({0, 0.5f}, {58, 0}, {84, 56}));
    // The flag here and the empty caption below are only starting values: Setting adds the options
    // and refreshes the shown one on its first frame.
    dropdown.captionImage = &F::AddImage(flag, "flag_en");
    GameObject& caption = F::Rect(world, &drop, "caption", F::At({0, 0.5f}, {195, 2}, {190, 90}));
    dropdown.captionText = &F::AddLabel(caption, "", 36, F::Cream);
    dropdown.listLooks.itemHeight = 100;
    dropdown.listLooks.background = "dropdown_item";
    dropdown.listLooks.fontSize = 36;
    dropdown.listLooks.spriteSize = 64;
    setting.m_Drop = &dropdown;

    // Sound: the toggle shows its "on" picture over the "off" one while on.
    GameObject& sound =
        Row(world, *panel, texts, "rowSound", "icon_sound_on", "settings.sound", -400);
    GameObject& toggleObject =
        F::Rect(world, &sound, "m_On", F::At({1, 0.5f}, {-130, 0}, {220, 110}));
    F::AddImage(toggleObject, "toggle_off", Color::White(), true);
    auto& toggle = toggleObject.AddComponent<platform::Toggle>();
    GameObject& on = F::Rect(world, &toggleObject, "on", F::Fill());
    toggle.graphic = &F::AddImage(on, "toggle_on");
    setting.m_On = &toggle;

    setting.btnAbout =
        &RowButton(world, *panel, texts, "btnAbout", "icon_about", "settings.about", -560);
    setting.btnPrivacyPolicy = &RowButton(world, *panel, texts, "btnPrivacyPolicy", "icon_privacy",
                                          "settings.privacy", -710);
    platform::Button& rate =
        RowButton(world, *panel, texts, "btnRate", "icon_rate", "settings.rate", -860);
    // The component sits on the button's own object, so the two live and go together.
    auto& rateUs = rate.Object().AddComponent<RateUs>();
    platform::Ref<RateUs> rateRef(&rateUs);
    rate.AddListener([rateRef] {
        Click();
        if (RateUs* r = rateRef.Get()) r->GoStore();
    });
    // The game service counts as signed in: the row says so and takes no tap.
    setting.btnConnectGS =
        &RowButton(world, *panel, texts, "btnConnectGS", "icon_rank", "settings.signed_in", -1010);

    setting.backBtton = &F::MakeButton(world, panel, "btnClose", "btn_primary",
                                       F::At({0.5f, 0}, {0, 130}, {440, 150}));
    F::Localized(world, setting.backBtton->Object(), "txtCaption", texts.Get("dialog.close"), 60,
                 F::Cream, F::At({0.5f, 0.5f}, {0, 14}, {400, 110}));

    // Made last and under the root, not the panel, so that it fills the whole dialogue and lies
    // over the settings.
    setting.g_AboutInfo = &BuildAbout(world, root, texts);
    return root;
}

}  // namespace

void RegisterSettingsTemplates(World& world) {
    // The function captures nothing and takes its texts from the world it is called with.
    world.RegisterTemplate(DialogueString::settingDlg, [](World& w) -> GameObject& {
        return BuildSettings(w, GameTexts::Of(w));
    });
    // Uses the same name as the template above; change both together.
    UiCatalogue::Of(world).AddDialogue(DialogueString::settingDlg);
}
