#include "bag/bag_templates.h"

void RegisterBagTemplates(platform::World& world) {
    (void)world;  // the bag's screen comes here
}
