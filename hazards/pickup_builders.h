#pragma once

#include "platform/scene/world.h"

/// Registers the fish templates with their pop-up and eat effect, and the laser's pieces.
void RegisterPickupTemplates(platform::World& world);
/// Builds the fish pool with its templates.
void BuildFoodsSystem(platform::World& world);
/// Builds the laser scheduler and its sleeping laser.
void BuildLaserSystem(platform::World& world);
