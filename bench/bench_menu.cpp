// One frame of the main menu with the top bar, drawn offscreen in software as headless runs do.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/current_world.h"
#include "app/game_scenes.h"
#include "platform/input/input.h"
#include "platform/render/render_system.h"
#include "platform/render/render_target.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"

namespace {

// Sets up a world by hand with services, input and rendering, plays the start-up scene through to
// the menu untimed, then times a game step followed by an explicit draw. The two arguments are the
// width and height of the target, and the renderer is given the same size.
void BM_MainMenuFrame(benchmark::State& state) {
    platform::RenderTarget::Def def;
    def.headless = true;
    def.width = static_cast<int>(state.range(0));
    def.height = static_cast<int>(state.range(1));
    auto target = platform::RenderTarget::Create(def);
    auto store = platform::KeyValueStore::OpenInMemory();
    platform::ManualWallClock clock(platform::WallClock::ToTicks({2026, 12, 22, 19, 30, 5, 0}));
    platform::World world(1);
    CurrentWorldScope current(world);
    // The world gets plain pointers to the store and the clock. Both are declared before it and so
    // are destroyed after it.
    world.Services().store = store.get();
    world.Services().clock = &clock;
    world.Services().assets = STARFLOE_BUILD_ASSETS;
    world.AddSystem(std::make_unique<platform::Input>());
    auto& render = world.AddSystem(std::make_unique<platform::RenderSystem>(
        world, platform::RenderSystem::Def{
                   target->Renderer(), std::string(STARFLOE_BUILD_ASSETS) + "/sprites",
                   "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                   "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}));
    render.SetOutputSize(def.width, def.height);
    RegisterGameScenes(world);
    // Loaded last, once the services, the systems and the scene list are in place.
    world.LoadSceneNow(kStartupScene);
    // Past the splash and the top bar's counting; the first draw rasterizes the art.
    for (int i = 0; i < 60 * 7; ++i) world.RunFrame(1.0 / 60);
    // By now 420 frames, 7 seconds of game time, have run without an explicit draw.
    render.DrawNow();
    for (auto _ : state) {
        world.RunFrame(1.0 / 60);
        render.DrawNow();
    }
}
BENCHMARK(BM_MainMenuFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

}  // namespace
