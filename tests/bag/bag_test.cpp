/*
 * Drives the bag screen as a player would: start-up, main menu, then taps on real buttons and
 * cells. Start must come first, then ToMainMenu and OpenBag, because each one fills pointers that
 * the later helpers use. A choice in the bag has to reach several places at once, so the tests
 * compare the bag's portrait, the menu's scenery, the profile in memory, the stored record and, in
 * one test, the penguin of the run. Further tests cover the ways of leaving the bag, reopening it
 * during its slide, and the fit of its labels.
 */
#include "bag/bag.h"

#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/game_settings.h"
#include "app/profile_data.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "bag/bag_items_list.h"
#include "bag/penguin_gender.h"
#include "bag/surf_items.h"
#include "platform/scene/game_object.h"
#include "platform/settings/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "run/environment.h"
#include "run/penguin.h"
#include "run/player.h"
#include "run/surf.h"
#include "tests/app/game_fixture.h"
#include "tests/support/game_fonts.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/main_menu.h"
#include "ui/screens.h"
#include "ui/top_bar.h"
#include "ui/uis_manager.h"

using platform::GameObject;

namespace {

constexpr platform::Color kRed{1, 0, 0, 1};
constexpr platform::Color kWhite{1, 1, 1, 1};

// The game from start-up to the main menu, played through taps on its buttons.
class BagTest : public GameFixture {
protected:
    // `stored` is the profile record found in the store at start-up, when given.
    void Start(const ProfileData* stored = nullptr) {
        // The record has to be in the store before the scene loads, since start-up creates a new
        // profile when it finds none.
        if (stored) store->SetString("skull", stored->SaveToString());
        audio->LoadFolder(std::string(STARFLOE_BUILD_ASSETS) + "/audio");
        world.LoadSceneNow(kStartupScene);
        RunUntil(2.0);  // past the second profile check; the menus load at the end
        profile = UserProfile::Instance();
        // A failed ASSERT in a helper ends only that helper; the calling test carries on.
        ASSERT_NE(profile, nullptr);
    }
    void ToMainMenu() {
        // An absolute world time, not a wait of five seconds. Tests add items or change the
        // profile between Start and this call, so the menus are first used with those changes in
        // place.
        RunUntil(5.0);
        ASSERT_EQ(Current(), Screens::main);
        menu = MainMenu::Instance();
        ASSERT_NE(menu, nullptr);
    }
    std::string Current() {
        GameObject* t = UIsManager::Instance()->targetScreen.Get();
        // The target can be empty, and the empty name then simply fails the comparison with a
        // screen name.
        return t ? t->Name() : "";
    }
    GameObject* BagScreen() { return UIsManager::Instance()->FindScreen(Screens::bag); }
    // A press and a release at the middle of what `object` shows, then frames without input.
    void Tap(const GameObject& object, int framesAfter = 6) {
        const platform::Vector2 at =
            object.GetComponent<platform::RectTransform>()->ScreenRect().Center();
        PointerFrame(SDL_MOUSEBUTTONDOWN, at.x, at.y);
        PointerFrame(SDL_MOUSEBUTTONUP, at.x, at.y);
        InputFrames(framesAfter);
    }
    void Tap(const platform::Component& c, int framesAfter = 6) { Tap(c.Object(), framesAfter); }
    // The Bag button, then the wait for the slide and the list.
    void OpenBag() {
        // 40 frames are about 0.67 s, longer than the 0.4 s slide.
        Tap(*menu->btnBag, 40);
        ASSERT_EQ(Current(), Screens::bag);
        bag = Bag::Instance();
        ASSERT_NE(bag, nullptr);
        list = bag->Object().GetComponentInChildren<Bag_ItemsList>();
        ASSERT_NE(list, nullptr);
    }
    void LeaveBag() {
        Tap(*bag->backButton, 40);
        ASSERT_EQ(Current(), Screens::main);
    }
    // The cells as the list shows them, in order.
    std::vector<std::string> Cells() const {
        std::vector<std::string> names;
        // The order of the children is the order of the cells, so a comparison with this list also
        // checks where a new cell was added.
        for (const platform::Transform* child : list->m_contents->GetTransform().Children())
            names.push_back(child->Object().Name());
        return names;
    }
    GameObject& Cell(const std::string& id) const {
        for (const platform::Transform* child : list->m_contents->GetTransform().Children()) {
            if (child->Object().Name() == id) return child->Object();
        }
        // The return type is a reference, so there must be an object to give back. The failure is
        // recorded and the list's own object stands in for the missing cell.
        ADD_FAILURE() << "no cell " << id;
        return list->Object();
    }
    // The record as a restart would read it.
    ProfileData StoredProfile() const {
        auto read = ProfileData::CreateFromJson(Stored());
        EXPECT_TRUE(read.has_value());
        // An unreadable record has already failed the check above; the default record avoids
        // reading an empty optional.
        return read.value_or(ProfileData{});
    }
    // The count includes sounds played earlier, so tests take it before an action and compare the
    // difference.
    int Sounds() const { return SoundManager::Instance()->source->OneShotCount(); }
    static bool Shown(const platform::Image* image) {
        // An image that is active itself still counts as hidden when a parent is inactive, and a
        // null image counts as hidden too.
        return image && image->Object().ActiveInHierarchy();
    }
    // Checks that one choice of penguin shows everywhere: both choosers, the profile, the stored
    // record, the portrait, the scenery and the Go button. `g` must be 0 or 1, because it indexes
    // the pairs and 1 - g picks the other penguin.
    void ExpectChosen(int g) {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE("chooser " + std::to_string(i));
            const PenguinGender& chooser = *bag->userInfo.gender[i];
            EXPECT_EQ(chooser.checking->color, i == g ? kRed : kWhite);
            EXPECT_EQ(chooser.avatar->ActiveSelf(), i == g);
        }
        EXPECT_EQ(profile->datas.gender, g);
        EXPECT_EQ(StoredProfile().gender, g);
        EXPECT_EQ(bag->userInfo.imgPenguin->sprite, "penguin_" + std::to_string(g));
        Environment* environment = Environment::Instance();
        EXPECT_TRUE(environment->penguins[g]->ActiveSelf());
        EXPECT_FALSE(environment->penguins[1 - g]->ActiveSelf());
        EXPECT_EQ(menu->imgGo->sprite, "btn_go_" + std::to_string(g));
    }

