#include "ui/menu_templates.h"

#include <algorithm>
#include <filesystem>

#include "app/load_version.h"
#include "app/sound_manager.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/cover_fit.h"
#include "platform/ui/outline.h"
#include "run/environment.h"
#include "ui/convert_language.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/game_texts.h"
#include "ui/loading.h"
#include "ui/main_menu.h"
#include "ui/screens.h"
#include "ui/settings_templates.h"
#include "ui/small_dialogue_templates.h"
#include "ui/spinner.h"
#include "ui/splash_screen.h"
#include "ui/top_bar.h"
#include "ui/ui_catalogue.h"
#include "ui/ui_factory.h"
#include "ui/uis_manager.h"
#include "ui/wide_screen_fill.h"

using platform::Color;
using platform::GameObject;
using platform::Vector2;
using platform::World;
using F = UiFactory;

namespace {

// A screen filling the canvas, built inactive: its hooks run when it is first shown.
GameObject& Screen(World& world, const char* name) {
    GameObject& screen = F::Rect(world, nullptr, name, F::Fill());
    screen.SetActive(false);
    return screen;
}

GameObject& BuildSplash(World& world, const GameTexts& texts) {
    GameObject& screen = Screen(world, Screens::splash);
    GameObject& backdrop = F::Rect(world, &screen, "background", F::Fill());
    F::AddImage(backdrop, "splash_background", Color::White(), true);
    backdrop.AddComponent<platform::CoverFit>();
    screen.AddComponent<SplashScreen>().duration = 2.5f;
    GameObject& logo = F::Rect(world, &screen, "logo", F::At({0.5f, 0.5f}, {0, 240}, {900, 700}));
    F::AddImage(logo, "splash_logo");
    F::Caption(world, screen, "txtTitle", texts.Get("splash.title").english, 150, F::Gold,
               F::At({0.5f, 0.5f}, {0, -230}, {1000, 190}));
    F::Localized(world, screen, "txtTagline", texts.Get("splash.tagline"), 60, F::Cream,
                 F::At({0.5f, 0.5f}, {0, -360}, {1000, 90}));
    GameObject& version =
        F::Rect(world, &screen, "txtVersion", F::At({0.5f, 0}, {0, 70}, {800, 60}));
    auto& versionLabel = F::AddLabel(version, "", 36, F::Cream.WithAlpha(0.7f));
    screen.AddComponent<LoadVersion>().txtInfo = &versionLabel;
    return screen;
}

platform::Button& RoundButton(World& world, GameObject& parent, const char* name, const char* icon,
                              const Language& caption, float x) {
    platform::Button& button =
        F::MakeButton(world, &parent, name, "btn_round", F::At({0.5f, 0}, {x, 640}, {220, 220}));
    GameObject& glyph =
        F::Rect(world, &button.Object(), "icon", F::At({0.5f, 0.5f}, {0, 8}, {130, 130}));
    F::AddImage(glyph, icon);
    // Narrower than the gap to the next button, so the Vietnamese captions keep apart.
    F::Localized(world, button.Object(), "txtCaption", caption, 40, F::Cream,
                 F::At({0.5f, 0}, {0, -40}, {250, 70}));
    return button;
}

GameObject& BuildMain(World& world, const GameTexts& texts) {
    GameObject& screen = Screen(world, Screens::main);
    auto& menu = screen.AddComponent<MainMenu>();
    // The penguin behind the menu takes taps too: it opens the bag. It covers the penguin from
    // its board to its head, and stops above the round buttons.
    platform::Button& penguin =
        F::MakeButton(world, &screen, "btnPenguin", "", F::At({0.5f, 0.5f}, {0, 130}, {520, 640}));
    penguin.TargetGraphic()->color = Color::Clear();
    penguin.looks.pressedColor = Color::Clear();
    penguin.looks.disabledColor = Color::Clear();
    menu.btnPenguin = &penguin;

    GameObject& row = F::Rect(world, &screen, "buttons", F::Fill());
    menu.buttons = row.GetComponent<platform::RectTransform>();
    menu.btnShop = &RoundButton(world, row, "btnShop", "icon_shop", texts.Get("menu.shop"), -390);
    menu.btnQuest =
        &RoundButton(world, row, "btnQuest", "icon_quest", texts.Get("menu.quest"), -130);
    menu.btnRank = &RoundButton(world, row, "btnRank", "icon_rank", texts.Get("menu.rank"), 130);
    menu.btnBag = &RoundButton(world, row, "btnBag", "icon_bag", texts.Get("menu.bag"), 390);

    platform::Button& go =
        F::MakeButton(world, &row, "btnGo", "btn_go_0", F::At({0.5f, 0}, {0, 300}, {560, 240}));
    menu.btnGo = &go;
    menu.imgGo = dynamic_cast<platform::Image*>(go.TargetGraphic());
    platform::TextLabel& label =
        F::Localized(world, go.Object(), "txtGo", texts.Get("menu.go"), 112, F::Cream,
                     F::At({0.5f, 0.5f}, {0, 18}, {520, 160}));
    menu.txtGo = &label;
    menu.txtGoOutLine = label.Object().GetComponent<platform::Outline>();
    menu.goButtons = {"btn_go_0", "btn_go_1"};
    menu.txtGoColors = {Color::FromRGBA8(255, 250, 235), Color::FromRGBA8(255, 242, 250)};
    menu.txtGoOutLineColors = {Color::FromRGBA8(150, 70, 10, 230),
                               Color::FromRGBA8(140, 20, 90, 230)};
    // The timed rewards put their chest and gift box on the menu from their own folder.
    for (const char* part : {kMenuChestTemplate, kMenuGiftBoxTemplate}) {
        if (world.HasTemplate(part)) world.Clone(part, &screen);
    }
    return screen;
}

platform::Button& Counter(World& world, GameObject& bar, const char* name, const char* icon,
                          const char* plusName, float x, platform::TextLabel*& label) {
    GameObject& box = F::Rect(world, &bar, name, F::At({0.5f, 0.5f}, {x, 0}, {340, 92}));
    F::AddImage(box, "counter_box");
    // The coin or gem sits over the left end of its box.
    GameObject& glyph = F::Rect(world, &box, "icon", F::At({0, 0.5f}, {0, 0}, {110, 110}));
    F::AddImage(glyph, icon);
    GameObject& number = F::Rect(world, &box, "txtValue", F::At({0.5f, 0.5f}, {6, 0}, {190, 80}));
    label = &F::AddLabel(number, "0", 50, F::Cream, true);
    return F::MakeButton(world, &box, plusName, "btn_plus", F::At({1, 0.5f}, {-8, 0}, {80, 80}));
}

GameObject& BuildTopBar(World& world, const GameTexts&) {
    GameObject& screen = Screen(world, Screens::topBar);
    auto& bar = screen.AddComponent<TopBar>();
    F::Place strip;
    strip.anchorMin = strip.anchorMax = {0.5f, 1};
    strip.pivot = {0.5f, 1};
    strip.position = {0, -24};
    strip.size = {1040, 150};
    GameObject& panel = F::Rect(world, &screen, "panel", strip);
    F::AddImage(panel, "topbar_panel", Color::White(), true);
    bar.btnShopGold =
        &Counter(world, panel, "gold", "icon_gold", "btnShopGold", -270, bar.m_TxtGold);
    bar.btnShopDiamond =
        &Counter(world, panel, "diamond", "icon_diamond", "btnShopDiamond", 150, bar.m_TxtDiamond);
    bar.btnSettings = &F::MakeButton(world, &panel, "btnSettings", "btn_settings",
                                     F::At({1, 0.5f}, {-90, 0}, {120, 120}));
    return screen;
}

GameObject& BuildDialogueLayer(World& world, const GameTexts&) {
    GameObject& screen = Screen(world, Screens::dialogue_Manager);
    auto& manager = screen.AddComponent<DialogueManager>();
    manager.m_DialogueData = UiCatalogue::Of(world).Dialogues();
    return screen;
}

// The dialogues that later parts of the game fill: the panel, its title, and a close button.
GameObject& BuildDialogueShell(World& world, const GameTexts& texts, const char* name) {
    GameObject* framed = nullptr;
    GameObject& root = F::DialogueFrame(world, name, texts.Get(std::string("dialog.") + name), 1100,
                                        0.55f, framed);
    GameObject& panel = *framed;
    F::Localized(world, panel, "txtMessage", texts.Get("dialog.coming_soon"), 56, F::Cream,
                 F::At({0.5f, 0.5f}, {0, 40}, {760, 300}));
    platform::Button& close = F::MakeButton(world, &panel, "btnClose", "btn_primary",
                                            F::At({0.5f, 0}, {0, 170}, {440, 160}));
    F::Localized(world, close.Object(), "txtClose", texts.Get("dialog.close"), 60, F::Cream,
                 F::At({0.5f, 0.5f}, {0, 20}, {400, 120}));
    platform::Ref<GameObject> panelRef(&panel);
    close.AddListener([panelRef] {
        GameObject* p = panelRef.Get();
        DialogueManager* dialogues = DialogueManager::Instance();
        if (!p || !dialogues) return;
        if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
        dialogues->DisplayDialogue(*p, 0);
        // The menu's buttons were switched off by whoever opened this.
        if (MainMenu* menu = MainMenu::Instance()) menu->ChangeButtonStatus(true);
    });
    root.SetActive(false);
    return root;
}

GameObject& BuildLoading(World& world, const GameTexts& texts) {
    GameObject& overlay = F::Rect(world, nullptr, "Loading", F::Fill());
    F::AddImage(overlay, "dim", Color::White(), true);
    // Beside the picture on screens of another shape: the splash's space, dimmed, so that the
    // picture stands out as the middle of the screen.
    GameObject& space = F::Rect(world, &overlay, "space", F::Fill());
    F::AddImage(space, "splash_background", Color{0.45f, 0.45f, 0.55f, 1}, true);
    space.AddComponent<platform::CoverFit>();
    GameObject& backdrop = F::Rect(world, &overlay, "picture", F::Fill());
    auto& picture = F::AddImage(backdrop, "loading_1", Color::White(), true);
    // The penguin fills most of each picture: a wide window shows all of it, with the overlay's
    // colour beside it, rather than a slice of its belly.
    backdrop.AddComponent<platform::CoverFit>().keep = {0.9f, 0.8f};
    auto& loading = overlay.AddComponent<Loading>();
    loading.image = &picture;
    loading.sprites = {"loading_1", "loading_2", "loading_3"};
    GameObject& spinner =
        F::Rect(world, &overlay, "spinner", F::At({0.5f, 0}, {0, 420}, {160, 160}));
    F::AddImage(spinner, "loading_spinner");
    spinner.AddComponent<Spinner>();
    F::Localized(world, overlay, "txtLoading", texts.Get("loading"), 72, F::Cream,
                 F::At({0.5f, 0}, {0, 260}, {900, 110}));
    overlay.SetActive(false);
    return overlay;
}

}  // namespace

