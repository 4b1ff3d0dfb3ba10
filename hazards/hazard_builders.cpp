/*
 * Builds the run's hazard managers, each on a new object of its own, and hands the wave manager
 * the background it is given. Registering templates leaves the world untouched, and no fish
 * template names or laser are filled in here.
 */
#include "hazards/hazard_builders.h"

#include "hazards/foods_manager.h"
#include "hazards/laser_system.h"
#include "hazards/obstacles_manager.h"
#include "hazards/waves_manager.h"
#include "platform/scene/game_object.h"

// First version: the managers without their data and templates.
void RegisterHazardTemplates(platform::World& world) {
    (void)world;
}

void BuildObstacleSystem(platform::World& world, OffsetMovement* background) {
    world.CreateObject("ObstaclesManager").AddComponent<ObstaclesManager>();
    world.CreateObject("WavesManager").AddComponent<WavesManager>().offsetMovement = background;
}

void BuildFoodsSystem(platform::World& world) {
    world.CreateObject("FoodsManager").AddComponent<FoodsManager>();
}

void BuildLaserSystem(platform::World& world) {
    world.CreateObject("LaserSystem").AddComponent<LaserSystem>();
}
