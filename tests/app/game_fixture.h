#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/current_world.h"
#include "app/game_scenes.h"
#include "platform/audio/audio_device.h"
#include "platform/scene/world.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "platform/tween/tween_manager.h"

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
        world.AddSystem(std::make_unique<platform::TweenManager>(world));
        RegisterGameScenes(world);
    }
    ~GameFixture() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static std::filesystem::path FreshDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        auto d = std::filesystem::temp_directory_path() /
                 ("starfloe-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                  std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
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
    std::string Stored(const std::string& key = "skull") const { return store->GetString(key); }

    std::filesystem::path dir = FreshDir();
    std::unique_ptr<platform::KeyValueStore> store =
        platform::KeyValueStore::Open(dir / "starfloe.db");
    platform::ManualWallClock clock{platform::WallClock::ToTicks({2026, 12, 22, 19, 30, 5, 0})};
    std::unique_ptr<platform::AudioDevice> audio = DummyAudio();
    platform::World world{1};
    CurrentWorldScope current{world};
};
