// starfloe-server as the game meets it: the real program on loopback, its real SQLite file or a
// real PostgreSQL database, started and stopped by each test.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/server/http_client.h"
#include "tests/server/postgres_database.h"
#include "tests/server/server_process.h"

namespace servertest {
namespace {

using nlohmann::json;

enum class StoreKind { Sqlite, Postgres };

/// A device token as the game makes one: the application id and the device id, joined.
std::string Token(int device) {
    return "com.starfloe.game" + std::to_string(100000 + device);
}

/// The calls the game makes, with the fields it sends, for one device.
class GameClient {
public:
    GameClient(const std::string& baseUrl, std::string token)
        : token(std::move(token)), m_Http(baseUrl) {}

    HttpReply CheckDevice() {
        return m_Http.PostForm("/api/checkdevice", {{"device_token", token}});
    }
    HttpReply AddUser(const std::string& name) {
        return m_Http.PostForm("/api/postadduser", {{"device_token", token}, {"name", name}});
    }
    HttpReply UserInfo() { return m_Http.PostForm("/api/getinforuser", {{"device_token", token}}); }
    /// The score goes as text so that a test can send what is not a number.
    HttpReply PostScore(int id, const std::string& score) {
        return PostScore(std::to_string(id), score);
    }
    HttpReply PostScore(const std::string& id, const std::string& score) {
        return m_Http.PostForm("/api/updatescore",
                               {{"id_users", id}, {"score", score}, {"device_token", token}});
    }
    HttpReply Leaderboard() { return m_Http.Get("/api/getleaderboard"); }

    const std::string token;

private:
    HttpClient m_Http;
};

/// A reply the game reads as a yes: status 200 and {"success": true}.
bool Accepted(const HttpReply& reply) {
    const json body = reply.Json();
    return reply.status == 200 && body.is_object() && body.value("success", false) == true;
}

/// A reply the game reads as a no: status 200 and {"success": false}.
bool Refused(const HttpReply& reply) {
    return reply.status == 200 && reply.Json() == json{{"success", false}};
}

/// The "data" list of a reply; an empty list when there is none.
json Data(const HttpReply& reply) {
    const json body = reply.Json();
    if (!body.is_object() || !body.contains("data") || !body["data"].is_array()) {
        return json::array();
    }
    return body["data"];
}

/// The player record of a user-information reply; an empty object when there is none.
json FirstPlayer(const HttpReply& reply) {
    const json data = Data(reply);
    return !data.empty() && data[0].is_object() ? data[0] : json::object();
}

/// An error the game must not take for a yes or a no: a reason and no "success" key.
::testing::AssertionResult IsError(const HttpReply& reply, long status) {
    const json body = reply.Json();
    if (reply.status != status || !body.is_object() || body.contains("success") ||
        !body.contains("error") || !body["error"].is_string()) {
        return ::testing::AssertionFailure() << "wanted " << status << " {\"error\": ...}, got "
                                             << reply.status << " " << reply.body << reply.error;
    }
    return ::testing::AssertionSuccess();
}

/// Lines of the access log: the request's method and path in quotes, then its status.
std::vector<std::string> AccessLines(const std::vector<std::string>& lines) {
    static const std::regex access(R"re("[A-Z]+ /[^"]*" [0-9]{3}( |$))re");
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (std::regex_search(line, access)) found.push_back(line);
    }
    return found;
}

/// Polls `condition` until it holds or the deadline passes.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds deadline = kDeadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

/// Each test gets a data folder of its own and starts its servers in it.
class ServerFixture : public ::testing::Test {
protected:
    ServerFixture() : m_DataDir(MakeDataDir()) {}
    ~ServerFixture() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_DataDir, ignored);
    }

