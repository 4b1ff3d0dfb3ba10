// The run: one busy frame (update, physics and drawing offscreen), the heap allocations of a
// warm frame, and a whole minute of headless play without drawing.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "app/current_world.h"
#include "app/game_scenes.h"
#include "hazards/foods.h"
#include "hazards/foods_manager.h"
#include "hazards/laser_system.h"
#include "hazards/obstacle.h"
#include "hazards/obstacles_manager.h"
#include "hazards/waves_manager.h"
#include "platform/input/input.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/render/render_system.h"
#include "platform/render/render_target.h"
#include "platform/scene/game_object.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "platform/tween/tween_manager.h"
#include "run/player.h"
#include "run/surf.h"
#include "tests/support/pointer_events.h"
#include "ui/screens.h"
#include "ui/uis_manager.h"

// Every heap allocation of the program is counted, so that a frame's can be read off.
namespace {
std::atomic<long> g_Allocations{0};
}  // namespace

// GCC sees the free() of memory from this operator new once both are inlined, and warns of a
// mismatch that is none: they are the pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr double kFrame = 1.0 / 60;

// The game from start-up to a run in progress, optionally drawing offscreen.
class RunWorld {
public:
    RunWorld(int width, int height, bool draw, bool interpolate = true) {
        world.Services().store = store.get();
        world.Services().clock = &clock;
        world.Services().assets = STARFLOE_BUILD_ASSETS;
        world.AddSystem(std::make_unique<platform::PhysicsSystem>(world));
        input = &world.AddSystem(std::make_unique<platform::Input>());
        if (draw) {
            platform::RenderTarget::Def def;
            def.headless = true;
            def.width = width;
            def.height = height;
            target = platform::RenderTarget::Create(def);
            render = &world.AddSystem(std::make_unique<platform::RenderSystem>(
                world, platform::RenderSystem::Def{
                           target->Renderer(), std::string(STARFLOE_BUILD_ASSETS) + "/sprites",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}));
            render->SetOutputSize(width, height);
            render->SetInterpolation(interpolate);
        }
        RegisterGameScenes(world);
        world.LoadSceneNow(kStartupScene);
        Frames(160);  // past both requests for the menus
        UIsManager::Instance()->DisplayScreen(Screens::gamePlay);
        while (world.ActiveSceneIndex() != kRunScene) world.RunFrame(kFrame);
        Frames(60 * 4);  // the penguin has flown in, the waves and fish have begun
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            input->BeginFrame();
            world.RunFrame(kFrame);
        }
    }
    // The penguin cannot be hit, so that a benchmark plays on for as long as it likes.
    void Untouchable() {
        Player* player = Player::Instance();
        player->surf->Object().GetComponent<platform::PolygonCollider2D>()->SetEnabled(false);
    }
    // 40 obstacles and 10 fish spread over the screen, and the laser charging.
    void Busy() {
        WavesManager* waves = WavesManager::Instance();
        ObstaclesManager* pool = ObstaclesManager::Instance();
        platform::Random& random = world.GetRandom();
        const auto& kinds = waves->m_Datalist.front().m_List;
        while (pool->m_Obstacles.size() < 40) {
            platform::GameObject* clone =
                world.Clone(kinds[pool->m_Obstacles.size() % kinds.size()]);
            auto* obstacle = clone ? clone->GetComponent<Obstacle>() : nullptr;
            if (!obstacle) break;
            obstacle->UpdatePos({random.Range(-4.5f, 4.5f), random.Range(-9.0f, 12.0f), 0});
            pool->Add(obstacle);
        }
        FoodsManager* foods = FoodsManager::Instance();
        while (foods->m_Foods.size() < 10) {
            if (foods->m_queues.empty()) foods->CreateNewFood();
            Foods* fish = foods->m_queues.back().Get();
            foods->m_queues.pop_back();
            if (!fish) continue;
            fish->Object().SetActive(true);
            fish->GetTransform().localPosition = {random.Range(-5.0f, 5.0f),
                                                  random.Range(-9.0f, 12.0f), 0};
            fish->defaultPos = fish->GetTransform().localPosition;
            fish->InitFood();
        }
        LaserSystem::Instance()->EmitChildLaser();
    }

    std::unique_ptr<platform::KeyValueStore> store = platform::KeyValueStore::OpenInMemory();
    platform::ManualWallClock clock{platform::WallClock::ToTicks({2026, 12, 22, 19, 30, 5, 0})};
    platform::World world{7};
    CurrentWorldScope current{world};
    std::unique_ptr<platform::RenderTarget> target;
    platform::RenderSystem* render = nullptr;
    platform::Input* input = nullptr;
};

// Args: width, height, 1 for a busy screen (0: the run as it starts, for comparison), and 1 to
// draw what the physics steps move between its step states (0: the reference without).
void BM_RunFrame(benchmark::State& state) {
    RunWorld run(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true,
                 state.range(3) != 0);
    run.Untouchable();
    if (state.range(2)) run.Busy();
    run.render->DrawNow();  // the art is rasterized once, before timing
    int frames = 0;
    for (auto _ : state) {
        run.Frames(1);
        run.render->DrawNow();
        if (++frames % 240 == 0) {
            state.PauseTiming();
            if (state.range(2)) run.Busy();  // the fallen ones come back
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RunFrame)
    ->Args({540, 960, 0, 1})
    ->Args({540, 960, 1, 0})
    ->Args({540, 960, 1, 1})
    ->Args({1080, 1920, 1, 1})
    ->Unit(benchmark::kMillisecond);

// Arg: 1 while a finger drags the penguin to and fro, 0 with no input.
void BM_WarmRunFrameAllocations(benchmark::State& state) {
    const bool drag = state.range(0) != 0;
    RunWorld run(540, 960, false);
    run.Untouchable();
    run.Busy();
    if (drag) {
        run.input->BeginFrame();
        testsupport::MouseEvent(*run.input, SDL_MOUSEBUTTONDOWN, 270, 760);
        run.world.RunFrame(kFrame);
    }
    run.Frames(120);
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        run.input->BeginFrame();
        if (drag)
            testsupport::MouseEvent(*run.input, SDL_MOUSEMOTION,
                                    100 + static_cast<int>(frames * 7 % 340), 760);
        const long before = g_Allocations.load();
        run.world.RunFrame(kFrame);
        allocations += g_Allocations.load() - before;
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_WarmRunFrameAllocations)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A minute of play as a headless run makes it: no drawing, a finger sweeping side to side.
void BM_MinuteOfHeadlessPlay(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<RunWorld>(540, 960, false);
        run->Untouchable();
        state.ResumeTiming();
        for (int frame = 0; frame < 3600; ++frame) {
            run->input->BeginFrame();
            testsupport::MouseEvent(*run->input, frame == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEMOTION,
                                    100 + (frame * 7) % 340, 760);
            run->world.RunFrame(kFrame);
        }
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MinuteOfHeadlessPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
