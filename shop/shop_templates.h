#pragma once

#include "platform/scene/world.h"

class GameTexts;

/// Registers the shop's dialogues ("DialogueItemDetail", "DialogueBuy", "DialogueWarningBuy")
/// with the dialogue catalogue. `texts` must outlive the world.
void RegisterShopTemplates(platform::World& world, const GameTexts& texts);