    /// Starts a server on a free port with this test's data folder (and database, when set);
    /// the test fails at once when it does not listen.
    std::unique_ptr<ServerProcess> Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--listen",         "127.0.0.1:0", "--data-dir",
                                         m_DataDir.string(), "--threads",   "4"};
        if (!m_Db.empty()) args.insert(args.end(), {"--db", m_Db});
        args.insert(args.end(), extra.begin(), extra.end());
        auto server = std::make_unique<ServerProcess>(args);
        if (!server->WaitListening()) {
            ADD_FAILURE() << "the server did not listen\n" << server->Transcript();
            return nullptr;
        }
        return server;
    }

    /// Registers `name` for `game` and returns the player's id.
    int Register(GameClient& game, const std::string& name) {
        EXPECT_TRUE(Accepted(game.AddUser(name))) << name;
        const HttpReply info = game.UserInfo();
        const json player = FirstPlayer(info);
        if (!player.contains("id_users") || !player["id_users"].is_number_integer()) {
            ADD_FAILURE() << "no user information for " << name << ": " << info.body;
            return 0;
        }
        return player["id_users"].get<int>();
    }

    /// Uses a fresh PostgreSQL database for every server of the test; false (the test skips)
    /// when the run has no cluster.
    bool UsePostgres() {
        if (!PostgresDatabase::Wanted()) return false;
        m_Postgres = std::make_unique<PostgresDatabase>();
        m_Db = m_Postgres->ConnectionString();
        return true;
    }

    const std::filesystem::path m_DataDir;
    std::string m_Db;  ///< "" keeps the SQLite file in the data folder
    std::unique_ptr<PostgresDatabase> m_Postgres;

private:
    static std::filesystem::path MakeDataDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("starfloe-server-") + info->test_suite_name() + "-" +
                           info->name() + "-" + std::to_string(::getpid());
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dir);  // left over from a run that was killed
        std::filesystem::create_directories(dir);
        return dir;
    }
};

/// The same test on the SQLite file and on PostgreSQL.
class ServerOnEachStore : public ServerFixture, public ::testing::WithParamInterface<StoreKind> {
protected:
    void SetUp() override {
        if (GetParam() == StoreKind::Postgres && !UsePostgres()) {
            GTEST_SKIP() << PostgresDatabase::kSkipReason;
        }
    }
};

std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info) {
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

void PrintTo(StoreKind kind, std::ostream* out) {
    *out << (kind == StoreKind::Sqlite ? "SQLite" : "PostgreSQL");
}

// --- The game's calls --------------------------------------------------------------------------

class ServerGameCalls : public ServerOnEachStore {};

TEST_P(ServerGameCalls, RegistrationUserInformationAndTheBestScore) {
    auto server = Start();
    ASSERT_TRUE(server);
    GameClient pingu(server->BaseUrl(), Token(1));

    // A new device: not registered, and no user record to read.
    EXPECT_TRUE(Refused(pingu.CheckDevice()));
    const HttpReply unknown = pingu.UserInfo();
    EXPECT_EQ(unknown.status, 200);
    EXPECT_EQ(unknown.Json(), (json{{"success", false}, {"data", json::array()}}));

    // The name comes back as trimmed; the device check turns to yes.
    const int id = Register(pingu, "  Pingu\t");
    ASSERT_GT(id, 0);
    EXPECT_TRUE(Accepted(pingu.CheckDevice()));
    EXPECT_EQ(
        pingu.UserInfo().Json(),
        (json{{"success", true},
              {"data", json::array({json{
                           {"score", 0}, {"id_users", id}, {"name", "Pingu"}, {"email", ""}}})}}));
    // One player per device.
    EXPECT_TRUE(Refused(pingu.AddUser("Pingu Again")));

    // The stored score is the best one posted: a lower post is accepted and changes nothing.
    EXPECT_TRUE(Accepted(pingu.PostScore(id, "845")));
    EXPECT_TRUE(Accepted(pingu.PostScore(id, "300")));
    EXPECT_EQ(FirstPlayer(pingu.UserInfo())["score"], 845);
    EXPECT_EQ(pingu.Leaderboard().Json(), (json{{"success", true},
                                                {"data", json::array({json{{"id_leader", id},
                                                                           {"score", 845},
                                                                           {"id_users", id},
                                                                           {"name", "Pingu"},
                                                                           {"icon", ""}}})}}));

    // Another device can neither post for Pingu nor take the name in any case.
    GameClient other(server->BaseUrl(), Token(2));
    EXPECT_TRUE(Refused(other.PostScore(id, "999999")));
    EXPECT_TRUE(Refused(other.AddUser("pINGU")));
    const int otherId = Register(other, "Tux");
    EXPECT_TRUE(Refused(other.PostScore(id, "999999")));
    EXPECT_TRUE(Refused(pingu.PostScore(otherId, "999999")));
    EXPECT_TRUE(Refused(pingu.PostScore(otherId + 1000, "5")));  // no such player
    EXPECT_EQ(FirstPlayer(pingu.UserInfo())["score"], 845);
}

TEST_P(ServerGameCalls, NamesAreTrimmedCheckedAndUniqueWithoutCase) {
    auto server = Start();
    ASSERT_TRUE(server);
    struct Case {
        std::string name;
        bool accepted;
        std::string stored;  ///< the name as the user information returns it
    };
    const Case cases[] = {
        {"\u00a0\u3000Đạt Nguyễn\u2003 ", true, "Đạt Nguyễn"},  // Unicode blanks trimmed
        {"ĐẠT NGUYỄN", false, ""},                              // Vietnamese folds
        {"Σίσυφος", true, "Σίσυφος"},
        {"ΣΊΣΥΦΟΣ", false, ""},  // Greek folds, final sigma too
        {"Чебурашка", true, "Чебурашка"},
        {"чебурашка", false, ""},
        {"<b>Ice & \"Snow\"</b>", true, "<b>Ice & \"Snow\"</b>"},  // plain text, kept as it is
        {std::string(24, 'x'), true, std::string(24, 'x')},
        {std::string(25, 'y'), false, ""},
        {"ĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐ", true, "ĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐĐ"},  // 24 characters
        {"", false, ""},
        {" \t\u3000 ", false, ""},
        {"Pin\x01gu", false, ""},
        {"Pin\x7fgu", false, ""},
        {"Pin\u0085gu", false, ""},  // C1 control
    };
    int device = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameClient game(server->BaseUrl(), Token(++device));
        const HttpReply added = game.AddUser(c.name);
        if (!c.accepted) {
            EXPECT_TRUE(Refused(added)) << added.body;
            EXPECT_TRUE(Refused(game.CheckDevice()));  // nothing registered
            continue;
        }
        EXPECT_TRUE(Accepted(added)) << added.body;
        EXPECT_EQ(FirstPlayer(game.UserInfo())["name"], c.stored);
    }
}

