#include "rewards/gift_box_templates.h"

void RegisterGiftBoxTemplates(platform::World& world) {
    (void)world;  // the gift box comes here
}
