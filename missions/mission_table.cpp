/*
 * Turns the designers' JSON list of missions into checked rows, kept in file order. Load takes the
 * root object, passes each entry of its list to ReadRow, and keeps the rows that pass and whose id
 * has not come before. A failure of the whole file and a failure of one entry are logged under
 * separate definitions, so each log line names the fallback that applies. Load ends with at least
 * one row, because an empty result is replaced by the built-in list.
 */
#include "missions/mission_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string_view>

#include "platform/json/data_file.h"
#include "platform/scene/world.h"

namespace {

using nlohmann::ordered_json;

const platform::DataFileDef kFileDef{.reader = "Missions",
                                     .fallback = "the built-in missions are listed"};
const platform::DataFileDef kRowDef{.reader = "Missions", .fallback = "the mission is left out"};

// A kind added here also belongs in ReadRow's refusal text, and it needs a sprite, since Row::Icon
// builds the sprite name from it: "games" gives "icon_mission_games".
constexpr std::array<std::string_view, 4> kKinds{"games", "distance", "surfs", "diamonds"};

// Works on its own copy, so the row keeps the id as written. The cast to unsigned char matters
// because std::toupper is undefined for negative char values, which bytes outside ASCII can be.
std::string Upper(std::string id) {
    for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return id;
}

// A missing key and a value of another type both give null. The pointer leads into the parsed
// document, so it must not outlive `entry`.
const std::string* String(const ordered_json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// The row, or empty with the reason in `why`.
std::optional<MissionTable::Row> ReadRow(const ordered_json& entry, std::string& why) {
    if (!entry.is_object()) {
        why = "is not an object";
        return std::nullopt;
    }
    MissionTable::Row row;
    const std::string* id = String(entry, "id");
    if (!id || id->empty()) {
        why = "has no id";
        return std::nullopt;
    }
    row.id = *id;
    const std::string* kind = String(entry, "kind");
    if (!kind || std::ranges::find(kKinds, *kind) == kKinds.end()) {
        why = "has a kind other than games, distance, surfs or diamonds";
        return std::nullopt;
    }
    row.kind = *kind;
    const std::string* type = String(entry, "type");
    if (!type || (*type != "Gold" && *type != "Diamond")) {
        why = "pays in something other than Gold or Diamond";
        return std::nullopt;
    }
    row.type = *type == "Gold" ? ItemType::Gold : ItemType::Diamond;
    const auto reward = entry.find("reward");
    // The order of the tests matters: the key must exist before it is read, and be an integer
    // before it is compared. A reward written as 2.0 is refused, and so is 2147483648, which would
    // not fit the int read below.
    if (reward == entry.end() || !reward->is_number_integer() || *reward < 1 || *reward > INT_MAX) {
        why = "has a reward that is not a whole number of at least 1";
        return std::nullopt;
    }
    row.reward = reward->get<int>();
    const auto title = entry.find("title");
    const std::string* en =
        title != entry.end() && title->is_object() ? String(*title, "en") : nullptr;
    const std::string* vi =
        title != entry.end() && title->is_object() ? String(*title, "vi") : nullptr;
    if (!en || !vi || en->empty() || vi->empty()) {
        why = "needs a title with an \"en\" and a \"vi\" text";
        return std::nullopt;
    }
    // Language takes the Vietnamese text first. Both are strings, so swapping them would still
    // compile and show each text under the wrong language.
    row.title = Language(*vi, *en);
    return row;
}

MissionTable::Row Make(const char* id, const char* kind, ItemType type, int reward,
                       const char* english, const char* vietnamese) {
    return {id, kind, type, reward, Language(vietnamese, english)};
}

}  // namespace

MissionTable::MissionTable(platform::World& world)
    : MissionTable(Load(world.Services().assets / "data" / "missions.json")) {}

MissionTable& MissionTable::Of(platform::World& world) {
    return world.Service<MissionTable>();
}

MissionTable MissionTable::Load(const std::filesystem::path& file) {
    const std::optional<ordered_json> root = platform::ReadJsonObject(file, kFileDef);
    if (!root) return BuiltIn();
    const auto list = root->find("missions");
    if (list == root->end() || !list->is_array()) {
        platform::LogDataFailure(kFileDef, file.string(), "has no \"missions\" list");
        return BuiltIn();
    }
    MissionTable table;
    // Rows find their records ignoring case, so two ids may not differ in case only.
    std::set<std::string> ids;
    int index = 0;
    for (const ordered_json& entry : *list) {
        // Counts entries that are left out too, so the label gives the position in the file, from
        // 1: the third entry is "mission 3" even if the first two were refused.
        ++index;
        std::string why;
        std::optional<Row> row = ReadRow(entry, why);
        std::string label = "mission " + std::to_string(index);
        // The id comes from the entry, not the row, because a refused row is empty and its log
        // line should still name the mission.
        if (const std::string* id = entry.is_object() ? String(entry, "id") : nullptr) {
            label += " (\"" + *id + "\")";
        }
        // Only a row that passed claims its id, so a bad entry does not block a later good one. Of
        // two good ones the first wins: after "Games_3", "games_3" is left out.
        if (row && !ids.insert(Upper(row->id)).second) {
            row.reset();
            why = "repeats a mission already listed";
        }
        if (!row) {
            platform::LogDataFailure(kRowDef, file.string(), label + " " + why);
            continue;
        }
        table.rows.push_back(std::move(*row));
    }
    if (table.rows.empty()) {
        platform::LogDataFailure(kFileDef, file.string(), "lists no usable mission");
        return BuiltIn();
    }
    return table;
}

MissionTable MissionTable::BuiltIn() {
    using enum ItemType;
    MissionTable t;
    t.rows = {
        Make("achievement_complete_3_games", "games", Gold, 100, "Play 3 games", "Chơi 3 ván"),
        Make("achievement_complete_10_games", "games", Gold, 300, "Play 10 games", "Chơi 10 ván"),
        Make("achievement_complete_50_games", "games", Diamond, 50, "Play 50 games", "Chơi 50 ván"),
        Make("achievement_reach_1000_points", "distance", Gold, 200, "Reach 1000 m", "Đạt 1000 m"),
        Make("achievement_reach_3000_points", "distance", Diamond, 25, "Reach 3000 m",
             "Đạt 3000 m"),
        Make("achievement_reach_2_surfs", "surfs", Gold, 150, "Own 2 boards", "Có 2 ván lướt"),
        Make("achievement_reach_5_surfs", "surfs", Gold, 500, "Own 5 boards", "Có 5 ván lướt"),
        Make("achievement_buy_100_diamonds", "diamonds", Diamond, 20, "Buy diamonds",
             "Mua kim cương"),
    };
    return t;
}