TEST_P(ServerGameCalls, RefusesBadTokensAndScores) {
    auto server = Start({"--max-score", "5000"});
    ASSERT_TRUE(server);
    // Tokens are 10 to 128 bytes.
    const std::pair<std::string, bool> tokens[] = {{std::string(9, 't'), false},
                                                   {std::string(10, 't'), true},
                                                   {std::string(128, 'u'), true},
                                                   {std::string(129, 'v'), false},
                                                   {"com.starfl\x01oe.dev", false}};
    for (const auto& [token, fine] : tokens) {
        SCOPED_TRACE(token);
        GameClient game(server->BaseUrl(), token);
        EXPECT_EQ(Accepted(game.AddUser("Player" + std::to_string(token.size()))), fine);
        EXPECT_EQ(Accepted(game.CheckDevice()), fine);
    }

    GameClient game(server->BaseUrl(), Token(1));
    const int id = Register(game, "Pingu");
    ASSERT_TRUE(Accepted(game.PostScore(id, "100")));
    for (const std::string score : {"-1", "5001", "12.5", "1e3", "", " 7", "7 ", "+7", "0x10",
                                    "99999999999999999999", "seven"}) {
        SCOPED_TRACE(score);
        EXPECT_TRUE(Refused(game.PostScore(id, score)));
    }
    const std::string ownId = std::to_string(id);
    for (const std::string& badId : {std::string(), std::string("Pingu"), ownId + ".0", " " + ownId,
                                     "-" + ownId, "0x" + ownId, "4294967296" + ownId}) {
        SCOPED_TRACE(badId);
        EXPECT_TRUE(Refused(game.PostScore(badId, "4000")));
    }
    EXPECT_TRUE(Accepted(game.PostScore(id, "5000")));
    EXPECT_EQ(FirstPlayer(game.UserInfo())["score"], 5000);
}

TEST_P(ServerGameCalls, LeaderboardIsTheBestPlayersInOrder) {
    auto server = Start({"--leaderboard-size", "3"});
    ASSERT_TRUE(server);
    GameClient reader(server->BaseUrl(), Token(0));
    EXPECT_EQ(reader.Leaderboard().Json(), (json{{"success", true}, {"data", json::array()}}));

    // Equal scores keep the order in which the players registered.
    const std::pair<std::string, int> players[] = {
        {"Low", 50}, {"First900", 900}, {"AlsoLow", 50}, {"Mid", 300}, {"Second900", 900}};
    int device = 0;
    for (const auto& [name, score] : players) {
        GameClient game(server->BaseUrl(), Token(++device));
        const int id = Register(game, name);
        ASSERT_TRUE(Accepted(game.PostScore(id, std::to_string(score))));
    }
    std::vector<std::pair<std::string, int>> shown;
    for (const json& entry : Data(reader.Leaderboard())) {
        EXPECT_EQ(entry.value("id_leader", -1), entry.value("id_users", -2));
        shown.emplace_back(entry.value("name", ""), entry.value("score", -1));
    }
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{
                         {"First900", 900}, {"Second900", 900}, {"Mid", 300}}));
}

