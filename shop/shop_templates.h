#pragma once

#include "platform/scene/world.h"

/// Registers the shop's dialogues ("DialogueItemDetail", "DialogueBuy", "DialogueWarningBuy")
/// with the dialogue catalogue.
void RegisterShopTemplates(platform::World& world);
