#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "online/ranking.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/svg_size.h"
#include "platform/scene/game_object.h"
#include "platform/store/test_purchase_sheet.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/outline.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"
#include "rewards/chest_timer.h"
#include "rewards/gift_box_timer.h"
#include "run/environment.h"
#include "run/outfit.h"
#include "tests/app/game_fixture.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/game_texts.h"
#include "ui/main_menu.h"
#include "ui/menu_templates.h"
#include "ui/screens.h"
#include "ui/top_bar.h"
#include "ui/uis_manager.h"

using platform::GameObject;

namespace {

class MenuTest : public GameFixture {
protected:
    MenuTest() {
        audio->LoadFolder(std::string(STARFLOE_BUILD_ASSETS) + "/audio");
        world.LoadSceneNow(kStartupScene);
        RunUntil(2.0);  // the menus are loaded at the end of this frame
        EXPECT_EQ(world.ActiveSceneIndex(), kMenuScene);
    }
    UIsManager& Screens() {
        if (!screens) screens = UIsManager::Instance();
        return *screens;
    }
    std::string Current() {
        GameObject* t = Screens().targetScreen.Get();
        return t ? t->Name() : "";
    }
    bool Active(const char* name) {
        GameObject* s = Screens().FindScreen(name);
        return s && s->ActiveSelf();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.RunFrame(1.0 / 60);
    }
    double Now() { return world.Time().Time(); }

    UIsManager* screens = nullptr;
};

}  // namespace

TEST_F(MenuTest, StartUpShowsTheSplashWithoutMessagesThenTheMainMenu) {
    Frames(1);  // the manager's first frame: screens cloned, the splash asked for
    const double asked = Now();
    EXPECT_EQ(Current(), "");
    EXPECT_TRUE(Active(Screens::dialogue_Manager));
    RunUntil(asked + 0.05 - 1.0 / 60);
    EXPECT_EQ(Current(), "");
    RunUntil(asked + 0.05);
    EXPECT_EQ(Current(), Screens::splash);
    EXPECT_TRUE(Active(Screens::splash));
    EXPECT_FALSE(Active(Screens::main));
    EXPECT_FALSE(Screens().previousScreen);

    // After the splash time: the background, then the main menu with the top bar.
    RunUntil(asked + 0.05 + 2.5 + 0.05 + 2.0 / 60);
    EXPECT_EQ(Current(), Screens::main);
    EXPECT_FALSE(Active(Screens::splash));
    EXPECT_TRUE(Active(Screens::topBar));
    EXPECT_TRUE(Screens().m_Environment->ActiveSelf());
    EXPECT_TRUE(SoundManager::Instance()->bgMusic->IsPlaying());

    // Asking for the current screen does nothing at all.
    const size_t tasks = world.Tasks().Count();
    Screens().DisplayScreen(Screens::main);
    EXPECT_EQ(world.Tasks().Count(), tasks);
    EXPECT_EQ(Current(), Screens::main);
}

TEST_F(MenuTest, AnUnknownScreenBringsThePreviousOneBack) {
    RunUntil(6);
    ASSERT_EQ(Current(), Screens::main);
    platform::LogCapture log;
    // As a caller does before asking, then a name no screen bears.
    MainMenu::Instance()->ChangeButtonStatus(false);
    UIsManager::Instance()->DisplayScreen("Credits");
    RunUntil(Now() + 0.1);
    EXPECT_EQ(Current(), Screens::main);
    EXPECT_TRUE(MainMenu::Instance()->btnGo->IsInteractable());
    EXPECT_TRUE(log.Contains("Credits"));
}

