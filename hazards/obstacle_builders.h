#pragma once

#include "platform/scene/world.h"

class OffsetMovement;

/// Registers the obstacle templates of the run, one per kind and level the waves use.
void RegisterObstacleTemplates(platform::World& world);
/// Builds the wave spawner (with the waves of assets/data/waves.json) and the obstacle pool.
void BuildObstacleSystem(platform::World& world, OffsetMovement* background);
