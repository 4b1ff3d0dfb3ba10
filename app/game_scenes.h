#pragma once

#include "platform/scene/world.h"

/// Scene indices of the game.
enum GameScene { kStartupScene = 0, kMenuScene = 1, kRunScene = 2 };

/// Registers the builders of the three scenes and every folder's templates.
void RegisterGameScenes(platform::World& world);

/// Builds the start-up scene: the profile, the services and the sound, all kept across scenes.
void BuildStartupScene(platform::World& world);