// The way to the leaderboard switches the menu's buttons off before asking; its back button
// must switch them all back on.
TEST_F(MenuTest, TheWayToTheLeaderboardAndBackLeavesEveryButtonUsable) {
    RunUntil(6);
    ASSERT_EQ(Current(), Screens::main);
    MainMenu* menu = MainMenu::Instance();
    TopBar* bar = TopBar::Instance();
    ASSERT_NE(bar, nullptr);
    const std::vector<platform::Button*> everyButton{
        menu->btnGo,  menu->btnShop,    menu->btnQuest,   menu->btnRank,
        menu->btnBag, bar->btnSettings, bar->btnShopGold, bar->btnShopDiamond};
    // A press and a release at the button's middle, then frames without input.
    auto tap = [&](const platform::Button& button, int framesAfter) {
        const platform::Vector2 at =
            button.Object().GetComponent<platform::RectTransform>()->ScreenRect().Center();
        PointerFrame(SDL_MOUSEBUTTONDOWN, at.x, at.y);
        PointerFrame(SDL_MOUSEBUTTONUP, at.x, at.y);
        InputFrames(framesAfter);
    };
    tap(*menu->btnRank, 0);
    for (const platform::Button* b : {menu->btnGo, menu->btnShop, menu->btnBag}) {
        EXPECT_FALSE(b->IsInteractable()) << b->Object().Name();
    }
    InputFrames(40);
    ASSERT_EQ(Current(), Screens::rank);
    tap(*Ranking::Instance()->backBtton, 40);
    EXPECT_EQ(Current(), Screens::main);
    EXPECT_TRUE(Active(Screens::main));
    EXPECT_TRUE(Active(Screens::topBar));
    EXPECT_FALSE(Active(Screens::rank));
    for (const platform::Button* b : everyButton) {
        EXPECT_TRUE(b->IsInteractable()) << b->Object().Name();
    }

    // Then the settings open and close, and Go still starts a run.
    DialogueManager* dialogues = DialogueManager::Instance();
    tap(*bar->btnSettings, 36);
    ASSERT_TRUE(dialogues->CheckEnableDialogue(DialogueString::settingDlg));
    EXPECT_FALSE(menu->btnGo->IsInteractable());
    platform::Button* close = nullptr;
    for (platform::Button* b : world.FindComponents<platform::Button>()) {
        const std::string path = b->Object().Path();
        if (path.find(DialogueString::settingDlg) != path.npos && b->Object().Name() == "btnClose")
            close = b;
    }
    ASSERT_NE(close, nullptr);
    tap(*close, 36);
    EXPECT_FALSE(dialogues->CheckEnableDialogue(DialogueString::settingDlg));
    tap(*menu->btnGo, 6);
    EXPECT_EQ(Current(), Screens::gamePlay);
    EXPECT_EQ(world.ActiveSceneIndex(), kRunScene);
}

TEST_F(MenuTest, GoingToTheRunAndBackLoadsTheScenesAroundTheMessages) {
    RunUntil(6);
    MainMenu* menu = MainMenu::Instance();
    menu->btnGo->Click();
    EXPECT_FALSE(menu->btnGo->IsInteractable());
    RunUntil(Now() + 0.05 + 1.0 / 60);
    EXPECT_EQ(Current(), Screens::gamePlay);
    EXPECT_EQ(world.ActiveSceneIndex(), kRunScene);
    EXPECT_FALSE(Active(Screens::main));
    EXPECT_FALSE(Active(Screens::topBar));
    EXPECT_FALSE(Screens().m_Environment->ActiveSelf());
    EXPECT_TRUE(Screens().m_Loading->ActiveSelf());
    RunUntil(Now() + 3.1);
    EXPECT_FALSE(Screens().m_Loading->ActiveSelf());
    EXPECT_FALSE(Active(Screens::topBar));

    // Closing the pause dialogue by name is the way home: scene 1 first, then the messages.
    DialogueManager::Instance()->DisplayDialogue(DialogueString::pauseGame, 0);
    RunUntil(Now() + 0.5 + 0.05 + 2.0 / 60);
    EXPECT_EQ(Current(), Screens::main);
    EXPECT_EQ(world.ActiveSceneIndex(), kMenuScene);
    EXPECT_FALSE(Active(Screens::gamePlay));
    EXPECT_TRUE(Screens().m_Environment->ActiveSelf());
    EXPECT_TRUE(Screens().m_Loading->ActiveSelf());
    EXPECT_FALSE(Active(Screens::topBar));  // back when the overlay hides
    EXPECT_TRUE(menu->btnGo->IsInteractable());
    RunUntil(Now() + 3.1);
    EXPECT_TRUE(Active(Screens::topBar));
    // The reloaded menu scene's second manager removed itself.
    EXPECT_EQ(world.FindComponents<UIsManager>().size(), 1u);
}

