#pragma once

#include "platform/scene/world.h"

class GameTexts;

/// Registers the timed rewards' dialogues ("DialogueTreasure", "DialogueWarningTreasure",
/// "DialogueLuckyChest") with the dialogue catalogue. `texts` must outlive the world.
void RegisterRewardTemplates(platform::World& world, const GameTexts& texts);