OutfitSprites OutfitSprites::Find(const std::filesystem::path& folder) {
    OutfitSprites outfit;
    // Every surfboard id names its sprite.
    outfit.surfs.push_back("surf_default");
    for (int i = 1; i <= 18; ++i) outfit.surfs.push_back("surf_gold_" + std::to_string(i));
    for (int i = 1; i <= 5; ++i) outfit.surfs.push_back("surf_diamond_" + std::to_string(i));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".svg") continue;
        const std::string stem = entry.path().stem().string();
        if (stem.rfind("head_", 0) == 0) outfit.headItems.push_back(stem);
        if (stem.rfind("scarf_", 0) == 0) outfit.scarves.push_back(stem);
    }
    std::sort(outfit.headItems.begin(), outfit.headItems.end());
    std::sort(outfit.scarves.begin(), outfit.scarves.end());
    return outfit;
}

void RegisterMenuTemplates(World& world) {
    world.RegisterTemplate(
        Screens::splash, [](World& w) -> GameObject& { return BuildSplash(w, GameTexts::Of(w)); });
    world.RegisterTemplate(Screens::main,
                           [](World& w) -> GameObject& { return BuildMain(w, GameTexts::Of(w)); });
    world.RegisterTemplate(
        Screens::topBar, [](World& w) -> GameObject& { return BuildTopBar(w, GameTexts::Of(w)); });
    world.RegisterTemplate(Screens::dialogue_Manager, [](World& w) -> GameObject& {
        return BuildDialogueLayer(w, GameTexts::Of(w));
    });
    world.RegisterTemplate(
        "Loading", [](World& w) -> GameObject& { return BuildLoading(w, GameTexts::Of(w)); });
    UiCatalogue& catalogue = UiCatalogue::Of(world);
    catalogue.AddScreen(Screens::splash);
    catalogue.AddScreen(Screens::main);
    catalogue.AddScreen(Screens::topBar, UiCatalogue::Layer::Bar);
    catalogue.AddScreen(Screens::dialogue_Manager, UiCatalogue::Layer::Dialogues);
    RegisterSettingsTemplates(world);
    RegisterSmallDialogueTemplates(world);
}

