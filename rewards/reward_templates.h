#pragma once

#include "platform/scene/world.h"

/// Registers the timed rewards' dialogues ("DialogueTreasure", "DialogueWarningTreasure",
/// "DialogueLuckyChest") with the dialogue catalogue.
void RegisterRewardTemplates(platform::World& world);
