// The score post of a new personal best, against our real server on loopback.
#include "online/velo_gs.h"

#include <string>

#include "online/leaderboard_data.h"
#include "tests/online/online_fixture.h"

namespace {

class VeloGS : public OnlineFixture {
protected:
    static constexpr const char* kRival = "com.starfloe.test-rival-device";

    // Pingu on this device with no score yet, a rival at 2000, and the menus up.
    void TwoPlayers() {
        StartServer();
        Register(Token(), "Pingu");
        Register(kRival, "Rival");
        PostScore(kRival, 2000);
        ToMenu();
        ASSERT_EQ(Profile().datas.user_Name, "Pingu");
        ASSERT_EQ(Profile().servicesProfile.data.size(), 1u);
    }
    json Row(const std::string& name) const {
        for (const json& row : Board()) {
            if (row.value("name", "") == name) return row;
        }
        return json();
    }
};

}  // namespace

TEST_F(VeloGS, ANewBestReachesTheBoardUnderThePlayersOwnId) {
    ASSERT_NO_FATAL_FAILURE(TwoPlayers());
    Profile().UpdateHighestPoint(1234);
    RunFor(0.1);
    EXPECT_EQ(Row("Pingu")["score"], 1234);
    EXPECT_EQ(Row("Pingu")["id_users"], Player(Token())["id_users"]);
    EXPECT_EQ(Row("Rival")["score"], 2000);
}

// The server takes a score only from the device that owns the id; a refusal is logged and the
// best waits for the next start.
TEST_F(VeloGS, AScoreForAnotherPlayersIdIsRefusedAndLogged) {
    ASSERT_NO_FATAL_FAILURE(TwoPlayers());
    Profile().servicesProfile.data[0].id_users = Player(kRival)["id_users"];
    platform::LogCapture log;
    Profile().UpdateHighestPoint(3500);
    RunFor(0.1);
    EXPECT_TRUE(log.Contains("PostScore: the game server refused the score"));
    EXPECT_EQ(Row("Rival")["score"], 2000);
    EXPECT_EQ(Profile().datas.highestPoint, 3500);
}

TEST(VeloGSRecords, ScoreEntriesWriteTheIdThenTheScore) {
    EXPECT_EQ(LeaderboardData(7, 845).SaveToString(), R"({"id_users":7,"score":845})");
    EXPECT_EQ(Velo_GS::LeaderboardInfo(7, 845).SaveToString(), R"({"id_users":7,"score":845})");
}
