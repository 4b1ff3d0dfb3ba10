#pragma once

#include "platform/scene/world.h"

/// Registers the fish templates "Fish_1".."Fish_4" with their pop-up and eat effect, and the
/// laser's pieces "Laser" and "LaserShot". Reads assets/data/fish.json and the outlines of
/// assets/data/art_outlines.json once; a missing or broken file logs one line and the built-in
/// values are used.
void RegisterPickupTemplates(platform::World& world);
/// Builds the fish pool "FoodsManager" with the four fish templates.
void BuildFoodsSystem(platform::World& world);
/// Builds the laser scheduler "LaserSystem" with its sleeping laser and the shot effect.
void BuildLaserSystem(platform::World& world);
