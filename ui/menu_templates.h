#pragma once

#include "platform/scene/world.h"

class GameTexts;

/// Registers the templates of the menu layer: the screens "Splash", "Main", "TopBar" and
/// "DialogueManager", the loading overlay "Loading", and every dialogue. `texts` must outlive
/// the world (the builders run whenever a template is cloned).
void RegisterMenuTemplates(platform::World& world, const GameTexts& texts);

/// Builds the menu scene: the camera, the background with the penguin, and the screen manager
/// on its canvas.
void BuildMenuScene(platform::World& world);