    UserProfile* profile = nullptr;
    MainMenu* menu = nullptr;
    Bag* bag = nullptr;
    Bag_ItemsList* list = nullptr;
};

TEST_F(BagTest, ANewProfileShowsTheDefaultBoardInItsOnlyCell) {
    Start();
    ToMainMenu();
    OpenBag();
    EXPECT_EQ(Cells(), std::vector<std::string>{"surf_default"});
    const auto* cell = Cell("surf_default").GetComponent<SurfItems>();
    EXPECT_EQ(cell->icon->sprite, "surf_default");
    EXPECT_EQ(cell->imgSurf, "surf_default");
    EXPECT_EQ(bag->userInfo.imgSurf->sprite, "surf_default");
    EXPECT_FALSE(Shown(bag->userInfo.imgHeadItem));
    EXPECT_FALSE(Shown(bag->userInfo.imgScarf));
    EXPECT_EQ(bag->userInfo.userName->Text(), "Penguin");
    ExpectChosen(1);
}

TEST_F(BagTest, EachOpeningAddsCellsOnlyForItemsBoughtSinceAtTheEnd) {
    Start();
    ToMainMenu();
    OpenBag();
    // The address is kept to show later that reopening the bag reuses this cell and does not build
    // a new one with the same name.
    GameObject* first = &Cell("surf_default");
    LeaveBag();
    // A board, and ids the bag has no picture for.
    for (const char* id : {"surf_gold_3", "surf_full_pack", "pack_gold_1"})
        profile->AddItem(id, false);
    OpenBag();
    EXPECT_EQ(Cells(), (std::vector<std::string>{"surf_default", "surf_gold_3"}));
    EXPECT_EQ(&Cell("surf_default"), first);
    LeaveBag();
    OpenBag();
    EXPECT_EQ(Cells(), (std::vector<std::string>{"surf_default", "surf_gold_3"}));
    // The list keeps only the two ids that got a cell; the two without a picture are left out
    // although the profile owns them.
    EXPECT_EQ(list->itemsInBag.size(), 2u);
}

