/*
 * Supplies the chest's wait, its open-now price and the list of rewards, starting from built-in
 * values and replacing them with what the JSON file gives. Load checks the three settings
 * separately, so one bad setting does not cost the other two. The names of refused settings gather
 * in one string and end up in a single warning. Of hands out the world's own copy, and Find looks
 * a reward up in it by template name.
 */
#include "rewards/reward_data.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/json/data_file.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace {

using Json = nlohmann::json;

constexpr platform::DataFileDef kFileDef{.reader = "Rewards",
                                         .fallback = "the built-in chest and rewards are used"};

// A wait of a day at most keeps the ticks and the price well inside their types.
constexpr double kLongestWaitMs = 24.0 * 60 * 60 * 1000;
constexpr int kMostDiamonds = 100000;
constexpr int kLargestReward = 1000000;

// Names match exactly, case included: "gold" is refused, and its reward with it.
std::optional<ItemType> TypeNamed(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    if (value == "Gold") return ItemType::Gold;
    if (value == "Diamond") return ItemType::Diamond;
    return std::nullopt;
}

std::optional<RewardKind> ReadReward(const Json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const Json name = entry.value("name", Json());
    const std::optional<ItemType> type = TypeNamed(entry.value("type", Json()));
    const Json amount = entry.value("amount", Json());
    // The range is tested as int64_t before the amount becomes an int, so 5000000000 is refused
    // instead of being cut to some other number. Both ends pass: 1 and 1000000.
    if (!name.is_string() || name.get<std::string>().empty() || !type ||
        !amount.is_number_integer() || amount.get<int64_t>() < 1 ||
        amount.get<int64_t>() > kLargestReward) {
        return std::nullopt;
    }
    return RewardKind{name.get<std::string>(), *type, amount.get<int>()};
}

}  // namespace

RewardData::RewardData(platform::World& world) {
    // A world without an assets folder (a bare test world) plays with the built-in values.
    const std::filesystem::path& assets = world.Services().assets;
    // Load starts from the default constructor, not from this one, so the assignment does not
    // recurse.
    if (!assets.empty()) *this = Load(assets / "data" / "rewards.json");
}

const RewardData& RewardData::Of(platform::World& world) {
    return world.Service<RewardData>();
}

RewardData RewardData::Load(const std::filesystem::path& file) {
    RewardData data;
    const std::optional<Json> root = platform::ReadJsonObject<Json>(file, kFileDef);
    if (!root) return data;
    std::string bad;
    const Json chest = root->value("chest", Json::object());
    // value() throws on JSON that is not an object. A chest of another type therefore gives null
    // here, which fails the number checks below.
    const Json wait = chest.is_object() ? chest.value("wait_ms", Json()) : Json();
    if (wait.is_number() && wait.get<double>() >= 0 && wait.get<double>() <= kLongestWaitMs) {
        data.chestWaitMs = wait.get<float>();
    } else {
        bad += " chest.wait_ms";
    }
    const Json price = chest.is_object() ? chest.value("open_now_diamonds", Json()) : Json();
    if (price.is_number_integer() && price.get<int64_t>() >= 0 &&
        price.get<int64_t>() <= kMostDiamonds) {
        data.openNowDiamonds = price.get<int>();
    } else {
        // Each refused name brings its own leading space, so two of them read "has no usable
        // chest.wait_ms chest.open_now_diamonds".
        bad += " chest.open_now_diamonds";
    }
    std::vector<RewardKind> rewards;
    const Json list = root->value("rewards", Json());
    bool listOk = list.is_array() && !list.empty();
    if (listOk) {
        for (const Json& entry : list) {
            std::optional<RewardKind> reward = ReadReward(entry);
            // One bad entry refuses the whole list, good entries before it included; the built-in
            // rewards then stay in place.
            if (!reward) {
                listOk = false;
                break;
            }
            rewards.push_back(std::move(*reward));
        }
    }
    if (listOk) {
        data.rewards = std::move(rewards);
    } else {
        bad += " rewards";
    }
    if (!bad.empty()) {
        platform::Log::Warning("Rewards: " + file.string() + " has no usable" + bad +
                               "; built-in values used");
    }
    return data;
}

// The pointer leads into the rewards vector, so it lasts as long as that vector is unchanged. If
// two rewards share a name, the first one is found.
const RewardKind* RewardData::Find(const std::string& name) const {
    for (const RewardKind& reward : rewards) {
        if (reward.name == name) return &reward;
    }
    return nullptr;
}

// Also the default value of the rewards member, so a RewardData that read no file still has
// something to draw.
std::vector<RewardKind> RewardData::BuiltInRewards() {
    // Generous next to a run's tens of gold: a chest is worth waiting two hours for.
    return {{"reward_gold_small", ItemType::Gold, 150},
            {"reward_gold_medium", ItemType::Gold, 300},
            {"reward_gold_large", ItemType::Gold, 600},
            {"reward_diamond_small", ItemType::Diamond, 2},
            {"reward_diamond_medium", ItemType::Diamond, 5},
            {"reward_diamond_large", ItemType::Diamond, 10}};
}
