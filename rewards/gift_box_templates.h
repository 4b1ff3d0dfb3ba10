#pragma once

#include "platform/scene/world.h"

/// Registers the gift box that sits on the main menu.
void RegisterGiftBoxTemplates(platform::World& world);