INSTANTIATE_TEST_SUITE_P(, ServerGameCalls,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreName);

// --- Bad requests --------------------------------------------------------------------------------

class ServerBadRequests : public ServerFixture {};

TEST_F(ServerBadRequests, AreErrorsThatTheGameCannotTakeForAnAnswer) {
    auto server = Start({"--rate", "0"});
    ASSERT_TRUE(server);
    const std::string form = "Content-Type: application/x-www-form-urlencoded";
    const std::string token = "device_token=" + Token(1);
    struct Case {
        const char* what;
        std::string method;
        std::string path;
        std::vector<std::string> headers;
        std::string body;
        long status;
    };
    const Case cases[] = {
        {"no content type", "POST", "/api/checkdevice", {}, token, 400},
        {"json",
         "POST",
         "/api/checkdevice",
         {"Content-Type: application/json"},
         R"({"device_token": "com.starfloe.game100001"})",
         400},
        {"plain text", "POST", "/api/checkdevice", {"Content-Type: text/plain"}, token, 400},
        {"empty form", "POST", "/api/checkdevice", {form}, "", 400},
        {"no device token", "POST", "/api/getinforuser", {form}, "name=Pingu", 400},
        {"no name", "POST", "/api/postadduser", {form}, token, 400},
        {"no token with the score", "POST", "/api/updatescore", {form}, "id_users=1&score=5", 400},
        {"bad percent-encoding", "POST", "/api/checkdevice", {form}, token + "%zz", 400},
        {"cut percent-encoding", "POST", "/api/checkdevice", {form}, token + "%4", 400},
        {"invalid UTF-8, encoded",
         "POST",
         "/api/postadduser",
         {form},
         token + "&name=Pin%C3%28gu",
         400},
        {"invalid UTF-8, raw",
         "POST",
         "/api/postadduser",
         {form},
         token + "&name=Pin\xff\xfegu",
         400},
        {"binary",
         "POST",
         "/api/checkdevice",
         {form},
         std::string("\0\x01\xff\xfe\x80=\0&", 8),
         400},
        {"over 8 KiB",
         "POST",
         "/api/postadduser",
         {form},
         token + "&name=" + std::string(9 * 1024, 'a'),
         413},
        {"unknown path", "POST", "/api/nothing", {form}, token, 404},
        {"POST of the web page", "POST", "/", {}, "", 405},
        {"GET of a post", "GET", "/api/checkdevice", {}, "", 405},
        {"POST of the board", "POST", "/api/getleaderboard", {form}, token, 405},
        {"PUT of a score", "PUT", "/api/updatescore", {form}, "id_users=1&score=5&" + token, 405},
    };
    HttpClient http(server->BaseUrl());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(IsError(http.Send(c.method, c.path, c.body, c.headers), c.status));
    }

    // A body of exactly 8 KiB is read: its name is only too long.
    std::string full = token + "&name=";
    full += std::string(8192 - full.size(), 'n');
    EXPECT_TRUE(Refused(http.Send("POST", "/api/postadduser", full, {form})));
    // A charset after the form's type is still a form.
    EXPECT_TRUE(
        Refused(http.Send("POST", "/api/checkdevice", token,
                          {"Content-Type: application/x-www-form-urlencoded; charset=utf-8"})));

    // Nothing above registered the device, and the server goes on serving.
    GameClient game(server->BaseUrl(), Token(1));
    EXPECT_TRUE(Refused(game.CheckDevice()));
    EXPECT_GT(Register(game, "Pingu"), 0);
    EXPECT_TRUE(Accepted(game.CheckDevice()));
}

// --- Rate limit ----------------------------------------------------------------------------------

class ServerRateLimit : public ServerFixture {};

TEST_F(ServerRateLimit, HoldsBackTheGreedyClientOnly) {
    auto server = Start({"--rate", "1", "--burst", "3"});
    ASSERT_TRUE(server);
    GameClient greedy(server->BaseUrl(), Token(1));
    // Far more requests than the burst and the refill of the time they take, even on a slow run.
    HttpReply reply;
    for (int i = 0; i < 200 && reply.status != 429; ++i) {
        reply = greedy.CheckDevice();
        ASSERT_TRUE(reply.status == 200 || reply.status == 429) << reply.status << reply.error;
    }
    EXPECT_TRUE(IsError(reply, 429));
    EXPECT_EQ(reply.Header("Retry-After"), "1");

    // Another device from the same address, and the board's reader, are other clients.
    GameClient polite(server->BaseUrl(), Token(2));
    EXPECT_TRUE(Refused(polite.CheckDevice()));
    EXPECT_EQ(polite.Leaderboard().status, 200);
}

