#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hazards/obstacle_data.h"
#include "platform/scene/world.h"

class OffsetMovement;

/// Kind and size class of an obstacle template.
struct ObstacleKind {
    ObstacleName type = ObstacleName::None;
    Level level = Level::None;
};

/// Registers `builder` as the obstacle template `name` of `kind`: every clone's Obstacle carries
/// that kind, and the spawner knows it before cloning, so it can reuse a pooled one instead.
void RegisterObstacleTemplate(platform::World& world, std::string name, ObstacleKind kind,
                              platform::World::TemplateBuilder builder);
/// The kind of a template registered in `world` through RegisterObstacleTemplate, or empty.
std::optional<ObstacleKind> ObstacleTemplateKind(const platform::World& world,
                                                 std::string_view name);

/// Registers the obstacle templates of the run, one per kind and level the waves use
/// ("Meteorite_Small", "BlackHole_Super", ...; assets/data/waves.json lists them all).
void RegisterObstacleTemplates(platform::World& world);
/// Builds the wave spawner (with the waves of assets/data/waves.json) and the obstacle pool.
void BuildObstacleSystem(platform::World& world, OffsetMovement* background);
