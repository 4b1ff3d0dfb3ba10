// The moderator's commands as a moderator runs them: the real program on the store of running
// servers, which are asked over loopback what the players see afterwards.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/server/http_client.h"
#include "tests/server/postgres_database.h"
#include "tests/server/scratch_dir.h"
#include "tests/server/server_process.h"

namespace servertest {
namespace {

using nlohmann::json;
using testing::HasSubstr;
using Names = std::vector<std::string>;

// The number alone decides the token: device 1 is com.starfloe.game700001 on whichever server it
// calls, so two Device objects with one number are the same device to the store.
std::string Token(int device) {
    return "com.starfloe.game" + std::to_string(700000 + device);
}

// The HTTP status and the body's success flag must both be good. is_object comes first because
// value() throws on JSON that is not an object.
bool Success(const HttpReply& reply) {
    const json body = reply.Json();
    return reply.status == 200 && body.is_object() && body.value("success", false);
}

/// The game's calls for one device on one server.
class Device {
public:
    Device(const ServerProcess& server, int device)
        : token(Token(device)), m_Http(server.BaseUrl()) {}

    bool Registered() {
        return Success(m_Http.PostForm("/api/checkdevice", {{"device_token", token}}));
    }
    bool AddUser(const std::string& name) {
        return Success(
            m_Http.PostForm("/api/postadduser", {{"device_token", token}, {"name", name}}));
    }
    /// The user information's player; an empty object when there is none.
    json Player() {
        const json body = m_Http.PostForm("/api/getinforuser", {{"device_token", token}}).Json();
        // contains has to come before the lookup, since operator[] on a const json must not be
        // given a missing key. The empty object lets callers use value() with a default whether or
        // not there is a player.
        if (!body.is_object() || !body.contains("data") || body["data"].empty())
            return json::object();
        return body["data"][0];
    }
    /// Registers and returns the player's id, 0 when refused.
    int Register(const std::string& name) {
        // The reply to AddUser is read only for success, so the id takes a second call. 0 can
        // stand for a refusal because the tests expect real ids to be above it.
        if (!AddUser(name)) return 0;
        return Player().value("id_users", 0);
    }
    bool PostScore(int id, int score) {
        return Success(m_Http.PostForm("/api/updatescore", {{"id_users", std::to_string(id)},
                                                            {"score", std::to_string(score)},
                                                            {"device_token", token}}));
    }
    /// "name:score" of every entry of the board, in its order.
    Names Board() {
        Names names;
        const json body = m_Http.Get("/api/getleaderboard").Json();
        // A reply of the wrong shape becomes a single entry holding its text, so the comparison in
        // the test fails and shows it.
        if (!body.is_object() || !body.contains("data")) return {"no board: " + body.dump()};
        for (const json& entry : body["data"]) {
            // An entry without a name and score turns into ?:-1 instead of throwing.
            names.push_back(entry.value("name", "?") + ":" +
                            std::to_string(entry.value("score", -1)));
        }
        return names;
    }

    const std::string token;

private:
    HttpClient m_Http;
};

/// One run of a moderator's command, finished.
struct AdminRun {
    // Stays -1 when WaitExit has no exit code to give, which matches none of the codes the tests
    // expect.
    int exitCode = -1;
    std::vector<std::string> out, err;
    std::string transcript;
};

AdminRun RunCommand(std::vector<std::string> args) {
    ServerProcess process(std::move(args));
    AdminRun run;
    // The wait comes before the output is collected, so the lines are those of a finished command.
    run.exitCode = process.WaitExit().value_or(-1);
    run.out = process.StdoutLines();
    run.err = process.StderrLines();
    run.transcript = process.Transcript();
    return run;
}

enum class StoreKind { Sqlite, Postgres };

/// Servers and commands on one store: a SQLite file, or a fresh PostgreSQL database with two
/// servers on it, as behind a load balancer.
class ServerAdmin : public testing::TestWithParam<StoreKind> {
protected:
    // m_Db starts as the SQLite path and is replaced for PostgreSQL before a server sees it. A
    // skip or a failed ASSERT in here also keeps the test body from running, so the tests may
    // count on servers that listen.
    void SetUp() override {
        if (GetParam() == StoreKind::Postgres) {
            if (!PostgresDatabase::Wanted()) GTEST_SKIP() << PostgresDatabase::kSkipReason;
            m_Postgres = std::make_unique<PostgresDatabase>();
            m_Db = m_Postgres->ConnectionString();
        }
        // With two servers, a name or board that one of them remembers would show as a difference.
        // A SQLite file gets one, as a second server on the same file is refused.
        const int servers = GetParam() == StoreKind::Postgres ? 2 : 1;
        for (int i = 0; i < servers; ++i) {
            auto server = std::make_unique<ServerProcess>(std::vector<std::string>{
                "--listen", "127.0.0.1:0", "--db", m_Db, "--threads", "2", "--rate", "0"});
            ASSERT_TRUE(server->WaitListening()) << server->Transcript();
            m_Servers.push_back(std::move(server));
        }
    }