TEST_F(MenuTest, DialoguesOpenAndCloseByNameAndByPanel) {
    RunUntil(6);
    DialogueManager* d = DialogueManager::Instance();
    GameObject* root = d->GetDialogueTransform(DialogueString::settingDlg);
    ASSERT_NE(root, nullptr);
    platform::Transform& panel = *root->GetTransform().Child(0);
    EXPECT_FALSE(d->CheckEnableDialogue(DialogueString::settingDlg));

    int called = 0;
    d->DisplayDialogue(DialogueString::settingDlg, 1, [&] { ++called; });
    EXPECT_TRUE(d->CheckEnableDialogue(DialogueString::settingDlg));
    RunUntil(Now() + 0.55);
    EXPECT_EQ(panel.localScale, (platform::Vector3{1, 1, 1}));
    EXPECT_EQ(called, 0);  // a callback only follows a close

    bool rootActiveAtCallback = false;
    d->DisplayDialogue(DialogueString::settingDlg, 0, [&] {
        ++called;
        rootActiveAtCallback = root->ActiveSelf();
    });
    RunUntil(Now() + 0.25);
    EXPECT_TRUE(d->CheckEnableDialogue(DialogueString::settingDlg));  // still closing
    RunUntil(Now() + 0.3);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(rootActiveAtCallback);
    EXPECT_FALSE(root->ActiveSelf());
    EXPECT_EQ(Current(), Screens::main);  // no switch for this dialogue

    // Through its panel the pause dialogue only hides: the run stays where it is.
    GameObject* pause = d->GetDialogueTransform(DialogueString::pauseGame);
    d->DisplayDialogue(DialogueString::pauseGame, 1);
    RunUntil(Now() + 0.55);
    d->DisplayDialogue(pause->GetTransform().Child(0)->Object(), 0);
    const size_t tasks = world.Tasks().Count();
    RunUntil(Now() + 0.55);
    EXPECT_FALSE(pause->ActiveSelf());
    EXPECT_EQ(world.Tasks().Count(), tasks);

    // Unknown names do nothing.
    d->DisplayDialogue("DialogueNope", 1);
}

TEST_F(MenuTest, TheBackKeyOnAMenuOpensTheQuitDialogueButNotUnderAPurchaseSheet) {
    RunUntil(6);
    DialogueManager* d = DialogueManager::Instance();
    auto& sheet = platform::TestPurchaseSheet::Open(world, "pack_1", "$0.99", [](bool) {});
    BackKeyFrames();
    EXPECT_FALSE(d->CheckEnableDialogue(DialogueString::quitDlg));  // the sheet took it
    sheet.Close();
    Frames(1);
    BackKeyFrames();
    EXPECT_TRUE(d->CheckEnableDialogue(DialogueString::quitDlg));
}

