#include "hazards/obstacle_builders.h"

#include "hazards/obstacles_manager.h"
#include "hazards/waves_manager.h"
#include "platform/scene/game_object.h"

// First version: the managers without their data and templates.
void RegisterObstacleTemplates(platform::World& world) {
    (void)world;
}

void BuildObstacleSystem(platform::World& world, OffsetMovement* background) {
    world.CreateObject("ObstaclesManager").AddComponent<ObstaclesManager>();
    world.CreateObject("WavesManager").AddComponent<WavesManager>().offsetMovement = background;
}
