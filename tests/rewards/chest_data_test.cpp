/*
 * Loads RewardData from the shipped JSON, then from a missing file and faulty texts, and compares
 * each result with a default-constructed RewardData. Every faulty text goes into a temporary
 * directory and is loaded under its own log capture. The outcome is judged by the wait, the price,
 * the number of rewards and the number of log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/log/log.h"
#include "rewards/reward_data.h"
#include "tests/support/test_files.h"

namespace {

// The shipped file holds what the game is built around; a file the game cannot use keeps the
// built-in values with one line in the log, and a bad entry never lets a broken reward in.
TEST(ChestDataTest, ABadRewardsFileKeepsTheBuiltInValuesWithOneLogLine) {
    const RewardData shipped =
        RewardData::Load(std::filesystem::path(STARFLOE_SOURCE_DIR) / "assets/data/rewards.json");
    EXPECT_FLOAT_EQ(shipped.chestWaitMs, 2 * 3600 * 1000.0f);
    EXPECT_EQ(shipped.openNowDiamonds, 20);
    // The loop below would pass on an empty list without checking anything, so an empty list ends
    // the test here.
    ASSERT_FALSE(shipped.rewards.empty());
    for (const RewardKind& reward : shipped.rewards) {
        EXPECT_TRUE(reward.receiveType == ItemType::Gold ||
                    reward.receiveType == ItemType::Diamond);
        EXPECT_GE(reward.amount, 1) << reward.name;
    }

    testsupport::QuietLog quiet;
    const testsupport::TempDir dir{"starfloe-chest-data"};
    const RewardData builtIn;
    struct Case {
        const char* name;
        const char* text;  // null: no file at all
        float waitMs;
        int price;
        size_t rewards;
    };
    // The chest values and the reward list fall back separately, and the list does so as a whole.
    // In the last case 60000 and 5 are taken, yet the unknown type of "b" also discards the valid
    // "a", so the built-in count is expected, not 1.
    for (const Case& c : {
             Case{"missing", nullptr, builtIn.chestWaitMs, 20, builtIn.rewards.size()},
             Case{"not JSON", "{\"chest\": ", builtIn.chestWaitMs, 20, builtIn.rewards.size()},
             Case{"out of range",
                  R"({"chest": {"wait_ms": -1, "open_now_diamonds": "many"},
                      "rewards": [{"name": "reward_gold_small", "type": "Gold", "amount": 0}]})",
                  builtIn.chestWaitMs, 20, builtIn.rewards.size()},
             Case{"an unknown kind of reward",
                  R"({"chest": {"wait_ms": 60000, "open_now_diamonds": 5},
                      "rewards": [{"name": "a", "type": "Gold", "amount": 3},
                                  {"name": "b", "type": "Items", "amount": 3}]})",
                  60000, 5, builtIn.rewards.size()},
         }) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file =
            c.text ? dir.Write(std::string(c.name) + ".json", c.text) : dir.path / "none.json";
        // A new capture per case counts only this Load; three bad values in one file still give
        // one line.
        platform::LogCapture log;
        const RewardData data = RewardData::Load(file);
        EXPECT_FLOAT_EQ(data.chestWaitMs, c.waitMs);
        EXPECT_EQ(data.openNowDiamonds, c.price);
        EXPECT_EQ(data.rewards.size(), c.rewards);
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

}  // namespace