TEST_F(MenuTest, TheNewestDialogueIsDrawnOnTopAndTakesEveryTapBelowIt) {
    RunUntil(6);
    DialogueManager* d = DialogueManager::Instance();
    // The settings come after the quit dialogue among the templates, yet open first here.
    d->DisplayDialogue(DialogueString::settingDlg, 1);
    RunUntil(Now() + 0.6);
    BackKeyFrames();
    RunUntil(Now() + 0.6);
    const auto* ui = world.GetSystem<platform::UIInput>();
    ASSERT_NE(ui, nullptr);
    const platform::Graphic* top = ui->Raycast({270, 480});
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->Object().Path().find(DialogueString::quitDlg), std::string::npos)
        << top->Object().Path();

    // Go lies under both dims: tapping it starts nothing.
    const platform::Vector2 go = MainMenu::Instance()
                                     ->btnGo->Object()
                                     .GetComponent<platform::RectTransform>()
                                     ->ScreenRect()
                                     .Center();
    PointerFrame(SDL_MOUSEBUTTONDOWN, go.x, go.y);
    PointerFrame(SDL_MOUSEBUTTONUP, go.x, go.y);
    RunUntil(Now() + 1);
    EXPECT_EQ(Current(), Screens::main);
    EXPECT_EQ(world.ActiveSceneIndex(), kMenuScene);
}

TEST_F(MenuTest, TopBarCountsToTheWalletWithTheCoinSoundAndSaves) {
    RunUntil(4.65);  // the main menu and the bar have just come up
    TopBar* bar = TopBar::Instance();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(UserProfile::Instance()->datas.versionCode, 1);  // the refresh wrote the record
    EXPECT_NE(Stored().find("\"merged\":true"), std::string::npos);
    RunUntil(Now() + 0.5);
    const int halfway = std::stoi(bar->m_TxtGold->Text());
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 1000);
    RunUntil(Now() + 0.6);
    EXPECT_EQ(bar->m_TxtGold->Text(), "1000");
    EXPECT_EQ(bar->m_TxtDiamond->Text(), "100");
    EXPECT_EQ(bar->gold, 1000);

    // Down to zero: the old value shows at once, then it counts down.
    platform::AudioSource* effects = SoundManager::Instance()->source;
    const int sounds = effects->OneShotCount();
    UserProfile::Instance()->datas.user_Gold = 0;
    bar->UpdateInformation();
    EXPECT_EQ(bar->m_TxtGold->Text(), "1000");
    EXPECT_EQ(effects->OneShotCount(), sounds + 1);  // gold only: diamonds did not change
    RunUntil(Now() + 1.1);
    EXPECT_EQ(bar->m_TxtGold->Text(), "0");
    EXPECT_EQ(bar->gold, 0);
    bar->UpdateInformation();
    EXPECT_EQ(effects->OneShotCount(), sounds + 1);

    // Up from below zero (a count left negative): the label is the count's, not a "0" at once.
    bar->gold = -5;
    bar->m_TxtGold->SetText("-5");
    UserProfile::Instance()->datas.user_Gold = 0;
    bar->UpdateGold();
    EXPECT_EQ(bar->m_TxtGold->Text(), "-5");
    RunUntil(Now() + 1.1);
    EXPECT_EQ(bar->m_TxtGold->Text(), "0");
}

// A second change during a count starts its own count from the last finished value, not from
// the number on show; the value kept is the target of the count that ends last.
TEST_F(MenuTest, TopBarSecondChangeDuringACountCountsFromTheLastFinishedValue) {
    RunUntil(6);
    TopBar* bar = TopBar::Instance();
    ASSERT_NE(bar, nullptr);
    ProfileData& wallet = UserProfile::Instance()->datas;
    platform::AudioSource* effects = SoundManager::Instance()->source;
    struct Counter {
        const char* name;
        int ProfileData::*stored;
        int TopBar::*shown;
        platform::TextLabel* TopBar::*label;
        void (TopBar::*update)();
    };
    for (const Counter& c : {Counter{"gold", &ProfileData::user_Gold, &TopBar::gold,
                                     &TopBar::m_TxtGold, &TopBar::UpdateGold},
                             Counter{"diamond", &ProfileData::user_Diamond, &TopBar::diamond,
                                     &TopBar::m_TxtDiamond, &TopBar::UpdateDiamond}}) {
        SCOPED_TRACE(c.name);
        bar->*c.shown = 1000;  // a finished count, whatever the profile held
        const int sounds = effects->OneShotCount();
        wallet.*c.stored = 500;
        (bar->*c.update)();
        const double firstEnds = Now() + 1;
        RunUntil(Now() + 0.5);
        EXPECT_EQ(bar->*c.shown, 1000);
        wallet.*c.stored = 2000;
        (bar->*c.update)();
        EXPECT_EQ(effects->OneShotCount(), sounds + 2);

        // The first count is over: its target is held until the second one ends. The second is
        // halfway from 1000, not from the ~750 on show nor from 500.
        RunUntil(firstEnds + 1.0 / 60);
        EXPECT_EQ(bar->*c.shown, 500);
        const int halfway = std::stoi((bar->*c.label)->Text());
        EXPECT_GE(halfway, 1450);
        EXPECT_LE(halfway, 1600);
        RunUntil(firstEnds + 0.5 + 1.0 / 60);
        EXPECT_EQ(bar->*c.shown, 2000);
        EXPECT_EQ((bar->*c.label)->Text(), "2000");
    }
}

