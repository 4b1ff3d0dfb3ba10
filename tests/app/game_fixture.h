#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/current_world.h"
#include "app/game_scenes.h"
#include "app/game_settings.h"
#include "platform/audio/audio_device.h"
#include "platform/input/input.h"
#include "platform/physics/physics_system.h"
#include "platform/render/render_system.h"
#include "platform/scene/world.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "tests/support/pointer_events.h"
#include "tests/support/test_files.h"

// A world with the game's scenes on real services: a SQLite file in a fresh folder, SDL_mixer
// on the dummy driver, and a wall clock that stands still at 2026-12-22 19:30:05.
class GameFixture : public ::testing::Test {
protected:
    GameFixture() {
        platform::WorldServices& s = world.Services();
        s.store = store.get();
        s.clock = &clock;
        s.audio = audio.get();
        s.headless = true;
        s.assets = std::filesystem::path(STARFLOE_SOURCE_DIR) / "assets";
        world.AddSystem(std::make_unique<platform::PhysicsSystem>(world));
        input = &world.AddSystem(std::make_unique<platform::Input>());
        RegisterGameScenes(world);
    }
    /// Draws the world into `renderer` (an offscreen target of `width` x `height` pixels) with the
    /// game's sprites and faces, as the game's window does.
    platform::RenderSystem& AddRenderSystem(SDL_Renderer* renderer, int width, int height) {
        platform::RenderSystem::Def def;
        def.renderer = renderer;
        def.spritesFolder = world.Services().assets / "sprites";
        def.regularFont = game_settings::kFontRegular.fallback;
        def.boldFont = game_settings::kFontBold.fallback;
        auto& render = world.AddSystem(std::make_unique<platform::RenderSystem>(world, def));
        render.SetOutputSize(width, height);
        return render;
    }
    static std::unique_ptr<platform::AudioDevice> DummyAudio() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        return platform::AudioDevice::Open();
    }

    /// Runs frames of `dt` until `seconds` of game time have passed since the first frame.
    void RunUntil(double seconds, double dt = 1.0 / 60) {
        while (world.Time().FramesBegun() == 0 ||
               world.Time().Time() + platform::GameTime::Epsilon < seconds) {
            world.RunFrame(dt);
        }
    }
    /// A frame of 1/60 s with one mouse event in it, as the application feeds them.
    void PointerFrame(Uint32 type, float x, float y) {
        input->BeginFrame();
        testsupport::MouseEvent(*input, type, x, y);
        world.RunFrame(1.0 / 60);
    }
    /// A press of the back key: down in one frame of 1/60 s, up in the next.
    void BackKeyFrames() {
        for (bool down : {true, false}) {
            input->BeginFrame();
            testsupport::BackKeyEvent(*input, down);
            world.RunFrame(1.0 / 60);
        }
    }
    /// Frames of 1/60 s without input, each begun as the application begins them.
    void InputFrames(int n) {
        for (int i = 0; i < n; ++i) {
            input->BeginFrame();
            world.RunFrame(1.0 / 60);
        }
    }
    std::string Stored(const std::string& key = "skull") const { return store->GetString(key); }

    // The missing-clip and other expected lines would drown the test output; captures still see
    // them.
    testsupport::QuietLog quiet;
    const testsupport::TempDir dir;  // before the store, so it is removed after the store is closed
    std::unique_ptr<platform::KeyValueStore> store =
        platform::KeyValueStore::Open(dir.path / "starfloe.db");
    platform::ManualWallClock clock{platform::WallClock::ToTicks({2026, 12, 22, 19, 30, 5, 0})};
    std::unique_ptr<platform::AudioDevice> audio = DummyAudio();
    platform::World world{1};
    platform::Input* input = nullptr;
    CurrentWorldScope current{world};
};