// --- Many servers on one PostgreSQL database ---------------------------------------------------

class ServerSharedPostgres : public ServerFixture {};

TEST_F(ServerSharedPostgres, EveryServerSeesWhatAnotherAcknowledged) {
    if (!UsePostgres()) GTEST_SKIP() << PostgresDatabase::kSkipReason;
    auto east = Start();
    auto west = Start();
    ASSERT_TRUE(east && west);
    GameClient pinguEast(east->BaseUrl(), Token(1));
    GameClient pinguWest(west->BaseUrl(), Token(1));

    const int id = Register(pinguEast, "Pingu");
    EXPECT_TRUE(Accepted(pinguWest.CheckDevice()));
    EXPECT_TRUE(Refused(pinguWest.AddUser("Pingu Two")));  // the device has its player
    GameClient tuxWest(west->BaseUrl(), Token(2));
    EXPECT_TRUE(Refused(tuxWest.AddUser("PINGU")));  // the name is taken

    ASSERT_TRUE(Accepted(pinguEast.PostScore(id, "845")));
    EXPECT_EQ(FirstPlayer(pinguWest.UserInfo())["score"], 845);
    const json board = Data(pinguWest.Leaderboard());
    ASSERT_EQ(board.size(), 1u) << board.dump();
    EXPECT_EQ(board[0].value("score", -1), 845);
    ASSERT_TRUE(Accepted(pinguWest.PostScore(id, "900")));
    ASSERT_TRUE(Accepted(pinguEast.PostScore(id, "870")));
    EXPECT_EQ(FirstPlayer(pinguEast.UserInfo())["score"], 900);

    // Two devices asking for one name at once, each through its own server: one gets it. And
    // one device registering through both at once gets one player.
    for (int round = 0; round < 10; ++round) {
        std::atomic<int> sameName{0};
        std::atomic<int> sameDevice{0};
        const std::string name = "Racer" + std::to_string(round);
        std::thread other([&] {
            GameClient game(west->BaseUrl(), Token(100 + round));
            if (Accepted(game.AddUser(name))) ++sameName;
            GameClient device(west->BaseUrl(), Token(200 + round));
            if (Accepted(device.AddUser(name + "w"))) ++sameDevice;
        });
        GameClient game(east->BaseUrl(), Token(300 + round));
        if (Accepted(game.AddUser(name))) ++sameName;
        GameClient device(east->BaseUrl(), Token(200 + round));
        if (Accepted(device.AddUser(name + "e"))) ++sameDevice;
        other.join();
        EXPECT_EQ(sameName.load(), 1) << name;
        EXPECT_EQ(sameDevice.load(), 1) << name;
    }
}

// --- The database goes away ----------------------------------------------------------------------

class ServerStoreOutage : public ServerFixture {};

TEST_F(ServerStoreOutage, IsAnErrorNeverANoAndPassesWhenTheDatabaseReturns) {
    if (!UsePostgres()) GTEST_SKIP() << PostgresDatabase::kSkipReason;
    auto server = Start({"--rate", "0"});
    ASSERT_TRUE(server);
    GameClient game(server->BaseUrl(), Token(1));
    const int id = Register(game, "Pingu");
    ASSERT_TRUE(Accepted(game.PostScore(id, "845")));

    // The database takes no new sessions and ends the server's.
    const PostgresDatabase admin;
    const std::string name = "\"" + m_Postgres->Name() + "\"";
    admin.Execute("ALTER DATABASE " + name + " ALLOW_CONNECTIONS false");
    admin.Execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                  m_Postgres->Name() + "'");
    // A registered device is never told it is not: its check answers yes or fails.
    HttpReply reply;
    ASSERT_TRUE(WaitUntil([&] {
        reply = game.CheckDevice();
        EXPECT_TRUE(Accepted(reply) || reply.status == 503) << reply.status << " " << reply.body;
        return reply.status != 200;
    }));
    EXPECT_TRUE(IsError(reply, 503));
    EXPECT_TRUE(IsError(game.UserInfo(), 503));
    EXPECT_TRUE(IsError(game.PostScore(id, "900"), 503));
    EXPECT_TRUE(IsError(game.Leaderboard(), 503));
    const HttpReply health = HttpClient(server->BaseUrl()).Get("/health");
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(health.Json(), (json{{"status", "store unavailable"}}));

    admin.Execute("ALTER DATABASE " + name + " ALLOW_CONNECTIONS true");
    EXPECT_TRUE(
        WaitUntil([&] { return HttpClient(server->BaseUrl()).Get("/health").status == 200; }));
    EXPECT_TRUE(Accepted(game.CheckDevice()));
    EXPECT_EQ(FirstPlayer(game.UserInfo())["score"], 845);
    EXPECT_FALSE(server->StderrLines().empty());  // the failures are told
}

