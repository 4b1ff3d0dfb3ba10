/*
 * Runs the start-up scene against an offscreen target and checks what a player would see from the
 * first frame until the menu. A profile is stored before the scene is loaded, because the splash
 * picks its picture from that record. One test compares whole frames pixel by pixel, the other
 * follows the penguin's sprite name from the start-up's splash to the screen manager's and on to
 * the menu.
 */
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/game_settings.h"
#include "platform/render/render_system.h"
#include "platform/render/render_target.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/image.h"
#include "run/environment.h"
#include "tests/app/game_fixture.h"
#include "ui/screens.h"
#include "ui/splash_screen.h"
#include "ui/uis_manager.h"

namespace {

// The game's start-up drawn offscreen at a quarter of the reference size, every frame, as a
// window would show it.
class FirstFrameTest : public GameFixture {
protected:
    FirstFrameTest() {
        render = &AddRenderSystem(target->Renderer(), target->PixelWidth(), target->PixelHeight());
        render->SetDrawEveryFrame(true);
    }

    // Writes the record under the key the game reads at start-up; (0, 1) becomes
    // {"gender":0,"country":1}. It has to be called before the scene is loaded.
    void StoreProfile(int gender, int country) {
        store->SetString("skull", "{\"gender\":" + std::to_string(gender) +
                                      ",\"country\":" + std::to_string(country) + "}");
    }
    std::vector<uint32_t> Pixels() const {
        // One 32-bit value per pixel, 270 * 480 = 129600 in all, hence the row length of kWidth *
        // 4 bytes in the read below.
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight));
        SDL_RenderReadPixels(target->Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             kWidth * 4);
        return pixels;
    }
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int differing = 0;
        // A pixel counts once however many of its channels differ.
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
        return differing;
    }
    static int Dark(const std::vector<uint32_t>& pixels) {
        int dark = 0;
        for (uint32_t p : pixels) {
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // The three channels are summed, so (7, 8, 8) with 23 is dark and (8, 8, 8) with 24 is
            // not.
            if (r + g + b < 24) ++dark;
        }
        return dark;
    }
    // Null until the screen manager exists and has its splash, so callers check the result before
    // using it.
    const SplashScreen* ManagersSplash() const {
        const UIsManager* screens = UIsManager::Instance();
        const platform::GameObject* splash =
            screens ? screens->FindScreen(Screens::splash) : nullptr;
        return splash ? splash->GetComponent<SplashScreen>() : nullptr;
    }

    static constexpr int kWidth = 270;
    static constexpr int kHeight = 480;
    std::unique_ptr<platform::RenderTarget> target =
        platform::RenderTarget::Create({.headless = true, .width = kWidth, .height = kHeight});
    platform::RenderSystem* render = nullptr;
};

TEST_F(FirstFrameTest, TheSplashShowsFromTheFirstFrameAndStaysStillThroughTheMenusLoad) {
    // A returning player in Vietnamese with the first penguin: the picture follows the stored
    // record from the first frame, so nothing changes when the menus' own splash takes over.
    StoreProfile(0, 1);
    world.LoadSceneNow(kStartupScene);
    world.RunFrame(1.0 / 60);
    ASSERT_EQ(render->DrawCount(), 1);
    const std::vector<uint32_t> first = Pixels();
    // Fewer than 1296 of the 129600 pixels may be nearly black.
    EXPECT_LT(Dark(first), kWidth * kHeight / 100) << "the first frame is black";

    // Past both menu loads (2.0 and 2.5 s) and the screen manager's switch to its splash.
    while (world.Time().Time() < 2.6) {
        world.RunFrame(1.0 / 60);
        // Each frame is compared with the very first one, not with its predecessor, so a slow
        // drift is caught as well as a jump.
        ASSERT_EQ(Differing(Pixels(), first), 0)
            << "the picture changed at " << world.Time().Time() << " s";
    }
    const SplashScreen* splash = ManagersSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(world.FindComponents<SplashScreen>().size(), 1u) << "the start-up's copy stayed";

    // The splash still leaves for the menu after its own time, counted from the menus' load.
    RunUntil(2.0 + 0.05 + 2.5 + 0.2);
    // At 4.75 s more than a quarter of the picture, 32400 pixels, must have changed.
    EXPECT_GT(Differing(Pixels(), first), kWidth * kHeight / 4);
    EXPECT_FALSE(splash->Object().ActiveInHierarchy());
}

class SplashPenguinTest : public FirstFrameTest, public ::testing::WithParamInterface<int> {};

TEST_P(SplashPenguinTest, IsTheOneOnTheMenu) {
    StoreProfile(GetParam(), 0);
    world.LoadSceneNow(kStartupScene);
    world.RunFrame(1.0 / 60);
    const auto* startup = world.FindComponent<SplashScreen>();
    ASSERT_TRUE(startup && startup->Penguin());
    // Kept as a copy of the name, since the start-up's splash does not outlast the menus' load.
    const std::string shown = startup->Penguin()->sprite;

    RunUntil(2.2);
    const SplashScreen* splash = ManagersSplash();
    ASSERT_TRUE(splash && splash->Penguin());
    EXPECT_EQ(splash->Penguin()->sprite, shown);

    RunUntil(5);
    const Environment* menu = world.FindComponent<Environment>();
    ASSERT_NE(menu, nullptr);
    // Collecting the names of all active penguins makes the comparison fail when none is shown or
    // when two are.
    std::vector<std::string> onMenu;
    for (const platform::GameObject* penguin : menu->penguins) {
        if (penguin->ActiveInHierarchy())
            onMenu.push_back(penguin->GetComponent<platform::SpriteRenderer>()->sprite);
    }
    EXPECT_EQ(onMenu, std::vector<std::string>{shown});
}

INSTANTIATE_TEST_SUITE_P(BothGenders, SplashPenguinTest, ::testing::Values(0, 1));

}  // namespace