// The menu's buttons switch in a fixed order; a missing piece stops the switch there with a line
// in the log: the pieces before it follow, those after it keep their state.
TEST_F(MenuTest, ChangeButtonStatusGoesInOrderAndStopsAtAMissingPiece) {
    RunUntil(6);
    MainMenu* menu = MainMenu::Instance();
    TopBar* bar = TopBar::Instance();
    ChestTimer* chest = ChestTimer::Instance();
    GiftBoxTimer* gift = GiftBoxTimer::Instance();
    ASSERT_TRUE(menu && bar && chest && gift);
    ASSERT_NE(gift->btnGiftBox, nullptr);
    // A gift box still waiting keeps its button off whatever the menu asks.
    ASSERT_TRUE(gift->IsChestReady());
    struct Piece {
        const char* name;
        platform::Button** slot;
    };
    const std::vector<Piece> order{{"btnBag", &menu->btnBag},
                                   {"btnGo", &menu->btnGo},
                                   {"btnQuest", &menu->btnQuest},
                                   {"btnRank", &menu->btnRank},
                                   {"btnShop", &menu->btnShop},
                                   {"btnSettings", &bar->btnSettings},
                                   {"chestButton", &chest->chestButton},
                                   {"btnShopGold", &bar->btnShopGold},
                                   {"btnShopDiamond", &bar->btnShopDiamond}};
    const size_t giftMissing = order.size();
    const size_t noneMissing = order.size() + 1;
    for (size_t missing = 0; missing <= noneMissing; ++missing) {
        SCOPED_TRACE(missing < giftMissing    ? order[missing].name
                     : missing == giftMissing ? "gift box"
                                              : "nothing");
        menu->ChangeButtonStatus(true);
        platform::Button* kept = nullptr;
        if (missing < giftMissing) {
            kept = *order[missing].slot;
            *order[missing].slot = nullptr;
        } else if (missing == giftMissing) {
            world.SetInstance<GiftBoxTimer>(nullptr);
            gift->Object().SetActive(false);
        }
        platform::LogCapture log;
        menu->ChangeButtonStatus(false);
        if (kept) *order[missing].slot = kept;
        if (missing == giftMissing) gift->Object().SetActive(true);

        for (size_t i = 0; i < order.size(); ++i) {
            if (i == missing) continue;
            EXPECT_EQ((*order[i].slot)->IsInteractable(), i > missing) << order[i].name;
        }
        if (kept) {
            EXPECT_TRUE(kept->IsInteractable()) << "the missing piece is not touched";
        }
        EXPECT_EQ(gift->btnGiftBox->IsInteractable(), missing != noneMissing);
        EXPECT_EQ(log.Lines(platform::LogLevel::Error).size(), missing == noneMissing ? 0u : 1u);
    }
}