// --- Crash safety --------------------------------------------------------------------------------

class ServerCrashSafety : public ServerOnEachStore {};

TEST_P(ServerCrashSafety, EveryAcknowledgedScoreSurvivesAKill) {
    const std::vector<std::string> flags = {"--rate", "0"};
    auto server = Start(flags);
    ASSERT_TRUE(server);
    constexpr int kPlayers = 4;
    constexpr int kPostsEach = 5000;  // bounds the load when the kill never comes
    constexpr int kAcksBeforeKill = 400;
    std::vector<int> ids;
    for (int i = 0; i < kPlayers; ++i) {
        GameClient game(server->BaseUrl(), Token(i));
        ids.push_back(Register(game, "Runner" + std::to_string(i)));
        ASSERT_GT(ids.back(), 0);
    }

    struct Progress {
        std::atomic<int> sent{0};
        std::atomic<int> acknowledged{0};
    };
    std::array<Progress, kPlayers> progress;
    std::atomic<int> acks{0};
    std::atomic<int> refused{0};
    // Once the kill is under way, replies no longer count: the freed port may already belong
    // to another test's server.
    std::atomic<bool> killing{false};
    std::vector<std::thread> posters;
    const std::string url = server->BaseUrl();
    for (int i = 0; i < kPlayers; ++i) {
        posters.emplace_back([&, i] {
            GameClient game(url, Token(i));
            for (int score = 1; score <= kPostsEach; ++score) {
                progress[i].sent = score;
                const HttpReply reply = game.PostScore(ids[i], std::to_string(score));
                if (reply.status == 0 || killing) return;  // the server is gone
                if (!Accepted(reply)) {
                    ++refused;
                    return;
                }
                progress[i].acknowledged = score;
                ++acks;
            }
        });
    }
    EXPECT_TRUE(WaitUntil([&] { return acks >= kAcksBeforeKill || refused > 0; }));
    killing = true;
    server->Kill();
    EXPECT_EQ(server->WaitExit(), 128 + SIGKILL);
    for (std::thread& poster : posters) poster.join();
    EXPECT_EQ(refused.load(), 0) << server->Transcript();

    auto restarted = Start(flags);
    ASSERT_TRUE(restarted);
    GameClient reader(restarted->BaseUrl(), Token(99));
    const json board = Data(reader.Leaderboard());
    for (int i = 0; i < kPlayers; ++i) {
        SCOPED_TRACE("Runner" + std::to_string(i));
        GameClient game(restarted->BaseUrl(), Token(i));
        const int score = FirstPlayer(game.UserInfo()).value("score", -1);
        EXPECT_GE(score, progress[i].acknowledged.load());
        EXPECT_LE(score, progress[i].sent.load());
        bool onBoard = false;
        for (const json& entry : board) {
            if (entry.value("id_users", 0) == ids[i]) onBoard = entry.value("score", -1) == score;
        }
        EXPECT_TRUE(onBoard) << board.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(, ServerCrashSafety,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreName);

// --- The program's life --------------------------------------------------------------------------

/// A bare TCP connection, for a request that arrives in pieces.
class RawConnection {
public:
    explicit RawConnection(int port) : m_Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_Connected = m_Fd >= 0 && ::connect(m_Fd, reinterpret_cast<const sockaddr*>(&address),
                                             sizeof address) == 0;
    }
    ~RawConnection() {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return m_Connected; }

    int LocalPort() const {
        sockaddr_in address{};
        socklen_t size = sizeof address;
        if (::getsockname(m_Fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
        return ntohs(address.sin_port);
    }

    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(m_Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    /// One whole reply, its body by Content-Length; status 0 when the connection ends first.
    HttpReply ReadReply(std::chrono::milliseconds deadline = kDeadline) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        HttpReply reply;
        size_t headerEnd;
        while ((headerEnd = m_Buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!ReadMore(until)) return reply;
        }
        std::istringstream head(m_Buffer.substr(0, headerEnd));
        std::string line;
        std::getline(head, line);
        std::istringstream status(line);
        std::string version;
        status >> version >> reply.status;
        size_t length = 0;
        while (std::getline(head, line)) {
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            if (!value.empty() && value.back() == '\r') value.pop_back();
            if (name == "content-length") length = std::stoul(value);
            reply.headers.emplace_back(name, value);
        }
        while (m_Buffer.size() < headerEnd + 4 + length) {
            if (!ReadMore(until)) return HttpReply{};
        }
        reply.body = m_Buffer.substr(headerEnd + 4, length);
        m_Buffer.erase(0, headerEnd + 4 + length);
        return reply;
    }

    /// Whether the server closes the connection before the deadline.
    bool WaitClosed(std::chrono::milliseconds deadline = kDeadline) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (ReadMore(until)) {
        }
        return m_Closed;
    }

private:
    /// Reads what comes; false at the end of the connection or at the deadline.
    bool ReadMore(std::chrono::steady_clock::time_point until) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd poll{m_Fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&poll, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(m_Fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            m_Closed = true;
            return false;
        }
        m_Buffer.append(buffer, static_cast<size_t>(n));
        return true;
    }

    int m_Fd;
    bool m_Connected = false;
    bool m_Closed = false;
    std::string m_Buffer;
};

std::string FormRequest(const std::string& path, const std::string& body) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

/// Whether the server has taken every byte we sent on the connection from `clientPort`: its
/// socket's receive queue, as the kernel shows it, is empty.
bool ServerHasRead(int serverPort, int clientPort) {
    std::ifstream table("/proc/net/tcp");
    char wanted[2][16];
    std::snprintf(wanted[0], sizeof wanted[0], "0100007F:%04X", serverPort);
    std::snprintf(wanted[1], sizeof wanted[1], "0100007F:%04X", clientPort);
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        if (local == wanted[0] && remote == wanted[1]) {
            return queues.substr(queues.find(':') + 1) == "00000000";
        }
    }
    return false;
}

class ServerLifecycle : public ServerFixture {};

TEST_F(ServerLifecycle, TerminateAnswersTheRequestInFlightThenExits) {
    auto server = Start();
    ASSERT_TRUE(server);
    const int port = server->Port();
    const std::string body = "device_token=" + Token(1);

    // Two kept-alive connections; then half of a request on one of them.
    RawConnection busy(port);
    RawConnection idle(port);
    ASSERT_TRUE(busy.Connected() && idle.Connected());
    for (RawConnection* connection : {&busy, &idle}) {
        ASSERT_TRUE(connection->Send(FormRequest("/api/checkdevice", body)));
        EXPECT_EQ(connection->ReadReply().status, 200);
    }
    const std::string request = FormRequest("/api/checkdevice", body);
    const size_t cut = request.size() - body.size() + 5;  // the header and a little of the form
    ASSERT_TRUE(busy.Send(request.substr(0, cut)));
    ASSERT_TRUE(WaitUntil([&] { return ServerHasRead(port, busy.LocalPort()); }));

    // Once the server has taken the signal (it takes no new connection, or it has let the idle
    // one go), the rest of the request arrives, and gets its answer.
    server->Terminate();
    EXPECT_TRUE(
        WaitUntil([&] { return !RawConnection(port).Connected() || idle.WaitClosed(5ms); }));
    ASSERT_TRUE(busy.Send(request.substr(cut)));
    const HttpReply reply = busy.ReadReply();
    EXPECT_TRUE(Refused(reply)) << reply.status << " " << reply.body;
    EXPECT_TRUE(idle.WaitClosed());
    EXPECT_EQ(server->WaitExit(), 0) << server->Transcript();
}

TEST_F(ServerLifecycle, AnIdleConnectionIsClosedAfterTheIdleTimeout) {
    auto server = Start({"--idle-timeout", "1"});
    ASSERT_TRUE(server);
    RawConnection idle(server->Port());
    ASSERT_TRUE(idle.Connected());
    ASSERT_TRUE(idle.Send(FormRequest("/api/checkdevice", "device_token=" + Token(1))));
    EXPECT_EQ(idle.ReadReply().status, 200);
    EXPECT_TRUE(idle.WaitClosed());
    EXPECT_EQ(HttpClient(server->BaseUrl()).Get("/health").status, 200);
}

TEST_F(ServerLifecycle, AccessLogHasALinePerRequestAndNoToken) {
    auto server = Start({"--rate", "0"});
    ASSERT_TRUE(server);
    GameClient game(server->BaseUrl(), Token(7));
    HttpClient http(server->BaseUrl());
    const HttpReply health = http.Get("/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.Json(), (json{{"status", "ok"}}));
    EXPECT_TRUE(Refused(game.CheckDevice()));
    const int id = Register(game, "Pingu");  // two requests
    EXPECT_TRUE(Accepted(game.PostScore(id, "845")));
    EXPECT_EQ(game.Leaderboard().status, 200);
    EXPECT_EQ(http.Get("/nowhere").status, 404);
    EXPECT_EQ(http.Send("POST", "/api/checkdevice", "device_token=" + game.token).status, 400);
    http.Get("/api/getleaderboard?device_token=" + game.token);  // a token where none belongs
    server->Terminate();
    ASSERT_EQ(server->WaitExit(), 0) << server->Transcript();

    const std::vector<std::string> lines = AccessLines(server->StdoutLines());
    const std::vector<std::string> expected = {
        "\"GET /health\" 200",           "\"POST /api/checkdevice\" 200",
        "\"POST /api/postadduser\" 200", "\"POST /api/getinforuser\" 200",
        "\"POST /api/updatescore\" 200", "\"GET /api/getleaderboard\" 200",
        "\"GET /nowhere\" 404",          "\"POST /api/checkdevice\" 400",
    };
    // A line is written once its reply has gone, so two clients' lines may come in either order.
    ASSERT_EQ(lines.size(), expected.size() + 1) << server->Transcript();
    std::vector<bool> used(lines.size(), false);
    for (const std::string& request : expected) {
        bool found = false;
        for (size_t i = 0; i < lines.size() && !found; ++i) {
            found = !used[i] && lines[i].find(request) != std::string::npos;
            used[i] = used[i] || found;
        }
        EXPECT_TRUE(found) << request << "\n" << server->Transcript();
    }
    for (const std::string& line : lines) EXPECT_EQ(line.rfind("127.0.0.1 ", 0), 0u) << line;
    for (const auto& stream : {server->StdoutLines(), server->StderrLines()}) {
        for (const std::string& line : stream) {
            EXPECT_EQ(line.find(game.token), std::string::npos) << line;
        }
    }
}

TEST_F(ServerLifecycle, ASecondServerOnTheSameFileRefusesToStart) {
    auto first = Start();
    ASSERT_TRUE(first);
    ServerProcess second({"--listen", "127.0.0.1:0", "--data-dir", m_DataDir.string()});
    EXPECT_EQ(second.WaitExit(), 2);
    EXPECT_FALSE(second.StderrLines().empty());
    EXPECT_EQ(second.Port(), 0);
    EXPECT_EQ(HttpClient(first->BaseUrl()).Get("/health").status, 200);
}

TEST_F(ServerLifecycle, HelpAndBadStarts) {
    ServerProcess help({"--help"});
    EXPECT_EQ(help.WaitExit(), 0);
    const std::vector<std::string> text = help.StdoutLines();
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](const std::string& line) {
        return line.find("--listen") != std::string::npos;
    })) << help.Transcript();

    const std::filesystem::path notAFolder = m_DataDir / "file";
    std::ofstream(notAFolder) << "not a folder";
    const std::vector<std::vector<std::string>> bad = {
        {"--no-such-flag"},
        {"--listen", "nowhere"},
        {"--listen", "127.0.0.1:99999"},
        {"--threads", "many"},
        {"--max-score", "-5"},
        {"--rate"},
        {"--db", (notAFolder / "starfloe.db").string()},
        {"--db", "postgresql://127.0.0.1:1/nothing?connect_timeout=5"},
    };
    for (const std::vector<std::string>& args : bad) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args.back() : ""));
        std::vector<std::string> all = {"--listen", "127.0.0.1:0", "--data-dir",
                                        m_DataDir.string()};
        all.insert(all.end(), args.begin(), args.end());
        ServerProcess server(all);
        EXPECT_EQ(server.WaitExit(), 2) << server.Transcript();
        EXPECT_EQ(server.Port(), 0);
        EXPECT_FALSE(server.StderrLines().empty());
    }
}

}  // namespace
}  // namespace servertest