TEST_F(BagTest, CellsEquipAndRemoveTakesOffTheHeadItemAndTheScarfOnly) {
    Start();
    // The second profile check is already past when Start returns, so these items are not lost to
    // a reread of the store.
    for (const char* id : {"head_crown", "scarf_red", "surf_gold_3"}) profile->AddItem(id, false);
    ToMainMenu();
    OpenBag();
    Environment* environment = Environment::Instance();
    const UserInfo& info = bag->userInfo;

    int sounds = Sounds();
    Tap(Cell("head_crown"));
    EXPECT_EQ(Sounds(), sounds + 1);
    EXPECT_EQ(profile->datas.headItemID, "head_crown");
    EXPECT_TRUE(Shown(info.imgHeadItem));
    EXPECT_EQ(info.imgHeadItem->sprite, "head_crown");
    // The scenery holds several renderers for the head item, and all of them must change, not just
    // the one for the visible penguin.
    for (const auto* r : environment->sprHeadItem) EXPECT_EQ(r->sprite, "head_crown");
    EXPECT_EQ(StoredProfile().headItemID, "head_crown");

    Tap(Cell("scarf_red"));
    Tap(Cell("surf_gold_3"));
    EXPECT_EQ(info.imgScarf->sprite, "scarf_red");
    EXPECT_EQ(info.imgSurf->sprite, "surf_gold_3");
    EXPECT_EQ(environment->m_surf->sprite, "surf_gold_3");
    for (const auto* r : environment->sprScarf) EXPECT_EQ(r->sprite, "scarf_red");
    const ProfileData worn = StoredProfile();
    EXPECT_EQ(worn.scarfID, "scarf_red");
    EXPECT_EQ(worn.surfID, "surf_gold_3");
    // Written as the profile writes it, not by hand.
    EXPECT_EQ(Stored(), profile->datas.SaveToString());

    sounds = Sounds();
    Tap(*bag->btnRemoveItem);
    // Equipping plays one sound per tap, while taking items off plays none.
    EXPECT_EQ(Sounds(), sounds);
    EXPECT_EQ(profile->datas.headItemID, "");
    EXPECT_EQ(profile->datas.scarfID, "");
    // The board has no bare state: removing clears the head item and the scarf but leaves the
    // chosen board in place.
    EXPECT_EQ(profile->datas.surfID, "surf_gold_3");
    EXPECT_FALSE(Shown(info.imgHeadItem));
    EXPECT_FALSE(Shown(info.imgScarf));
    for (const auto* r : environment->sprHeadItem) EXPECT_EQ(r->sprite, "");
    for (const auto* r : environment->sprScarf) EXPECT_EQ(r->sprite, "");
    const ProfileData bare = StoredProfile();
    EXPECT_EQ(bare.headItemID, "");
    EXPECT_EQ(bare.scarfID, "");
    EXPECT_EQ(bare.surfID, "surf_gold_3");

    // The next opening shows what is worn, and nothing that was taken off.
    LeaveBag();
    OpenBag();
    EXPECT_EQ(info.imgSurf->sprite, "surf_gold_3");
    EXPECT_FALSE(Shown(info.imgHeadItem));
    EXPECT_FALSE(Shown(info.imgScarf));
}

TEST_F(BagTest, ChoosingAPenguinMarksItsChooserAndRedrawsTheMenu) {
    Start();
    ToMainMenu();
    OpenBag();
    ExpectChosen(1);
    int sounds = Sounds();
    // Starts from penguin 1, the default, so this tap is a real change; the tap after it shows
    // that the choice can be turned back.
    Tap(*bag->userInfo.gender[0]->btnChange);
    EXPECT_EQ(Sounds(), sounds + 1);
    ExpectChosen(0);
    Tap(*bag->userInfo.gender[1]->btnChange);
    ExpectChosen(1);
}

// A record written by another version or by hand may hold any gender.
class StoredGenderTest : public BagTest, public ::testing::WithParamInterface<int> {};

TEST_P(StoredGenderTest, ShowsTheSecondPenguin) {
    ProfileData record;
    record.user_Name = "Pingu";
    record.itemsInBag = {"surf_default"};
    record.gender = GetParam();
    Start(&record);
    // Loading keeps the odd number as it is. Only by the time the bag is open do the profile and
    // the store hold 1, which ExpectChosen checks along with the pictures.
    ASSERT_EQ(profile->datas.gender, GetParam());
    ToMainMenu();
    OpenBag();
    ExpectChosen(1);
}

