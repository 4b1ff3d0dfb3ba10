#pragma once

#include "platform/scene/world.h"

/// Registers the purchase dialogues ("DialogueItemDetail", "DialogueBuy", "DialogueWarningBuy")
/// with the dialogue catalogue.
void RegisterPurchaseTemplates(platform::World& world);