TEST_F(MenuTest, GoButtonFollowsThePenguinsGender) {
    UserProfile::Instance()->UpdateGender(1);
    RunUntil(6);
    MainMenu* menu = MainMenu::Instance();
    EXPECT_EQ(menu->imgGo->sprite, "btn_go_1");
    EXPECT_EQ(menu->txtGo->color, menu->txtGoColors[1]);
    EXPECT_EQ(menu->txtGoOutLine->effectColor, menu->txtGoOutLineColors[1]);
    UserProfile::Instance()->UpdateGender(0);
    menu->UpdateGoButton();
    EXPECT_EQ(menu->imgGo->sprite, "btn_go_0");
}

TEST_F(MenuTest, TheMenuPenguinWearsTheProfilesOutfit) {
    UserProfile* profile = UserProfile::Instance();
    profile->UpdateGender(0);
    profile->UpdateHead("");
    profile->UpdateScarf("no_such_scarf");
    RunUntil(6);
    Environment* env = Environment::Instance();
    ASSERT_NE(env, nullptr);
    EXPECT_TRUE(env->penguins[0]->ActiveSelf());
    EXPECT_FALSE(env->penguins[1]->ActiveSelf());
    EXPECT_EQ(env->m_surf->sprite, "surf_default");
    for (auto* r : env->sprHeadItem) EXPECT_EQ(r->sprite, "");
    for (auto* r : env->sprScarf) EXPECT_EQ(r->sprite, "");

    // The bag's choices redraw it at once.
    profile->UpdateGender(1);
    env->UpdateSkin();
    EXPECT_FALSE(env->penguins[0]->ActiveSelf());
    EXPECT_TRUE(env->penguins[1]->ActiveSelf());
    profile->UpdateSurf("surf_gold_3");
    env->UpdateSurf();
    EXPECT_EQ(env->m_surf->sprite, "surf_gold_3");
    EXPECT_EQ(outfit::Match({"scarf_red", "scarf_blue"}, "scarf_blue"), "scarf_blue");
    EXPECT_EQ(outfit::Match({"scarf_red"}, "Scarf_red"), "");
}

// A stored penguin other than 0 or 1 shows the second one everywhere, before the bag is opened.
TEST_F(MenuTest, AStrangeStoredPenguinShowsTheSecondOne) {
    RunUntil(6);
    ASSERT_NE(MainMenu::Instance(), nullptr);
    for (int stored : {7, -1}) {
        SCOPED_TRACE(stored);
        UserProfile::Instance()->datas.gender = stored;
        MainMenu::Instance()->UpdateGoButton();
        EXPECT_EQ(MainMenu::Instance()->imgGo->sprite, "btn_go_1");
        Environment* env = Environment::Instance();
        ASSERT_NE(env, nullptr);
        env->UpdateSkin();
        EXPECT_FALSE(env->penguins[0]->ActiveSelf());
        EXPECT_TRUE(env->penguins[1]->ActiveSelf());
    }
}

// A disabled menu button dims as a whole, its icon and caption with it, the way the settings
// button does; enabled again, nothing of it stays dimmed.
TEST_F(MenuTest, DisabledMenuButtonsDimTheirIconAndCaptionToo) {
    RunUntil(6);
    MainMenu* menu = MainMenu::Instance();
    TopBar* bar = TopBar::Instance();
    ASSERT_TRUE(menu && bar);
    const platform::Color dimmed = bar->btnSettings->looks.disabledColor;
    struct Face {
        platform::Button* button;
        std::vector<const char*> parts;
    };
    const std::vector<Face> faces{{menu->btnShop, {"icon", "txtCaption"}},
                                  {menu->btnQuest, {"icon", "txtCaption"}},
                                  {menu->btnRank, {"icon", "txtCaption"}},
                                  {menu->btnBag, {"icon", "txtCaption"}},
                                  {menu->btnGo, {"txtGo"}}};
    for (bool enabled : {false, true}) {
        menu->ChangeButtonStatus(enabled);
        InputFrames(1);
        for (const Face& face : faces) {
            SCOPED_TRACE(face.button->Object().Name() + (enabled ? " enabled" : " disabled"));
            EXPECT_EQ(face.button->looks.disabledColor, dimmed);
            const platform::Color want = enabled ? platform::Color::White() : dimmed;
            EXPECT_EQ(face.button->TargetGraphic()->Tint(), want);
            for (const char* part : face.parts) {
                const platform::Transform* t = face.button->GetTransform().Find(part);
                ASSERT_NE(t, nullptr) << part;
                const auto* graphic = t->Object().GetComponent<platform::Graphic>();
                ASSERT_NE(graphic, nullptr) << part;
                EXPECT_EQ(graphic->Tint(), want) << part;
            }
        }
    }
}

