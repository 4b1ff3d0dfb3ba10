#pragma once

#include "platform/scene/world.h"

/// Registers the bag's screen "Bag" and its cell template with the screen catalogue.
void RegisterBagTemplates(platform::World& world);