    AdminRun Admin(const std::vector<std::string>& words) {
        // The options go ahead of admin because the program takes everything after it as the
        // command's own words.
        std::vector<std::string> args = {"--db", m_Db, "admin"};
        args.insert(args.end(), words.begin(), words.end());
        return RunCommand(args);
    }

    /// Every server's board, which must be the same.
    Names Board() {
        Names first;
        for (size_t i = 0; i < m_Servers.size(); ++i) {
            // Device 0 is never registered; reading the board sends no token, so the number does
            // not matter.
            Names board = Device(*m_Servers[i], 0).Board();
            if (i == 0) first = board;
            EXPECT_EQ(board, first) << "server " << i;
        }
        return first;
    }

    // Members are destroyed from the last to the first: the servers, then the database, then the
    // folder, so the store outlives the server objects. m_Db is built from m_Dir and must stay
    // below it.
    ScratchDir m_Dir{"sf-admin"};
    std::unique_ptr<PostgresDatabase> m_Postgres;
    std::string m_Db = (m_Dir.Path() / "starfloe.db").string();
    std::vector<std::unique_ptr<ServerProcess>> m_Servers;
};

TEST_P(ServerAdmin, RenameShowsAtOnceOnEveryServerAndACaseClashIsRefused) {
    // front and back are different servers with PostgreSQL and the same one with SQLite.
    Device pingu(*m_Servers.front(), 1);
    Device tux(*m_Servers.back(), 2);
    const int pinguId = pingu.Register("Pingu");
    const int tuxId = tux.Register("Tux");
    ASSERT_TRUE(pinguId > 0 && tuxId > 0);
    ASSERT_TRUE(tux.PostScore(tuxId, 845));
    ASSERT_EQ(Board(), (Names{"Tux:845", "Pingu:0"}));  // read, so a server may keep it

    // The spaces around the name are there to be trimmed: the output and the boards below have
    // plain Ice Queen.
    const AdminRun renamed = Admin({"rename", std::to_string(tuxId), " Ice Queen "});
    ASSERT_EQ(renamed.exitCode, 0) << renamed.transcript;
    ASSERT_EQ(renamed.out.size(), 1u) << renamed.transcript;
    EXPECT_THAT(renamed.out[0], HasSubstr("player " + std::to_string(tuxId) +
                                          " renamed from \"Tux\" to \"Ice Queen\""));
    EXPECT_TRUE(renamed.err.empty()) << renamed.transcript;
    EXPECT_EQ(Board(), (Names{"Ice Queen:845", "Pingu:0"}));
    // The player's record and the web page are checked on each server besides the board, since one
    // view could be stale while another is not.
    for (const auto& server : m_Servers) {
        EXPECT_EQ(Device(*server, 2).Player().value("name", ""), "Ice Queen");
        const std::string page = HttpClient(server->BaseUrl()).Get("/").body;  // the web board
        EXPECT_THAT(page, HasSubstr("Ice Queen"));
        EXPECT_THAT(page, testing::Not(HasSubstr("Tux")));
    }

    // Names that differ only in case count as the same, so this one already belongs to Tux's
    // player. A refusal like this exits with 1; bad usage exits with 2.
    const AdminRun clash = Admin({"rename", std::to_string(pinguId), "ICE queen"});
    EXPECT_EQ(clash.exitCode, 1) << clash.transcript;
    ASSERT_EQ(clash.err.size(), 1u) << clash.transcript;
    EXPECT_THAT(clash.err[0], HasSubstr("player " + std::to_string(pinguId) + " not renamed"));
    EXPECT_THAT(clash.err[0], HasSubstr("\"ICE queen\""));
    EXPECT_EQ(Board(), (Names{"Ice Queen:845", "Pingu:0"}));
    // Tux's old name is anyone's now.
    EXPECT_GT(Device(*m_Servers.back(), 3).Register("tux"), 0);
}

TEST_P(ServerAdmin, RemovedPlayersDeviceRegistersAgainAndTheirNameGoesToAnother) {
    Device pingu(*m_Servers.front(), 1);
    const int pinguId = pingu.Register("Pingu");
    ASSERT_GT(pinguId, 0);
    ASSERT_TRUE(pingu.PostScore(pinguId, 845));
    ASSERT_EQ(Board(), (Names{"Pingu:845"}));

    const AdminRun removed = Admin({"remove", std::to_string(pinguId)});
    ASSERT_EQ(removed.exitCode, 0) << removed.transcript;
    ASSERT_EQ(removed.out.size(), 1u) << removed.transcript;
    EXPECT_THAT(removed.out[0],
                HasSubstr("player " + std::to_string(pinguId) + " \"Pingu\" removed"));
    EXPECT_EQ(Board(), Names{});
    for (const auto& server : m_Servers) {
        // This is pingu's token again, asked of each server in turn, so a registration that one of
        // them still remembered would be noticed.
        Device again(*server, 1);
        EXPECT_FALSE(again.Registered());
        EXPECT_EQ(again.Player(), json::object());
        EXPECT_FALSE(again.PostScore(pinguId, 900));  // the old id is nobody's
    }

    Device back(*m_Servers.back(), 1);
    const int newId = back.Register("Pingu Reborn");
    ASSERT_GT(newId, 0);
    // The same device gets a new id, so the removed one is not handed out again.
    EXPECT_NE(newId, pinguId);
    EXPECT_TRUE(back.PostScore(newId, 120));
    // PINGU would clash with Pingu if that player still existed, so this succeeds only when the
    // removal has freed the name in other casings too.
    EXPECT_GT(Device(*m_Servers.front(), 2).Register("PINGU"), 0);
    EXPECT_EQ(Board(), (Names{"Pingu Reborn:120", "PINGU:0"}));

    // No line of any process names a device.
    for (const auto& server : m_Servers) {
        // back and pingu are both device 1, so this one token covers the calls of both.
        for (const auto& lines : {server->StdoutLines(), server->StderrLines()}) {
            for (const std::string& line : lines)
                EXPECT_THAT(line, testing::Not(HasSubstr(back.token)));
        }
    }
    for (const std::string& line : removed.out)
        EXPECT_THAT(line, testing::Not(HasSubstr(back.token)));
}

INSTANTIATE_TEST_SUITE_P(, ServerAdmin, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         [](const testing::TestParamInfo<StoreKind>& info) {
                             // Replaces the default endings /0 and /1 of the test names with ones
                             // that can be read and filtered by store.
                             return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
                         });

TEST(ServerAdminCommand, ExitsWith1ForNoSuchPlayerOrARefusedNameAnd2ForBadUsage) {
    ScratchDir dir{"sf-admin"};
    const std::string db = (dir.Path() / "starfloe.db").string();
    {
        // Makes a store with one player and stops the server before the table starts, so the
        // commands run with no server on the file. The rows count on Pingu having id 1, the first
        // in a new store.
        ServerProcess server({"--listen", "127.0.0.1:0", "--db", db, "--rate", "0"});
        ASSERT_TRUE(server.WaitListening()) << server.Transcript();
        ASSERT_GT(Device(server, 1).Register("Pingu"), 0);
        server.Terminate();
        ASSERT_EQ(server.WaitExit(), 0) << server.Transcript();
    }
    struct Case {
        std::vector<std::string> args;
        // 1 means that the store was asked and the answer was no; 2 means that the command line
        // was wrong or the store could not be opened.
        int exitCode;
        std::string said;
    };
    const std::string missing = (dir.Path() / "none.db").string();
    // Id 99 was never given out. The tab comes back as \x09, so a control character in a name
    // cannot disturb the one-line message. 2147483648 is one past the largest 32-bit id. libpq
    // takes a host that starts with a slash as a socket folder, so the last row fails without
    // using the network.
    const std::vector<Case> cases = {
        {{"--db", db, "admin", "rename", "99", "Tux"}, 1, "no player 99"},
        {{"--db", db, "admin", "remove", "99"}, 1, "no player 99"},
        {{"--db", db, "admin", "rename", "1", std::string(25, 'x')}, 1, "is not a name"},
        {{"--db", db, "admin", "rename", "1", "\t"}, 1, "\"\\x09\" is not a name"},
        {{"--db", db, "admin", "rename", "1"}, 2, "admin rename takes ID NEWNAME"},
        {{"--db", db, "admin", "remove", "1", "--db", db}, 2, "options go before admin"},
        {{"--db", db, "admin", "remove", "0"}, 2, "ID is a player's id"},
        {{"--db", db, "admin", "remove", "2147483648"}, 2, "ID is a player's id"},
        {{"--db", db, "admin", "ban", "1"}, 2, "unknown admin command 'ban'"},
        {{"--db", db, "--threads", "2", "admin", "remove", "1"}, 2, "--threads is not for admin"},
        {{"--db", missing, "admin", "remove", "1"}, 2, "no store at " + missing},
        {{"--db", "host=/nonexistent-starfloe-socket-dir dbname=starfloe", "admin", "remove", "1"},
         2,
         "cannot open the store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const AdminRun run = RunCommand(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.transcript;
        // Fatal, as the next check reads err[0].
        ASSERT_EQ(run.err.size(), 1u) << run.transcript;
        EXPECT_THAT(run.err[0], HasSubstr(c.said));
        EXPECT_TRUE(run.out.empty()) << run.transcript;
    }
    // A moderator's mistyped path must not leave a new, empty store behind.
    EXPECT_FALSE(std::filesystem::exists(missing));

    // Nothing above touched Pingu; the data folder finds the same store.
    const AdminRun renamed =
        RunCommand({"--data-dir", dir.Path().string(), "admin", "rename", "1", "--Pingu--"});
    // The folder alone is enough because starfloe.db is the store's default name inside it.
    // --Pingu-- looks like an option, but after the command it is a name.
    EXPECT_EQ(renamed.exitCode, 0) << renamed.transcript;
    ASSERT_EQ(renamed.out.size(), 1u) << renamed.transcript;
    EXPECT_THAT(renamed.out[0], HasSubstr("player 1 renamed from \"Pingu\" to \"--Pingu--\""));
}

}  // namespace
}  // namespace servertest
