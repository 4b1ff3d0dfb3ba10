#include "ui/game_texts.h"

#include <gtest/gtest.h>

#include "app/user_profile.h"
#include "tests/app/game_fixture.h"

namespace {

class GameTextsTest : public GameFixture {};

// The world reads the designer's texts once, and a label's text follows the player's language.
TEST_F(GameTextsTest, TheWorldsTextsFollowTheChosenLanguage) {
    world.LoadSceneNow(kStartupScene);
    RunUntil(0.1);
    GameTexts& texts = GameTexts::Of(world);
    EXPECT_EQ(&GameTexts::Of(world), &texts);
    EXPECT_GT(texts.Size(), 10u);
    EXPECT_EQ(texts.Text("menu.go"), "GO");
    UserProfile::Instance()->SetLanguage(Language::Country::Vietnam);
    EXPECT_EQ(texts.Text("menu.go"), "CHƠI");
    // An unknown id shows itself rather than nothing.
    EXPECT_EQ(texts.Text("menu.nothing_here"), "menu.nothing_here");
}

TEST(GameTexts, AWorldWithoutItsFileHasAnEmptyTableOfItsOwn) {
    platform::World world;
    world.Services().assets = "/nonexistent";
    EXPECT_EQ(GameTexts::Of(world).Size(), 0u);
    EXPECT_EQ(GameTexts::Of(world).Get("menu.go").english, "menu.go");
}

}  // namespace