INSTANTIATE_TEST_SUITE_P(OutOfRange, StoredGenderTest, ::testing::Values(7, -1),
                         [](const auto& info) {
                             // GoogleTest does not accept a minus sign in a test name, so -1
                             // becomes "Minus1" while 7 stays "7".
                             return info.param < 0 ? "Minus" + std::to_string(-info.param)
                                                   : std::to_string(info.param);
                         });

enum class Leave { BackButton, BackKey, BackKeyHeld };

const char* Name(Leave way) {
    switch (way) {
        case Leave::BackButton:
            return "BackButton";
        case Leave::BackKey:
            return "BackKey";
        case Leave::BackKeyHeld:
            return "BackKeyHeld";
    }
    // Reached only for a value outside the enumerators; a function with a return type must not run
    // off its end.
    return "";
}

// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as Leave. Without it a failure would print the raw bytes of the value.
void PrintTo(Leave way, std::ostream* os) {
    *os << Name(way);
}

class LeaveBagTest : public BagTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(LeaveBagTest, ReturnsToTheMainMenuWithEveryButtonUsable) {
    Start();
    ToMainMenu();
    OpenBag();
    const int sounds = Sounds();
    switch (GetParam()) {
        case Leave::BackButton:
            // No frames afterwards, so the sound count below is read right after the release.
            Tap(*bag->backButton, 0);
            break;
        case Leave::BackKey:
            BackKeyFrames();
            break;
        case Leave::BackKeyHeld:  // held as long as a finger does, past the switch
            input->BeginFrame();
            testsupport::BackKeyEvent(*input, true);
            world.RunFrame(1.0 / 60);
            // The key stays down for 12 more frames, while the main menu is already the target.
            // One press must leave the bag once and not go on to open the quit dialogue there.
            InputFrames(12);
            input->BeginFrame();
            testsupport::BackKeyEvent(*input, false);
            world.RunFrame(1.0 / 60);
            break;
    }
    // Exactly one sound, whichever way was used; a held key must not repeat it.
    EXPECT_EQ(Sounds(), sounds + 1);
    InputFrames(40);
    EXPECT_EQ(Current(), Screens::main);
    EXPECT_FALSE(BagScreen()->ActiveSelf());
    EXPECT_FALSE(DialogueManager::Instance()->CheckEnableDialogue(DialogueString::quitDlg));
    TopBar* bar = TopBar::Instance();
    // The top bar belongs to another object than the menu, so its buttons are checked as well; the
    // name in the message tells which one stayed blocked.
    for (const platform::Button* b :
         {menu->btnGo, menu->btnShop, menu->btnQuest, menu->btnRank, menu->btnBag, bar->btnSettings,
          bar->btnShopGold, bar->btnShopDiamond}) {
        EXPECT_TRUE(b->IsInteractable()) << b->Object().Name();
    }
    // And the bag opens again, its back button working.
    OpenBag();
    EXPECT_TRUE(bag->backButton->IsInteractable());
    LeaveBag();
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveBagTest,
                         ::testing::Values(Leave::BackButton, Leave::BackKey, Leave::BackKeyHeld),
                         [](const auto& info) { return std::string(Name(info.param)); });

// On a wide window the sliding panel uncovers the Bag button early: the main menu's buttons
// work again as soon as the bag starts to slide out.
TEST_F(BagTest, OnAWideWindowItRestsOutOfSightAndOpensAgainWhileLeaving) {
    // Set before start-up so that the screens are laid out for the wide window from the beginning.
    input->SetOutputSize(1920, 1080);
    Start();
    ToMainMenu();
    OpenBag();
    const platform::Canvas* canvas = bag->rectTran->GetCanvas();
    // The distance from the centre at which the panel just clears the edge: half the canvas plus
    // half the panel. A canvas 1900 wide with a panel 1100 wide, for example, would give 1500.
    const float outOfSight = (canvas->Size().x + bag->rectTran->Size().x) / 2;
    Tap(*bag->backButton, 12);  // 0.2 s into the 0.4 s slide
    ASSERT_EQ(Current(), Screens::main);
    OpenBag();
    // Enough frames for the interrupted slide to have run its full time. Its end must neither hide
    // the reopened bag nor move it off the centre.
    InputFrames(40);
    EXPECT_EQ(Current(), Screens::bag);
    EXPECT_TRUE(BagScreen()->ActiveSelf());
    EXPECT_EQ(bag->rectTran->anchoredPosition, (platform::Vector2{0, 0}));
    EXPECT_TRUE(bag->backButton->IsInteractable());
    LeaveBag();
    InputFrames(30);
    EXPECT_FALSE(BagScreen()->ActiveSelf());
    // At least the full distance, so that no strip of the panel rests inside the window's edge.
    EXPECT_GE(bag->rectTran->anchoredPosition.x, outOfSight);
}

