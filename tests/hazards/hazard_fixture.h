#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hazards/obstacle.h"
#include "hazards/obstacle_builders.h"
#include "hazards/obstacles_manager.h"
#include "hazards/tags.h"
#include "hazards/waves_manager.h"
#include "platform/physics/box_collider_2d.h"
#include "platform/scene/game_object.h"
#include "run/game.h"
#include "run/game_play.h"
#include "tests/app/game_fixture.h"

// Notes the moment its obstacle goes into play: a clone is made, or a pooled one woken.
class PlacementProbe : public platform::Component {
public:
    explicit PlacementProbe(std::vector<Obstacle*>& woken) : m_Woken(woken) {}

protected:
    void OnEnable() override { m_Woken.push_back(Object().GetComponent<Obstacle>()); }

private:
    std::vector<Obstacle*>& m_Woken;
};

// A small run of hand-made pieces: the run controller, the HUD, the pool and the spawner, with
// plain test obstacles (a half-unit trigger box) whose placements are noted frame by frame.
class HazardFixture : public GameFixture {
protected:
    struct Placement {
        double time;
        Obstacle* obstacle;
        platform::Vector3 start;
    };

    /// Registers a test obstacle template; clones[name] counts its clones.
    void AddTemplate(const std::string& name, ObstacleKind kind) {
        RegisterObstacleTemplate(world, name, kind,
                                 [this, name](platform::World& w) -> platform::GameObject& {
                                     ++clones[name];
                                     platform::GameObject& o = w.CreateObject(name);
                                     o.SetTag(Tags::obstacle);
                                     o.AddComponent<Obstacle>();
                                     auto& box = o.AddComponent<platform::BoxCollider2D>();
                                     box.size = {0.5f, 0.5f};
                                     box.isTrigger = true;
                                     o.AddComponent<PlacementProbe>(m_Woken);
                                     return o;
                                 });
    }
    Game& AddGame() { return *(game = &world.CreateObject("Game").AddComponent<Game>()); }
    GamePlay& AddHud() { return *(hud = &world.CreateObject("GamePlay").AddComponent<GamePlay>()); }
    ObstaclesManager& AddPool() {
        return *(pool = &world.CreateObject("ObstaclesManager").AddComponent<ObstaclesManager>());
    }
    WavesManager& AddWaves(std::vector<ObstacleData> list) {
        waves = &world.CreateObject("WavesManager").AddComponent<WavesManager>();
        waves->m_Datalist = std::move(list);
        return *waves;
    }
    /// The whole run: controller, HUD, pool and spawner; the run controller starts the waves.
    void AddRun(std::vector<ObstacleData> list) {
        AddGame();
        AddHud();
        AddPool();
        AddWaves(std::move(list));
    }

    /// Runs frames of `dt` until `seconds` of game time, noting every placement (a placement
    /// has not moved yet when its frame ends: the fall happens at the next frame's steps).
    void Run(double seconds, double dt = 1.0 / 60) {
        while (world.Time().FramesBegun() == 0 ||
               world.Time().Time() + platform::GameTime::Epsilon < seconds) {
            world.RunFrame(dt);
            for (Obstacle* o : m_Woken) placements.push_back({world.Time().Time(), o, o->startPos});
            m_Woken.clear();
        }
    }
    /// Seconds from each placement to the next.
    std::vector<double> Gaps() const {
        std::vector<double> gaps;
        for (size_t i = 1; i < placements.size(); ++i)
            gaps.push_back(placements[i].time - placements[i - 1].time);
        return gaps;
    }
    /// One wave of `list` releasing `total` at wave speed `speed`.
    static ObstacleData WaveOf(std::vector<std::string> list, float speed, int total) {
        ObstacleData data;
        data.m_List = std::move(list);
        data.m_Speed = speed;
        data.m_Total = total;
        return data;
    }

    Game* game = nullptr;
    GamePlay* hud = nullptr;
    ObstaclesManager* pool = nullptr;
    WavesManager* waves = nullptr;
    std::map<std::string, int> clones;
    std::vector<Placement> placements;

private:
    std::vector<Obstacle*> m_Woken;
};
