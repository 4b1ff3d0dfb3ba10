// The game and our server as two programs, played headless the way a tester would: a first
// start asks for a name, a run's best reaches the board, and a best set while the server was
// down reaches it at the next start with the server up.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/storage/key_value_store.h"
#include "tests/support/game_process.h"
#include "tests/support/game_server.h"
#include "tests/support/headless_game.h"

using nlohmann::json;

namespace {

class OnlineEndToEnd : public testsupport::HeadlessGame {
protected:
    // A run left alone is hit well within this; the continue offer then times out (no
    // advertisement fills) and the tally records the distance.
    static constexpr double kRun = 120;
    static constexpr const char* kNameEntry = "DialogueCreateUsername";

    // One start of the game on the same data folder (so the same device), against `url`.
    testsupport::RunResult Session(const std::string& script, const std::string& captures,
                                   double quitAfter, int seed = 3) {
        const std::string scriptFile = dir.Write("script.txt", script).string();
        testsupport::RunResult run = testsupport::RunGame(
            "--headless --seed " + std::to_string(seed) + " --data-dir " +
            (dir.path / "data").string() + " --script " + scriptFile + " --quit-after " +
            std::to_string(quitAfter) + " --set server.base_url=" + url +
            " --set ads.sim.fill=false " + captures);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return run;
    }
    json Stored() const {
        auto store = platform::KeyValueStore::Open(dir.path / "data" / "starfloe.db");
        return json::parse(store->GetString("skull"), nullptr, false);
    }
    // Pingu's score on the board, as a plain GET reads it; -1 when not there.
    int BoardScore(const std::string& name) const {
        const testsupport::PlainReply reply =
            testsupport::PlainGet(server.Url() + "/api/getleaderboard");
        const json board = json::parse(reply.body, nullptr, false);
        if (!board.is_object() || !board.contains("data")) return -1;
        for (const json& row : board["data"]) {
            if (row.value("name", "") == name) return row.value("score", -1);
        }
        return -1;
    }

    testsupport::GameServer server{dir.path / "server"};
    std::string url;
};

}  // namespace

TEST_F(OnlineEndToEnd, TheFirstStartAsksForANameAndEveryBestReachesTheBoard) {
    ASSERT_TRUE(server.Start());
    url = server.Url();

    // The server does not know this device yet: the name entry is over the menu.
    Session("", Dump(5.5, "first.json"), 5.6);
    const json first = Load("first.json");
    ASSERT_TRUE(Find(first, kNameEntry).has_value()) << "no name entry on the first start";
    const auto field = Find(first, "txtUsername");
    const auto submit = Find(first, "btnSubmit");
    const auto go = Find(first, "btnGo");
    ASSERT_TRUE(field && submit && go);

    const std::string named =
        TapLine(6.0, *field) + "6.2 text Pingu\n" + TapLine(6.5, *submit) + TapLine(7.5, *go);
    Session(named, Dump(7.2, "named.json"), 7.5 + kRun);
    EXPECT_FALSE(Find(Load("named.json"), kNameEntry).has_value());
    const json afterRun = Stored();
    EXPECT_EQ(afterRun.value("user_Name", ""), "Pingu");
    const int firstBest = afterRun.value("highestPoint", 0);
    ASSERT_GT(firstBest, 0) << "the run did not end in the tally";
    EXPECT_EQ(BoardScore("Pingu"), firstBest);

    // Registered now: no name entry, the same name, and Pingu's own row on the board.
    const auto rank = Find(first, "btnRank");
    ASSERT_TRUE(rank.has_value());
    Session(TapLine(6.0, *rank), Dump(5.5, "again.json") + " " + Dump(7.5, "rank.json"), 7.6);
    EXPECT_FALSE(Find(Load("again.json"), kNameEntry).has_value());
    EXPECT_EQ(Stored().value("user_Name", ""), "Pingu");
    const json board = Load("rank.json");
    const auto own = Find(board, "txtUserName");
    ASSERT_TRUE(own.has_value()) << "no rows on the Rank screen";
    EXPECT_EQ(own->value("text", ""), "Pingu (YOU)");
    const std::string row = own->value("path", "").substr(0, own->value("path", "").rfind('/'));
    const auto ownRow = Find(board, row);
    const auto points = Find(board, row + "/txtPoints");
    ASSERT_TRUE(ownRow && points);
    EXPECT_EQ(ownRow->value("sprite", ""), "rank_row_you");
    EXPECT_EQ(points->value("text", ""), std::to_string(firstBest) + " meters");

    // With the server down, runs until one beats the best; each start logs that no reply came.
    // (Its old port could go to another test's server meanwhile: the game gets one that is
    // surely closed.)
    server.Stop();
    const testsupport::RefusingAddress nowhere;
    url = nowhere.Url();
    int best = firstBest;
    for (int seed = 4; seed < 16 && best <= firstBest; ++seed) {
        const testsupport::RunResult offline = Session(TapLine(6.0, *go), "", 6 + kRun, seed);
        EXPECT_NE(offline.output.find("Error: True"), std::string::npos);
        best = Stored().value("highestPoint", 0);
    }
    ASSERT_GT(best, firstBest) << "no offline run beat " << firstBest;
    EXPECT_EQ(Stored().value("user_Name", ""), "Pingu");

    // The server back on a new port and the game started again: the better best is posted.
    ASSERT_TRUE(server.Start());
    url = server.Url();
    Session("", "", 7);
    EXPECT_EQ(BoardScore("Pingu"), best);
    EXPECT_EQ(Stored().value("highestPoint", 0), best);
}
