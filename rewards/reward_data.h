#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shop/item_type.h"

namespace platform {
class World;
}

/// One reward a chest can hold: its template (named after its picture), what it pays and how
/// much.
struct RewardKind {
    std::string name;
    ItemType receiveType = ItemType::Gold;
    int amount = 0;
};

/// The designer's values of the timed rewards (assets/data/rewards.json): the chest's wait, the
/// open-now price of a whole wait, and the rewards the chests hold. Each world reads its own on
/// first use; a missing or bad file logs one line and the built-in values stand.
struct RewardData {
    /// Milliseconds between two openings of the chest.
    float chestWaitMs = 2 * 60 * 60 * 1000.0f;
    /// Diamonds that open the chest at once when the whole wait is left.
    int openNowDiamonds = 20;
    /// The rewards, the same for the treasure and the lucky chest; never empty.
    std::vector<RewardKind> rewards = BuiltInRewards();

    RewardData() = default;
    /// The values of `world`'s assets folder.
    explicit RewardData(platform::World& world);
    /// The world's values, read on first use. Main thread.
    static const RewardData& Of(platform::World& world);
    /// Reads `file`; what is missing or out of range keeps its built-in value.
    static RewardData Load(const std::filesystem::path& file);
    /// The reward of this template name, or null.
    const RewardKind* Find(const std::string& name) const;
    /// Small to large heaps of gold and of diamonds.
    static std::vector<RewardKind> BuiltInRewards();
};
