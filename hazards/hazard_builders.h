#pragma once

#include "platform/scene/world.h"

class OffsetMovement;

/// Registers the obstacle templates (by kind and level) and the fish, pop-up and eat-effect
/// templates of the run.
void RegisterHazardTemplates(platform::World& world);
/// Builds the wave spawner (with the waves of assets/data/waves.json) and the obstacle pool.
void BuildObstacleSystem(platform::World& world, OffsetMovement* background);
/// Builds the fish pool with its templates.
void BuildFoodsSystem(platform::World& world);
/// Builds the laser scheduler and its sleeping laser.
void BuildLaserSystem(platform::World& world);
