#pragma once

#include "platform/scene/world.h"

/// Registers the run's result dialogues "DialogueContinuePlay", "DialogueGameOver" and
/// "DialoguePause", with the dialogue catalogue.
void RegisterResultTemplates(platform::World& world);