TEST_F(BagTest, TheRunsPenguinWearsWhatTheBagEquipped) {
    Start();
    for (const char* id : {"head_wizard", "scarf_star", "surf_diamond_2"})
        profile->AddItem(id, false);
    ToMainMenu();
    OpenBag();
    // Equipped through taps and not by setting the profile, so the whole way from cell to run is
    // covered.
    for (const char* id : {"head_wizard", "scarf_star", "surf_diamond_2"}) Tap(Cell(id));
    Tap(*bag->userInfo.gender[0]->btnChange);
    LeaveBag();
    // No fixed wait here: the loop below steps frame by frame until the run scene is active,
    // however long the change takes.
    Tap(*menu->btnGo, 0);
    while (world.ActiveSceneIndex() != kRunScene) InputFrames(1);
    InputFrames(2);
    Player* player = Player::Instance();
    ASSERT_NE(player, nullptr);
    const Penguin& penguin = *player->penguin;
    EXPECT_TRUE(penguin.penguins[0]->ActiveSelf());
    EXPECT_FALSE(penguin.penguins[1]->ActiveSelf());
    EXPECT_EQ(player->surf->render->sprite, "surf_diamond_2");
    // Both penguins are dressed, including the inactive one, so the outfit does not depend on the
    // gender.
    for (int v = 0; v < 2; ++v) {
        EXPECT_EQ(penguin.sprHeadItem[v]->sprite, "head_wizard");
        EXPECT_EQ(penguin.sprScarf[v]->sprite, "scarf_star");
    }
}

// Every label of the bag measured in the game's own faces, at the sizes a small and a large
// screen draw them: the text and its outline stay inside the label's box.
struct TextCase {
    // Used as the test's name, so it may hold only letters, digits and underscores.
    const char* label;
    Language::Country country;
    const char* name;
};

class BagTextTest : public BagTest, public ::testing::WithParamInterface<TextCase> {
protected:
    // Base classes are constructed before members, so the world already exists when the fonts are
    // set up with it.
    testsupport::GameFonts fonts{world};
};

TEST_P(BagTextTest, EveryLabelFitsItsBox) {
    Start();
    // Language and name are set before the menus are used, and through the profile, because the
    // bag takes both from there.
    profile->datas.country = GetParam().country;
    profile->datas.user_Name = GetParam().name;
    ToMainMenu();
    OpenBag();
    int measured = 0;
    for (const auto* label : world.FindComponents<platform::TextLabel>()) {
        // The search covers the whole world, so labels outside the bag are dropped by their path;
        // empty ones have nothing to measure.
        if (label->Object().Path().find("/Bag/") == std::string::npos || label->Text().empty())
            continue;
        fonts.ExpectFits(*label);
        ++measured;
    }
    // Without a minimum the test would pass with no label measured, for instance after a rename in
    // the path.
    EXPECT_GE(measured, 3);  // the title, the name and the remove button
}

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.label << " '" << c.name << "'";
}

// The names test both directions. 24 wide letters strain the width, while Vietnamese capitals with
// stacked marks, such as Ặ, strain the height even when the name is a single letter.
INSTANTIATE_TEST_SUITE_P(
    LanguagesAndNames, BagTextTest,
    ::testing::Values(
        TextCase{"EnglishOneLetter", Language::Country::England, "A"},
        TextCase{"English24Wide", Language::Country::England, "WWWWWWWWWWWWWWWWWWWWWWWW"},
        TextCase{"VietnameseOneLetter", Language::Country::Vietnam, "Ặ"},
        TextCase{"Vietnamese24", Language::Country::Vietnam, "Nguyễn Thị Thu Hường Ảnh"},
        TextCase{"Vietnamese24Capitals", Language::Country::Vietnam, "ĐẶNG QUỐC TRƯỞNG HOÀNG Ả"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
