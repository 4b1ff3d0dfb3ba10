#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/game_settings.h"
#include "platform/render/render_system.h"
#include "platform/render/render_target.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "tests/app/game_fixture.h"
#include "ui/main_menu.h"
#include "ui/screens.h"
#include "ui/uis_manager.h"

namespace {

// The menus drawn offscreen, with two world sprites under the pages: a black square at the
// left edge, where a page leaves its margin, and a penguin of a size nothing else is drawn at.
class PageBackdropTest : public GameFixture {
protected:
    void Start(int width, int height) {
        target =
            platform::RenderTarget::Create({.headless = true, .width = width, .height = height});
        render = &AddRenderSystem(target->Renderer(), width, height);
        world.LoadSceneNow(kStartupScene);
        RunUntil(6);
        const float left = -9.6f * static_cast<float>(width) / static_cast<float>(height);
        Probe("dim", {left + 0.1f, 0}, 0.3f);
        Probe("penguin_0", {0, 0}, 1.3f);
    }
    void Probe(const char* sprite, platform::Vector2 at, float size) {
        auto& probe = world.CreateObject(sprite).AddComponent<platform::SpriteRenderer>();
        probe.sprite = sprite;
        probe.size = platform::Vector2{size, size};
        probe.sortingOrder = 50;
        probe.GetTransform().localPosition = {at.x, at.y, 0};
    }
    // Draws a frame from an empty sprite cache; true when the world's penguin probe was drawn.
    bool WorldDrawn() {
        render->Sprites().Clear();
        render->DrawNow();
        const int side =
            static_cast<int>(1.3f * static_cast<float>(target->PixelHeight()) / 19.2f + 0.5f);
        return render->Sprites().IsReady("penguin_0", side, side);
    }
    // True when the left edge, halfway down, shows the black probe.
    bool MarginBlack() {
        uint32_t pixel = 0;
        const SDL_Rect at{3, target->PixelHeight() / 2, 1, 1};
        SDL_RenderReadPixels(target->Renderer(), &at, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        return (pixel & 0xffffff) == 0;
    }
    void Tap(const platform::Button& button) {
        const platform::Vector2 at =
            button.Object().GetComponent<platform::RectTransform>()->ScreenRect().Center();
        PointerFrame(SDL_MOUSEBUTTONDOWN, at.x, at.y);
        PointerFrame(SDL_MOUSEBUTTONUP, at.x, at.y);
        InputFrames(60);
    }

    std::unique_ptr<platform::RenderTarget> target;
    platform::RenderSystem* render = nullptr;
};

TEST_F(PageBackdropTest, ARestingPageOnAPortraitWindowHidesTheWholeMenu) {
    Start(540, 960);
    ASSERT_TRUE(WorldDrawn());
    ASSERT_TRUE(MarginBlack());
    MainMenu* menu = MainMenu::Instance();
    ASSERT_NE(menu, nullptr);
    for (platform::Button* open : {menu->btnShop, menu->btnQuest, menu->btnRank, menu->btnBag}) {
        SCOPED_TRACE(open->Object().Name());
        Tap(*open);
        ASSERT_NE(UIsManager::Instance()->targetScreen.Get()->Name(), Screens::main);
        EXPECT_FALSE(WorldDrawn());
        EXPECT_FALSE(MarginBlack());
        BackKeyFrames();
        InputFrames(60);
        EXPECT_TRUE(WorldDrawn());
    }
}

TEST_F(PageBackdropTest, OnAWideWindowTheMenuStillShowsBesideThePage) {
    Start(480, 270);
    MainMenu* menu = MainMenu::Instance();
    ASSERT_NE(menu, nullptr);
    Tap(*menu->btnShop);
    EXPECT_TRUE(WorldDrawn());
    EXPECT_TRUE(MarginBlack());
}

}  // namespace