void RegisterDialogueShell(World& world, const char* name) {
    world.RegisterTemplate(name, [name](World& w) -> GameObject& {
        return BuildDialogueShell(w, GameTexts::Of(w), name);
    });
    UiCatalogue::Of(world).AddDialogue(name);
}

void BuildMenuScene(World& world, const OutfitSprites& sprites) {
    GameObject& cameraObject = world.CreateObject("Main Camera");
    auto& camera = cameraObject.AddComponent<platform::Camera>();
    camera.orthographicSize = 9.6f;
    camera.backgroundColor = Color::FromRGBA8(10, 10, 38);

    GameObject& root = world.CreateObject("UIsManager");
    root.AddComponent<platform::Canvas>();
    auto& screens = root.AddComponent<UIsManager>();
    // Every folder registers its own screens with its templates.
    screens.m_ScreenDatas = UiCatalogue::Of(world).Screens();
    screens.m_LoadPre = "Loading";
    screens.m_NotificationPre = kNotificationTemplate;

    // The scene behind the menus: space, a planet, and the penguin on its board. It lives under
    // the manager, so it is kept through the runs and only switched off during them.
    GameObject& environment = world.CreateObject("Environment", &root);
    // Wide windows see past the menu picture: a nebula continues on both sides of it, every
    // other copy mirrored so that neighbours meet edge to edge without a seam, and a hair wider
    // so that no pixel column is left between them. None is drawn behind the picture itself.
    for (int side = -4; side <= 4; ++side) {
        if (side == 0) continue;
        auto& nebula =
            world.CreateObject("nebula", &environment).AddComponent<platform::SpriteRenderer>();
        nebula.sprite = "splash_background";
        nebula.size = Vector2{10.9f, 19.2f};
        nebula.flipX = side % 2 != 0;
        nebula.GetTransform().localPosition = {10.8f * static_cast<float>(side), 0, 0};
        nebula.sortingOrder = -200;
        nebula.Object().AddComponent<WideScreenFill>();
        nebula.color =
            Color{0.55f, 0.55f, 0.7f, 1};  // dimmer, so the menu picture stays the centre
    }
    auto& sky =
        world.CreateObject("background", &environment).AddComponent<platform::SpriteRenderer>();
    sky.sprite = "menu_background";
    sky.size = Vector2{10.8f, 19.2f};
    sky.sortingOrder = -100;
    // The penguin in the profile's outfit: one object per variant, a shared board.
    auto& outfit = environment.AddComponent<Environment>();
    outfit.sprSurfs = sprites.surfs;
    outfit.sprHeadItems = sprites.headItems;
    outfit.sprScarfs = sprites.scarves;
    // High enough that the board's fin clears the round buttons below it.
    GameObject& stand = world.CreateObject("penguin", &environment);
    stand.GetTransform().localPosition = {0, 1.7f, 0};
    auto& board = world.CreateObject("surf", &stand).AddComponent<platform::SpriteRenderer>();
    // The feet stand on the deck of the board.
    board.GetTransform().localPosition = {-0.02f, -2.74f, 0};
    board.sortingOrder = 1;
    outfit.m_surf = &board;
    for (int variant = 0; variant < 2; ++variant) {
        const std::string name = "penguin_" + std::to_string(variant);
        GameObject& penguin = world.CreateObject(name, &stand);
        auto& body = penguin.AddComponent<platform::SpriteRenderer>();
        body.sprite = name;
        body.sortingOrder = 2;
        // The scarf's band sits on the neck and the head item's base on the top of the head.
        auto& scarf =
            world.CreateObject("scarf", &penguin).AddComponent<platform::SpriteRenderer>();
        scarf.GetTransform().localPosition = {0, -0.36f, 0};
        scarf.sortingOrder = 3;
        auto& head =
            world.CreateObject("headItem", &penguin).AddComponent<platform::SpriteRenderer>();
        head.GetTransform().localPosition = {0, 2.68f, 0};
        head.sortingOrder = 4;
        outfit.penguins.push_back(&penguin);
        outfit.sprScarf.push_back(&scarf);
        outfit.sprHeadItem.push_back(&head);
    }
    environment.SetActive(false);
    screens.m_Environment = &environment;
}
