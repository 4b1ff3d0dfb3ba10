#pragma once

#include "platform/scene/world.h"

/// Registers the quest screen "Quest", built from the designer's missions, with the screen
/// catalogue.
void RegisterQuestTemplates(platform::World& world);
