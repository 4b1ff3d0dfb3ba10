#pragma once

#include "platform/scene/world.h"

/// Scene indices of the game.
enum GameScene { kStartupScene = 0, kMenuScene = 1, kRunScene = 2 };

class GameTexts;

/// Registers the builders of the three scenes and the menu templates; `texts` must outlive the
/// world.
void RegisterGameScenes(platform::World& world, const GameTexts& texts);

/// Builds the start-up scene: the profile, the services and the sound, all kept across scenes.
void BuildStartupScene(platform::World& world);
