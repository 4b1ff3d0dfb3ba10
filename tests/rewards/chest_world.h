#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/current_world.h"
#include "app/game_scenes.h"
#include "app/profile_data.h"
#include "app/user_profile.h"
#include "platform/audio/audio_device.h"
#include "platform/input/input.h"
#include "platform/physics/physics_system.h"
#include "platform/scene/world.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "rewards/reward_data.h"
#include "tests/support/test_files.h"
#include "ui/screens.h"
#include "ui/uis_manager.h"

// The game on one store and one fixed wall clock across restarts: Start builds a world and runs
// it to the main menu; Kill drops it without the quit path, as a killed process would.
class ChestWorld : public ::testing::Test {
protected:
    ~ChestWorld() override { Kill(); }

    // A new run of the game; `chestWaitMs` replaces the designer's wait when given.
    void Start(float chestWaitMs = 0) {
        Kill();
        world = std::make_unique<platform::World>(7);
        platform::WorldServices& s = world->Services();
        s.store = store.get();
        s.clock = &clock;
        s.audio = audio.get();
        s.headless = true;
        s.assets = std::filesystem::path(STARFLOE_SOURCE_DIR) / "assets";
        if (chestWaitMs > 0) {
            auto data = std::make_unique<RewardData>(*world);
            data->chestWaitMs = chestWaitMs;
            world->SetService(std::move(data));
        }
        world->AddSystem(std::make_unique<platform::PhysicsSystem>(*world));
        world->AddSystem(std::make_unique<platform::Input>());
        RegisterGameScenes(*world);
        current = std::make_unique<CurrentWorldScope>(*world);
        world->LoadSceneNow(kStartupScene);
        Run(6.5);
        ASSERT_TRUE(UIsManager::Instance() && UIsManager::Instance()->targetScreen &&
                    UIsManager::Instance()->targetScreen->Name() == Screens::main);
    }
    void Kill() {
        world.reset();
        current.reset();
    }
    // Runs `seconds` of game time in fixed steps; the wall clock stands still meanwhile.
    void Run(double seconds, double dt = 1.0 / 60) {
        const double end = world->Time().Time() + seconds;
        while (world->Time().Time() + platform::GameTime::Epsilon < end) world->RunFrame(dt);
    }
    ProfileData& Live() { return UserProfile::Instance()->datas; }
    ProfileData Stored() const {
        return ProfileData::CreateFromJson(store->GetString("skull")).value_or(ProfileData{});
    }
    static std::unique_ptr<platform::AudioDevice> DummyAudio() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        return platform::AudioDevice::Open();
    }

    testsupport::QuietLog quiet;
    const testsupport::TempDir dir{"starfloe-chest"};
    std::unique_ptr<platform::KeyValueStore> store =
        platform::KeyValueStore::Open(dir.path / "starfloe.db");
    platform::ManualWallClock clock{platform::WallClock::ToTicks({2026, 12, 22, 19, 30, 5, 0})};
    std::unique_ptr<platform::AudioDevice> audio = DummyAudio();
    std::unique_ptr<platform::World> world;
    std::unique_ptr<CurrentWorldScope> current;
};
