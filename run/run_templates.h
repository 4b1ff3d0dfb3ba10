#pragma once

#include "platform/scene/world.h"
#include "ui/menu_templates.h"

/// Registers the templates of the run: the heads-up display screen "GamePlay", the penguin's
/// death burst, and the hazards' templates.
void RegisterRunTemplates(platform::World& world);

/// Builds the run scene: camera, scrolling space, the run controller, the penguin in `outfit`,
/// the boundary below the screen, the waves and their pool, the fish and the laser.
void BuildRunScene(platform::World& world, const OutfitSprites& outfit);