// The menu penguin in its tallest outfit, its board's fin and its head item, and the button that
// takes taps on it stay clear of every other button and of the top bar, on phones, in landscape
// and in a very wide window.
TEST_F(MenuTest, ThePenguinAndItsBoardOverlapNoButton) {
    UserProfile* profile = UserProfile::Instance();
    profile->UpdateHead("head_wizard");
    profile->UpdateScarf("scarf_rainbow");
    RunUntil(6);
    ASSERT_EQ(Current(), Screens::main);
    platform::Camera* camera = platform::Camera::Main(world);
    ASSERT_NE(camera, nullptr);
    const std::filesystem::path sprites =
        std::filesystem::path(STARFLOE_SOURCE_DIR) / "assets/sprites";
    auto apart = [](platform::UIRect a, platform::UIRect b) {
        return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
               b.y + b.height <= a.y;
    };
    for (const auto& [w, h] : {std::pair{540, 960}, {1080, 1920}, {1920, 1080}, {3600, 900}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        input->SetOutputSize(w, h);
        camera->SetOutputSize(w, h);
        InputFrames(2);
        std::vector<const platform::RectTransform*> keepOut{
            Screens()
                .FindScreen(Screens::topBar)
                ->GetTransform()
                .Find("panel")
                ->Object()
                .GetComponent<platform::RectTransform>()};
        const platform::Button* penguin = MainMenu::Instance()->btnPenguin;
        for (const platform::Button* b : world.FindComponents<platform::Button>()) {
            const std::string path = b->Object().Path();
            if (path.find("/Main/") != std::string::npos && b != penguin)
                keepOut.push_back(b->Object().GetComponent<platform::RectTransform>());
        }
        ASSERT_GE(keepOut.size(), 8u);  // the top bar, five menu buttons, the chest and the gift
        std::vector<std::pair<std::string, platform::UIRect>> drawn{
            {"btnPenguin",
             penguin->Object().GetComponent<platform::RectTransform>()->ScreenRect()}};
        for (const auto* r : world.FindComponents<platform::SpriteRenderer>()) {
            const std::string& name = r->sprite;
            if (r->Object().Path().find("Environment/penguin/") == std::string::npos ||
                name.empty())
                continue;
            const auto own = platform::SvgFileSize(sprites / (name + ".svg"));
            ASSERT_TRUE(own.has_value()) << name;
            const platform::Vector2 c = r->GetBounds(nullptr).center;
            const platform::Vector3 scale = r->GetTransform().LossyScale();
            const float ppu = camera->PixelsPerUnit() / platform::SpriteRenderer::PixelsPerUnit;
            const float width = own->x * std::abs(scale.x) * ppu;
            const float height = own->y * std::abs(scale.y) * ppu;
            const platform::Vector3 at = camera->WorldToScreenPoint({c.x, c.y, 0});
            drawn.push_back({name, {at.x - width / 2, at.y - height / 2, width, height}});
        }
        EXPECT_EQ(drawn.size(), 5u);  // the button, the board, the penguin, its scarf and hat
        for (const auto& [name, box] : drawn) {
            for (const platform::RectTransform* rect : keepOut) {
                EXPECT_TRUE(apart(box, rect->ScreenRect()))
                    << name << " over " << rect->Object().Path();
            }
        }
    }
}
