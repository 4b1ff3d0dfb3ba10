/*
 * Checks the catalogue twice: as the game fills it, and alone on an empty world with made-up
 * names. The first test compares the registered names with the templates in the world and with
 * what the dialogue manager holds after the startup scene has loaded. The second pins down the
 * rules for duplicates and order that the first relies on.
 */
#include "ui/ui_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/game_fixture.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/screens.h"

namespace {

using Names = std::vector<std::string>;

// Every folder has registered what it builds; the menus clone what the catalogue holds.
class CatalogueTest : public GameFixture {};

TEST_F(CatalogueTest, HoldsEveryDialogueOnceAndTheScreensInLayerOrder) {
    const UiCatalogue& catalogue = UiCatalogue::Of(world);
    const Names dialogues = catalogue.Dialogues();
    for (const char* name :
         {DialogueString::warningBuyDlg, DialogueString::buyDlg, DialogueString::quitDlg,
          DialogueString::gameOverDlg, DialogueString::itemDetailDlg, DialogueString::settingDlg,
          DialogueString::treasureDlg, DialogueString::warningTreasureDlg,
          DialogueString::pauseGame, DialogueString::continuePlay, DialogueString::luckyChestGame,
          DialogueString::warning, DialogueString::createusername}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::count(dialogues.begin(), dialogues.end(), name), 1);
        EXPECT_TRUE(world.HasTemplate(name));
    }
    // Together with the loop above, which finds each of the 13 names exactly once, this rules out
    // a dialogue missing from the list. A new dialogue needs both the list and this number
    // changed.
    EXPECT_EQ(dialogues.size(), 13u);
    // The pages under the bar, and the dialogues over everything.
    const Names screens = catalogue.Screens();
    // Fatal because the slices below step three from the front and two from the back. Seven is
    // those five plus the shop and the bag.
    ASSERT_GE(screens.size(), 7u);
    EXPECT_EQ((Names{screens.begin(), screens.begin() + 3}),
              (Names{Screens::splash, Screens::main, Screens::gamePlay}));
    EXPECT_EQ((Names{screens.end() - 2, screens.end()}),
              (Names{Screens::topBar, Screens::dialogue_Manager}));
    for (const char* page : {Screens::shop, Screens::bag}) {
        EXPECT_EQ(std::count(screens.begin(), screens.end() - 2, page), 1) << page;
    }
    for (const std::string& screen : catalogue.Screens()) EXPECT_TRUE(world.HasTemplate(screen));

    // The menus clone exactly these.
    world.LoadSceneNow(kStartupScene);
    RunUntil(3);
    const DialogueManager* manager = DialogueManager::Instance();
    ASSERT_NE(manager, nullptr);
    // Comparing whole lists also fixes the order, so the manager must keep the catalogue's.
    EXPECT_EQ(manager->m_DialogueData, dialogues);
    EXPECT_EQ(manager->m_DialogueList.size(), dialogues.size());
}

TEST(UiCatalogue, KeepsANameOnceAndOrdersScreensByLayerThenRegistration) {
    platform::World world;
    UiCatalogue& catalogue = UiCatalogue::Of(world);
    EXPECT_EQ(&UiCatalogue::Of(world), &catalogue);
    // Added in the reverse of the expected layer order, so a plain list in order of registration
    // would fail.
    catalogue.AddScreen("Layer", UiCatalogue::Layer::Dialogues);
    catalogue.AddScreen("Bar", UiCatalogue::Layer::Bar);
    catalogue.AddScreen("First");
    catalogue.AddScreen("Second");
    // The first registration wins, layer included. Had the second one moved it, the result would
    // be Second, Bar, First, Layer.
    catalogue.AddScreen("First", UiCatalogue::Layer::Bar);  // already there
    EXPECT_EQ(catalogue.Screens(), (Names{"First", "Second", "Bar", "Layer"}));
    catalogue.AddDialogue("A");
    catalogue.AddDialogue("B");
    catalogue.AddDialogue("A");
    EXPECT_EQ(catalogue.Dialogues(), (Names{"A", "B"}));
}

}  // namespace
