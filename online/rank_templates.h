#pragma once

#include "platform/scene/world.h"

/// Registers the leaderboard screen "Rank" with the screen catalogue.
void RegisterRankTemplates(platform::World& world);
