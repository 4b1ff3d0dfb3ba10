#pragma once

#include "platform/scene/world.h"

/// Registers the templates of the run: the heads-up display screen "GamePlay".
void RegisterRunTemplates(platform::World& world);
