#pragma once

#include "platform/scene/world.h"

/// Registers the settings dialogue "DialogueSetting" (with its about panel) with the dialogue
/// catalogue.
void RegisterSettingsTemplates(platform::World& world);
