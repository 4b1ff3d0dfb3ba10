// Drawing cost of the game's own scenes as a player sees them: in a real window with SDL's default
// accelerated renderer, no vsync, uncapped, one frame of game time per iteration, measured as the
// whole process's CPU (a software GL driver draws on threads of its own). Each benchmark sets its
// scene up through the game's own code, untimed, then times STARFLOE_DRAW_FRAMES frames of it (30
// when unset, a smoke run). draw_ratio.sh runs each one in a process of its own with 600 frames,
// beside the bare-SDL floor program, and prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/bench_game.h"
#include "platform/render/sprite_cache.h"
#include "platform/render/text_cache.h"

namespace {

using benchgame::Game;

enum Scene { Run, Loading, Menu, Shop, Bag, Quest, Rank, Settings };

int TimedFrames() {
    const char* frames = std::getenv("STARFLOE_DRAW_FRAMES");
    const int n = frames ? std::atoi(frames) : 0;
    return n > 0 ? n : 30;
}

// Brings the game to the scene by the player's way (taps), drawing nothing on the way.
void SetUp(Game& game, Scene scene) {
    game.ToMenu();
    const char* button = nullptr;
    switch (scene) {
        case Run:
            game.ToRun();
            game.Untouchable();
            game.Busy();
            return;
        case Loading:
            game.Tap("btnGo");
            game.Frames(30);  // the menu has gone; the run is being built under the overlay
            return;
        case Menu:
            return;
        case Shop:
            button = "btnShop";
            break;
        case Bag:
            button = "btnBag";
            break;
        case Quest:
            button = "btnQuest";
            break;
        case Rank:
            button = "btnRank";
            break;
        case Settings:
            button = "btnSettings";
            break;
    }
    if (!game.Tap(button)) platform::Log::Error(std::string("bench: no ") + button + " to tap");
    game.Frames(120);  // slid or scaled in
}

// Args: the scene, and the scale of the window (1 = 540 x 960, 2 = 1080 x 1920).
void BM_Draw(benchmark::State& state) {
    const auto scene = static_cast<Scene>(state.range(0));
    const int scale = static_cast<int>(state.range(1));
    Game game(540 * scale, 960 * scale, benchgame::Output::Window);
    if (!game.render) {
        state.SkipWithError("no renderer");
        return;
    }
    SetUp(game, scene);
    game.Show(true);
    game.Frames(5);  // the scene's art is rasterized before timing
    platform::Ref<platform::GameObject> overlay = UIsManager::Instance()->m_Loading;
    const int rasterized = game.render->Sprites().RasterizeCount();
    const size_t cachedBefore =
        game.render->Sprites().TextureBytes() + game.render->Texts().TextureBytes();
    for (auto _ : state) {
        if (scene == Run) game.KeepBusy();
        // The overlay stays up for as long as it is measured.
        if (platform::GameObject* o = overlay.Get(); scene == Loading && o && !o->ActiveSelf())
            o->SetActive(true);
        game.Frames(1);
    }
    state.counters["rasterizedWhileTimed"] = game.render->Sprites().RasterizeCount() - rasterized;
    state.counters["cacheMBBefore"] = static_cast<double>(cachedBefore) / (1 << 20);
    state.counters["cacheMBAfter"] = static_cast<double>(game.render->Sprites().TextureBytes() +
                                                         game.render->Texts().TextureBytes()) /
                                     (1 << 20);
    state.counters["windowed"] = game.target->IsHeadless() ? 0 : 1;
}
BENCHMARK(BM_Draw)
    ->ArgNames({"scene", "scale"})
    ->ArgsProduct({{Run, Loading, Menu, Shop, Bag, Quest, Rank, Settings}, {1, 2}})
    ->Iterations(TimedFrames())
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
