#include "hazards/pickup_builders.h"

#include "hazards/foods_manager.h"
#include "hazards/laser_system.h"
#include "platform/scene/game_object.h"

// First version: the managers without their templates.
void RegisterPickupTemplates(platform::World& world) {
    (void)world;
}

void BuildFoodsSystem(platform::World& world) {
    world.CreateObject("FoodsManager").AddComponent<FoodsManager>();
}

void BuildLaserSystem(platform::World& world) {
    world.CreateObject("LaserSystem").AddComponent<LaserSystem>();
}
