#pragma once

// The whole game on the real services, for the benchmarks: the start-up scene, the menus and a
// run, drawn offscreen (as headless runs draw), in a window (as a player sees it), or not at all.

#include <SDL.h>

#include <memory>
#include <string>

#include "app/current_world.h"
#include "app/game_scenes.h"
#include "hazards/foods.h"
#include "hazards/foods_manager.h"
#include "hazards/laser_system.h"
#include "hazards/obstacle.h"
#include "hazards/obstacles_manager.h"
#include "hazards/waves_manager.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/polygon_collider_2d.h"
#include "platform/render/render_system.h"
#include "platform/render/render_target.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ref.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "platform/ui/rect_transform.h"
#include "run/player.h"
#include "run/surf.h"
#include "tests/support/pointer_events.h"
#include "ui/screens.h"
#include "ui/uis_manager.h"

namespace benchgame {

constexpr double kFrame = 1.0 / 60;

/// Where the game draws.
enum class Output { None, Offscreen, Window };

/// The game from start-up, on an in-memory store and a clock standing at 2026-12-22 19:30:05.
class Game {
public:
    Game(int width, int height, Output output, bool interpolate = true) {
        world.Services().store = store.get();
        world.Services().clock = &clock;
        world.Services().assets = STARFLOE_BUILD_ASSETS;
        world.AddSystem(std::make_unique<platform::PhysicsSystem>(world));
        input = &world.AddSystem(std::make_unique<platform::Input>());
        if (output != Output::None) {
            platform::RenderTarget::Def def;
            def.headless = output == Output::Offscreen;
            def.width = width;
            def.height = height;
            def.vsync = false;
            target = platform::RenderTarget::Create(def);
            // Without a display (a CI machine) the window's frames are drawn offscreen instead.
            if (!target && !def.headless) {
                def.headless = true;
                target = platform::RenderTarget::Create(def);
            }
        }
        if (target) {
            input->SetOutputSize(target->PixelWidth(), target->PixelHeight());
            render = &world.AddSystem(std::make_unique<platform::RenderSystem>(
                world, platform::RenderSystem::Def{
                           target->Renderer(), std::string(STARFLOE_BUILD_ASSETS) + "/sprites",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}));
            render->SetOutputSize(target->PixelWidth(), target->PixelHeight());
            render->SetInterpolation(interpolate);
        }
        RegisterGameScenes(world);
        world.LoadSceneNow(kStartupScene);
    }

    /// Draws and presents every frame from now on, as the game's loop in a window does (true), or
    /// only the frames asked for (false, the default: setting a scene up stays quick).
    void Show(bool every) {
        m_Showing = every && render;
        if (render) render->SetDrawEveryFrame(every);
    }
    /// Runs `n` frames as the application does: input, events, the frame, and the present.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            input->BeginFrame();
            if (m_Showing) {
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                }
            }
            world.RunFrame(kFrame);
            if (m_Showing) target->Present();
        }
    }
    /// Past the splash and the top bar's counting, on the main menu.
    void ToMenu() { Frames(60 * 7); }
    /// Taps the centre of the object named `name`, as a finger would; false when it is not there.
    bool Tap(const char* name) {
        platform::GameObject* object = world.FindObject(name);
        auto* rect = object ? object->GetComponent<platform::RectTransform>() : nullptr;
        if (!rect) return false;
        const platform::Vector2 at = rect->ScreenRect().Center();
        for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            input->BeginFrame();
            testsupport::MouseEvent(*input, type, at.x, at.y);
            world.RunFrame(kFrame);
        }
        return true;
    }
    /// From the menus into a run in progress: the penguin has flown in, the waves have begun.
    void ToRun() {
        Frames(160);  // past both requests for the menus
        UIsManager::Instance()->DisplayScreen(Screens::gamePlay);
        while (world.ActiveSceneIndex() != kRunScene) Frames(1);
        Frames(60 * 4);
    }
    /// The penguin cannot be hit, so that a benchmark plays on for as long as it likes.
    void Untouchable() {
        Player* player = Player::Instance();
        player->surf->Object().GetComponent<platform::PolygonCollider2D>()->SetEnabled(false);
    }
    /// 40 obstacles and 10 fish spread over the screen, and the laser charging.
    void Busy() {
        if (!m_Waves) m_Waves = WavesManager::Instance();
        WavesManager* waves = m_Waves.Get();
        if (!waves) return;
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
        // No more waves: the screen keeps these 40 obstacles, as many as the floor program has.
        waves->Object().SetActive(false);
    }
    /// Keeps a busy screen busy: what has fallen past the bottom starts again above the top, as
    /// the floor program's sprites do, and the laser fires again every three seconds.
    void KeepBusy() {
        platform::Random& random = world.GetRandom();
        for (const auto& ref : ObstaclesManager::Instance()->m_Obstacles) {
            Obstacle* obstacle = ref.Get();
            if (!obstacle || obstacle->GetTransform().Position().y > -10.5f) continue;
            obstacle->UpdatePos({random.Range(-4.5f, 4.5f), random.Range(10.0f, 11.0f), 0});
        }
        for (const auto& ref : FoodsManager::Instance()->m_Foods) {
            Foods* fish = ref.Get();
            if (!fish || fish->GetTransform().Position().y > -10.5f) continue;
            platform::Vector3 at = fish->GetTransform().Position();
            fish->GetTransform().SetPosition({random.Range(-5.0f, 5.0f), 10.5f, at.z});
        }
        if (++m_BusyFrames % 180 == 0) LaserSystem::Instance()->EmitChildLaser();
    }

    std::unique_ptr<platform::KeyValueStore> store = platform::KeyValueStore::OpenInMemory();
    platform::ManualWallClock clock{platform::WallClock::ToTicks({2026, 12, 22, 19, 30, 5, 0})};
    platform::World world{7};
    CurrentWorldScope current{world};
    std::unique_ptr<platform::RenderTarget> target;
    platform::RenderSystem* render = nullptr;
    platform::Input* input = nullptr;

private:
    long m_BusyFrames = 0;
    // Found while the waves run; they are stopped once the screen is busy.
    platform::Ref<WavesManager> m_Waves;
    bool m_Showing = false;
};

}  // namespace benchgame
