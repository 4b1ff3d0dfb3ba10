#pragma once

#include <filesystem>

#include "hazards/pickup_builders.h"
#include "hazards/waves_manager.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/scene/game_object.h"
#include "run/game.h"
#include "tests/app/game_fixture.h"

// A run standing in play at a chosen wave speed value, with the real fish and laser templates.
// The run controller's start task is stopped after the first frame, so that only the pieces a
// test builds move.
class PickupFixture : public GameFixture {
protected:
    PickupFixture() {
        world.Services().assets = std::filesystem::path(STARFLOE_SOURCE_DIR) / "assets";
        RegisterPickupTemplates(world);
    }

    void BuildRun(float waveSpeed) {
        waves = &world.CreateObject("WavesManager").AddComponent<WavesManager>();
        waves->m_DefaultSpeed = waveSpeed;
        game = &world.CreateObject("Game").AddComponent<Game>();
    }
    void FirstFrame(double dt) {
        world.RunFrame(dt);
        game->StopAllTasks();
    }
    double Now() const { return world.Time().Time(); }
    void RunFor(double seconds, double dt) { RunUntil(Now() + seconds, dt); }
    // A trigger area with a tag, like the penguin's body or the boundary below the screen.
    platform::GameObject& TriggerArea(const char* tag, platform::Vector3 at,
                                      platform::Vector2 size) {
        platform::GameObject& area = world.CreateObject(tag);
        area.SetTag(tag);
        area.GetTransform().localPosition = at;
        auto& box = area.AddComponent<platform::BoxCollider2D>();
        box.isTrigger = true;
        box.size = size;
        return area;
    }

    WavesManager* waves = nullptr;
    Game* game = nullptr;
};
