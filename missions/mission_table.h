#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shop/item_type.h"
#include "ui/language.h"

namespace platform {
class World;
}

/// The quest screen's rows as the designer lists them in data/missions.json: which missions,
/// in which order, and what each pays. Owned by its world (MissionTable::Of).
class MissionTable {
public:
    struct Row {
        /// The id the profile records.
        std::string id;
        /// What the goal counts, naming the row's icon: "games", "distance", "surfs" or
        /// "diamonds".
        std::string kind;
        /// Gold or Diamond.
        ItemType type = ItemType::Gold;
        /// At least 1.
        int reward = 0;
        Language title;

        /// The sprite of the row's icon.
        std::string Icon() const { return "icon_mission_" + kind; }
    };

    MissionTable() = default;
    /// The table of `world`'s assets folder.
    explicit MissionTable(platform::World& world);
    /// The world's table, read on first use.
    static MissionTable& Of(platform::World& world);
    /// Reads `file` ({"missions": [{"id", "kind", "type", "reward", "title": {"en", "vi"}}]}).
    /// A file that cannot be used logs one line and gives the built-in table; an entry that
    /// cannot be used logs a line naming it and is left out.
    static MissionTable Load(const std::filesystem::path& file);
    /// One row for each mission the game records.
    static MissionTable BuiltIn();

    std::vector<Row> rows;
};
