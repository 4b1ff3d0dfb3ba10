#pragma once

#include "platform/scene/world.h"

class GameTexts;

/// Registers the run's result dialogues "DialogueContinuePlay", "DialogueGameOver" and
/// "DialoguePause", with the dialogue catalogue. `texts` must outlive the world.
void RegisterResultTemplates(platform::World& world, const GameTexts& texts);
