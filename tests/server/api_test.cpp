// The game's calls as the server answers them: routing, the field rules and the reply records,
// in process over a real SQLite file.

#include "server/api.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/sqlite_store.h"
#include "tests/server/http_client.h"
#include "tests/server/scratch_dir.h"

namespace server {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The one body type the game's posts carry. Post() always sends it, and the tables of raw requests
// use it wherever something other than the type is to be refused.
constexpr const char* kForm = "application/x-www-form-urlencoded";

// Gives each device number its own token of one length: numbers from 0 to 899999 keep six digits,
// so Token(1) ends in 100001 and Token(1007) in 101007.
std::string Token(int device) {
    return "com.starfloe.game" + std::to_string(100000 + device);
}

// Each test gets a fresh directory, database, clock and Api, so ids, names and rate counts never
// carry over from one test to the next. Requests go straight into Api::Handle(), without a socket.
class ServerApi : public testing::Test {
protected:
    // The limits are a parameter so that a derived fixture can choose its own. The lambda reads
    // m_Now at each call, so a test that adds to m_Now moves the Api's time, and time stands still
    // otherwise.
    explicit ServerApi(ApiLimits limits = NoRate())
        : m_Store((m_Dir.Path() / "starfloe.db").string()),
          m_Api(m_Store, limits, [this] { return m_Now; }) {}

    // A rate of zero switches the limiter off. The function is static because it supplies a
    // constructor argument, before there is a fixture object to call it on.
    static ApiLimits NoRate() {
        ApiLimits limits;
        limits.requestsPerSecond = 0;
        return limits;
    }

    // The fields go through the HTTP client's own encoder, so spaces, control characters and UTF-8
    // reach the Api percent-encoded. The address matters to the rate tests, where it is part of
    // what tells clients apart.
    ApiReply Post(const std::string& path, const Fields& fields,
                  const std::string& address = "127.0.0.1") {
        return m_Api.Handle(
            {"POST", path, kForm, servertest::HttpClient::EncodeForm(fields), address});
    }
    ApiReply Get(const std::string& path, const std::string& address = "127.0.0.1") {
        return m_Api.Handle({"GET", path, "", "", address});
    }
    ApiReply CheckDevice(const std::string& token) {
        return Post("/api/checkdevice", {{"device_token", token}});
    }
    ApiReply AddUser(const std::string& token, const std::string& name) {
        return Post("/api/postadduser", {{"device_token", token}, {"name", name}});
    }
    ApiReply UserInfo(const std::string& token) {
        return Post("/api/getinforuser", {{"device_token", token}});
    }
    // The id and the score are text, so that a test can post values no integer could hold, such as
    // "12.5" or twenty digits.
    ApiReply PostScore(const std::string& id, const std::string& score, const std::string& token) {
        return Post("/api/updatescore",
                    {{"id_users", id}, {"score", score}, {"device_token", token}});
    }

    /// Registers a player and returns the id the user information gives.
    int Register(const std::string& token, const std::string& name) {
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_EQ(AddUser(token, name).body, R"({"success":true})") << name;
        const json info = json::parse(UserInfo(token).body);
        // Empty data gives 0, which no test takes for a player: the ids the server hands out are
        // expected to be above 0.
        return info["data"].empty() ? 0 : info["data"][0]["id_users"].get<int>();
    }
    // Reads the score back through the API rather than from the database. The token must be
    // registered, or there is no first record to read.
    int StoredScore(const std::string& token) {
        return json::parse(UserInfo(token).body)["data"][0]["score"].get<int>();
    }

    // The order of these members matters: they are built from the top and destroyed from the
    // bottom. The directory must exist before the store opens its file there and must outlast it,
    // and both the store and the clock value must be ready before the Api that is given them.
    servertest::ScratchDir m_Dir{"sf-api"};
    SqliteStore m_Store;
    std::chrono::steady_clock::time_point m_Now{};
    Api m_Api;
};

// Tests compare whole bodies with these, so an extra key or a change in spacing fails as well.
const std::string kYes = R"({"success":true})";
const std::string kNo = R"({"success":false})";

/// An error the game cannot take for a yes or a no: a reason and no "success" key.
testing::AssertionResult IsError(const ApiReply& reply, unsigned status) {
    // With exceptions off, a body that is not JSON parses to a discarded value, which is not an
    // object. A malformed reply is then reported as a failed assertion instead of ending the test
    // with an exception.
    const json body = json::parse(reply.body, nullptr, false);
    // The order of the checks matters: `body` is const, so "error" may be looked up only once the
    // body is known to be an object that contains it. A size of one is what rules out a "success"
    // key beside the error.
    if (reply.status != status || !body.is_object() || body.size() != 1 ||
        !body.contains("error") || !body["error"].is_string() || reply.contentType.empty()) {
        return testing::AssertionFailure() << "wanted " << status << " {\"error\": ...}, got "
                                           << reply.status << " " << reply.body;
    }
    return testing::AssertionSuccess();
}

// Follows one device from unknown to registered. An unknown device is an ordinary answer with
// status 200, not an error, and its empty `data` is still an array.
TEST_F(ServerApi, RegistrationThenUserInformation) {
    const std::string pingu = Token(1);
    EXPECT_EQ(CheckDevice(pingu).body, kNo);
    const ApiReply unknown = UserInfo(pingu);
    EXPECT_EQ(unknown.status, 200u);
    EXPECT_EQ(unknown.contentType, "application/json");
    EXPECT_EQ(unknown.body, R"({"success":false,"data":[]})");

    // The name goes out with a space before it and a tab after it; the record below must hold the
    // trimmed "Pingu".
    const ApiReply added = AddUser(pingu, " Pingu\t");
    EXPECT_EQ(added.status, 200u);
    EXPECT_EQ(added.body, kYes);
    EXPECT_EQ(CheckDevice(pingu).body, kYes);
    // The store chooses the id, so it is read from one reply and then put into the exact text
    // expected of the next.
    const json info = json::parse(UserInfo(pingu).body);
    const int id = info["data"][0]["id_users"].get<int>();
    EXPECT_GT(id, 0);
    // The keys in the order of the game's record.
    EXPECT_EQ(UserInfo(pingu).body, R"({"success":true,"data":[{"score":0,"id_users":)" +
                                        std::to_string(id) + R"(,"name":"Pingu","email":""}]})");

    // One player per device, whatever the name.
    EXPECT_EQ(AddUser(pingu, "Tux").body, kNo);
    // A second device is still unknown, so the yes above belongs to the token and not to the
    // server as a whole.
    EXPECT_EQ(CheckDevice(Token(2)).body, kNo);
}

// Names are compared after trimming and case folding, and the folding goes beyond ASCII: in the
// Greek pair both σ and the final ς must match Σ. Length is counted in characters, not bytes, so
// 24 letters taking 72 bytes pass and 25 do not. Names that are blank, even with an ideographic
// space, or that hold a control character are refused.
TEST_F(ServerApi, NamesAreCheckedAndUniqueWithoutCase) {
    struct Case {
        std::string name;
        bool accepted;
    };
    // In order: each refusal below comes after the name it collides with.
    const Case cases[] = {
        {"Pingu", true},
        {"pingu", false},
        {" PINGU ", false},
        {"đạt", true},
        {"ĐẠT", false},
        {"Σίσυφος", true},
        {"ΣΊΣΥΦΟΣ", false},
        {std::string(24, 'x'), true},
        {"ẬẬẬẬẬẬẬẬẬẬẬẬẬẬẬẬẬẬẬẬẬẬẬẬ", true},    // 24 letters of 3 bytes
        {"ỘỘỘỘỘỘỘỘỘỘỘỘỘỘỘỘỘỘỘỘỘỘỘỘỘ", false},  // 25
        {"", false},
        {"\u3000 ", false},
        {"Tux\x01", false},
        {"Tux\u0085Tux", false},
    };
    int device = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case comes from a new device. With a device used twice, the rule of one player per
        // device could cause the refusal and hide what the name rules did.
        const std::string token = Token(++device);
        EXPECT_EQ(AddUser(token, c.name).body, c.accepted ? kYes : kNo);
        // A refused name must leave the device unregistered, so that the player can try again with
        // another.
        EXPECT_EQ(CheckDevice(token).body, c.accepted ? kYes : kNo);
    }
    // Tokens out of bounds are refused before the store sees them.
    EXPECT_EQ(AddUser("short", "Shorty").body, kNo);
    EXPECT_EQ(CheckDevice("short").body, kNo);
    // A token of 129 characters gets the same reply as an unknown device, with status and shape
    // unchanged, so the game needs no special case for it.
    EXPECT_EQ(UserInfo(std::string(129, 't')).body, R"({"success":false,"data":[]})");
}

TEST_F(ServerApi, ScoresAreWholeNumbersInRangeFromTheOwner) {
    const std::string pingu = Token(1);
    const std::string tux = Token(2);
    const int id = Register(pingu, "Pingu");
    const int tuxId = Register(tux, "Tux");
    ASSERT_GT(id, 0);
    const std::string own = std::to_string(id);
    // One row is one post. The id and score are kept as text because many rows are about how they
    // are written: signs, spaces, decimals, exponents and hex are all refused.
    struct Case {
        std::string id;
        std::string score;
        std::string token;
        bool accepted;
        int stored;  ///< Pingu's best afterwards
    };
    // The rows share one database and run in order, so `stored` is the running best. The limit is
    // inclusive: 1000000 passes and 1000001 does not. That accepted maximum has to stay last,
    // because no later post could bring the best back to 845. The longer numbers pass the range of
    // 32-bit and 64-bit integers, where a careless conversion could wrap into an acceptable score.
    const Case cases[] = {
        {own, "845", pingu, true, 845},
        {own, "300", pingu, true, 845},  // a lower post keeps the best
        {own, "0845", pingu, true, 845},
        {own, "12.5", pingu, false, 845},
        {own, "-1", pingu, false, 845},
        {own, "1e3", pingu, false, 845},
        {own, "+900", pingu, false, 845},
        {own, " 900", pingu, false, 845},
        {own, "900 ", pingu, false, 845},
        {own, "0x10", pingu, false, 845},
        {own, "", pingu, false, 845},
        {own, "nine", pingu, false, 845},
        {own, "1000001", pingu, false, 845},  // above the maximum
        {own, "2147483648", pingu, false, 845},
        {own, "99999999999999999999", pingu, false, 845},
        {own, "999999", tux, false, 845},  // not the owner
        {std::to_string(tuxId), "999999", pingu, false, 845},
        {std::to_string(tuxId + 100), "5", pingu, false, 845},  // no such player
        {"+" + own, "900", pingu, false, 845},
        {" " + own, "900", pingu, false, 845},
        {own + ".0", "900", pingu, false, 845},
        {"-" + own, "900", pingu, false, 845},
        {"99999999999", "900", pingu, false, 845},
        {own, "900", "short", false, 845},
        {own, "1000000", pingu, true, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + c.score + " " + c.token);
        const ApiReply reply = PostScore(c.id, c.score, c.token);
        // A refused score is a "no" with status 200; error statuses are kept for requests that
        // cannot be understood or served.
        EXPECT_EQ(reply.status, 200u);
        EXPECT_EQ(reply.body, c.accepted ? kYes : kNo);
        // Read back after every row, so a post that was refused but still written fails at its own
        // row.
        EXPECT_EQ(StoredScore(pingu), c.stored);
    }
    // Two rows mix one player's id with the other's token. Neither may give Tux a score.
    EXPECT_EQ(StoredScore(tux), 0);
}

// A board of three, so that five players are enough to push some off it.
class ServerApiShortBoard : public ServerApi {
protected:
    // Limits() runs before the base class is constructed, which works because it is static and
    // touches no member.
    ServerApiShortBoard() : ServerApi(Limits()) {}
    static ApiLimits Limits() {
        ApiLimits limits = NoRate();
        limits.leaderboardSize = 3;
        return limits;
    }
};

TEST_F(ServerApiShortBoard, LeaderboardIsTheBestInOrderOfScoreThenRegistration) {
    // An empty board is a success with no entries, unlike an unknown player, whose empty data
    // comes with "success":false.
    EXPECT_EQ(Get("/api/getleaderboard").body, R"({"success":true,"data":[]})");
    // Both scores of 900 and both of 50 are ties, so order by score alone would not settle the
    // result. The board must be First900, Second900, Mid, which are indexes 1, 4 and 3 here.
    std::pair<std::string, int> players[] = {
        {"Low", 50}, {"First900", 900}, {"AlsoLow", 50}, {"Mid", 300}, {"Second900", 900}};
    std::vector<int> ids;
    int device = 0;
    for (const auto& [name, score] : players) {
        const std::string token = Token(++device);
        // `ids` grows in step with `players`, so one index finds both the id and the name and
        // score.
        ids.push_back(Register(token, name));
        ASSERT_EQ(PostScore(std::to_string(ids.back()), std::to_string(score), token).body, kYes);
    }
    // Captures by reference and reads the score when called, so the change to players[0] further
    // down shows in the text it builds. The id appears twice because id_leader carries the same
    // number as id_users.
    const auto entry = [&](int index) {
        const std::string id = std::to_string(ids[index]);
        return R"({"id_leader":)" + id + R"(,"score":)" + std::to_string(players[index].second) +
               R"(,"id_users":)" + id + R"(,"name":")" + players[index].first + R"(","icon":""})";
    };
    const ApiReply board = Get("/api/getleaderboard");
    EXPECT_EQ(board.status, 200u);
    EXPECT_EQ(board.body,
              R"({"success":true,"data":[)" + entry(1) + "," + entry(4) + "," + entry(3) + "]}");

    // The next read after a post carries it, however often the board was read before.
    players[0].second = 1000;
    // Low goes from 50 to 1000 and takes first place. The board stays at three entries, so Mid
    // drops off.
    ASSERT_EQ(PostScore(std::to_string(ids[0]), "1000", Token(1)).body, kYes);
    EXPECT_EQ(Get("/api/getleaderboard").body,
              R"({"success":true,"data":[)" + entry(0) + "," + entry(1) + "," + entry(4) + "]}");
}

// The statuses follow what is wrong: 404 for a path the server does not know, 405 for a known path
// with the wrong method, and 400 for a body that is not a form or lacks a field.
TEST_F(ServerApi, BadRequestsAreErrorsNotAnswers) {
    // Written by hand as form text, which works because the token has only letters, digits and
    // dots and needs no escaping.
    const std::string token = "device_token=" + Token(1);
    struct Case {
        const char* what;
        std::string method;
        std::string target;
        std::string contentType;
        std::string body;
        unsigned status;
    };
    // Apart from its one defect a row is kept valid where that matters: the PUT, for example,
    // carries a complete score form, so only its method can be at fault. The binary body is built
    // with its length, 8, because it starts with a NUL and would otherwise end up empty.
    const Case cases[] = {
        {"no content type", "POST", "/api/checkdevice", "", token, 400},
        {"json", "POST", "/api/checkdevice", "application/json",
         R"({"device_token": "com.starfloe.game100001"})", 400},
        {"plain text", "POST", "/api/getinforuser", "text/plain", token, 400},
        {"empty form", "POST", "/api/checkdevice", kForm, "", 400},
        {"no device token", "POST", "/api/getinforuser", kForm, "name=Pingu", 400},
        {"no name", "POST", "/api/postadduser", kForm, token, 400},
        {"no token with the score", "POST", "/api/updatescore", kForm, "id_users=1&score=5", 400},
        {"no score", "POST", "/api/updatescore", kForm, "id_users=1&" + token, 400},
        {"no id", "POST", "/api/updatescore", kForm, "score=5&" + token, 400},
        {"bad escape", "POST", "/api/checkdevice", kForm, token + "%zz", 400},
        {"cut escape", "POST", "/api/checkdevice", kForm, token + "%4", 400},
        {"invalid UTF-8, encoded", "POST", "/api/postadduser", kForm, token + "&name=Pin%C3%28gu",
         400},
        {"invalid UTF-8, raw", "POST", "/api/postadduser", kForm, token + "&name=Pin\xff\xfegu",
         400},
        {"binary", "POST", "/api/checkdevice", kForm, std::string("\0\x01\xff\xfe\x80=\0&", 8),
         400},
        {"unknown path", "POST", "/api/nothing", kForm, token, 404},
        {"POST of the web page", "POST", "/", "", "", 405},
        {"a path's prefix", "POST", "/api/checkdevic", kForm, token, 404},
        {"a path with more", "POST", "/api/checkdevice/x", kForm, token, 404},
        {"GET of a post", "GET", "/api/checkdevice", "", "", 405},
        {"POST of the board", "POST", "/api/getleaderboard", kForm, token, 405},
        {"PUT of a score", "PUT", "/api/updatescore", kForm, "id_users=1&score=5&" + token, 405},
        {"HEAD of the board", "HEAD", "/api/getleaderboard", "", "", 405},
        {"POST of health", "POST", "/health", kForm, "", 405},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Goes to the Api directly, since Post() would set the content type and encode the body
        // properly. All rows share one address, which is harmless only because this fixture has no
        // rate limit.
        EXPECT_TRUE(IsError(m_Api.Handle({c.method, c.target, c.contentType, c.body, "10.0.0.1"}),
                            c.status));
    }
    // A charset after the form's type is still a form, and a query does not change the path.
    EXPECT_EQ(m_Api
                  .Handle({"POST", "/api/checkdevice",
                           "application/x-www-form-urlencoded; "
                           "charset=utf-8",
                           token, "10.0.0.1"})
                  .body,
              kNo);
    EXPECT_EQ(Get("/api/getleaderboard?page=2").status, 200u);
    // Nothing above registered the device.
    EXPECT_EQ(CheckDevice(Token(1)).body, kNo);
}

// Three requests at once and one more each second: small enough to count by hand how many each
// client has left.
class ServerApiRate : public ServerApi {
protected:
    ServerApiRate() : ServerApi(Limits()) {}
    static ApiLimits Limits() {
        ApiLimits limits;
        limits.requestsPerSecond = 1;
        limits.burst = 3;
        return limits;
    }
};

TEST_F(ServerApiRate, HoldsBackTheGreedyClientOnly) {
    const std::string greedy = Token(1);
    // The clock is frozen, so nothing is refilled during the loop. Exactly three pass, however
    // slowly the test runs.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(CheckDevice(greedy).body, kNo) << i;
    EXPECT_TRUE(IsError(CheckDevice(greedy), 429));
    EXPECT_TRUE(IsError(UserInfo(greedy), 429));  // the client, not the path, is counted

    // The same device from another address, another device from the same address, and the
    // board's readers are other clients.
    EXPECT_EQ(Post("/api/checkdevice", {{"device_token", greedy}}, "10.0.0.2").body, kNo);
    EXPECT_EQ(CheckDevice(Token(2)).body, kNo);
    // This read has no token to count by, so it takes one request from the bucket of its address.
    // The junk tokens below depend on that.
    EXPECT_EQ(Get("/api/getleaderboard").status, 200u);
    // The load balancer's health checks are never held back.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Get("/health").status, 200u);

    // Tokens that are not tokens make no clients of their own: they share the address's bucket
    // with the board's reader above, who took one of its three.
    EXPECT_EQ(CheckDevice("junk1").body, kNo);
    // The board's read, junk1 and junk2 make three, so the address's bucket is now empty. The next
    // malformed token and the next board read are both held back.
    EXPECT_EQ(CheckDevice("junk2").body, kNo);
    EXPECT_TRUE(IsError(CheckDevice(std::string(200, 'j')), 429));
    EXPECT_TRUE(IsError(Get("/api/getleaderboard"), 429));

    m_Now += 1s;  // one request's worth
    EXPECT_EQ(CheckDevice(greedy).body, kNo);
    EXPECT_TRUE(IsError(CheckDevice(greedy), 429));
    // An hour would earn 3600 requests, but a bucket holds no more than its burst, so three pass
    // and the fourth does not.
    m_Now += 1h;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(CheckDevice(greedy).body, kNo) << i;
    EXPECT_TRUE(IsError(CheckDevice(greedy), 429));
}

TEST_F(ServerApi, WithoutARateNobodyIsHeldBack) {
    // The clock does not move here, so even a generous limit would run out during the loop if the
    // zero rate were taken as a limit.
    for (int i = 0; i < 500; ++i) ASSERT_EQ(CheckDevice(Token(1)).body, kNo) << i;
}

TEST_F(ServerApi, HealthSaysTheStoreAnswers) {
    const ApiReply health = Get("/health");
    EXPECT_EQ(health.status, 200u);
    EXPECT_EQ(health.body, R"({"status":"ok"})");
}

/// A database that has gone away: every call fails as a lost connection does.
class UnreachableStore final : public Store {
public:
    bool IsRegistered(std::string_view) override { throw Lost(); }
    AddUserResult AddUser(std::string_view, std::string_view, std::string_view) override {
        throw Lost();
    }
    std::optional<Player> FindByToken(std::string_view) override { throw Lost(); }
    ScoreResult PostScore(int32_t, std::string_view, int32_t) override { throw Lost(); }
    std::vector<LeaderEntry> Leaderboard(int) override { throw Lost(); }
    // Throws like the others instead of returning false, so the health test also covers a store
    // that cannot even report its own state.
    bool Healthy() override { throw Lost(); }

private:
    static StoreError Lost() { return StoreError("connection lost"); }
};

// If a lost database were answered with "success":false, the game would read it as "not
// registered" or "score refused". It has to be a 503 with no "success" key.
TEST(ServerApiStoreFailure, IsAnErrorAndNeverANo) {
    UnreachableStore store;
    Api api(store, ApiLimits{});
    const std::string token = Token(1);
    const ApiRequest requests[] = {
        {"POST", "/api/checkdevice", kForm, "device_token=" + token, "127.0.0.1"},
        {"POST", "/api/postadduser", kForm, "device_token=" + token + "&name=Pingu", "127.0.0.1"},
        {"POST", "/api/getinforuser", kForm, "device_token=" + token, "127.0.0.1"},
        {"POST", "/api/updatescore", kForm, "id_users=1&score=5&device_token=" + token,
         "127.0.0.1"},
        {"GET", "/api/getleaderboard", "", "", "127.0.0.1"},
    };
    for (const ApiRequest& request : requests) {
        SCOPED_TRACE(request.target);
        EXPECT_TRUE(IsError(api.Handle(request), 503));
    }
    // Health keeps its own form of body, with a "status" text, so it is compared directly and not
    // through IsError().
    const ApiReply health = api.Handle({"GET", "/health", "", "", "127.0.0.1"});
    EXPECT_EQ(health.status, 503u);
    EXPECT_EQ(health.body, R"({"status":"store unavailable"})");
}

// Eight threads share one Api and one store. Each player registers, reads its id, posts and reads
// the board, so reads and writes of different players overlap.
TEST_F(ServerApi, ThreadedPlayersRegisterAndPostAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kPlayers = 20;
    // The threads only count what goes wrong; the main thread does the asserting once they have
    // finished.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is copied because the loop changes it while the threads run. The rest is captured by
        // reference and outlives them, since they are joined below.
        threads.emplace_back([&, t] {
            for (int p = 0; p < kPlayers; ++p) {
                // One number serves as device, name and score, and is unique across the threads:
                // thread 2, player 5 gives 45. The range is 0 to 159, so the tokens from 1000 up,
                // used for the shared name, never clash with it.
                const int device = t * kPlayers + p;
                const std::string token = Token(device);
                // Every thread also tries one shared name: exactly one of them gets it.
                AddUser(Token(1000 + t), "Shared");
                if (AddUser(token, "P" + std::to_string(device)).body != kYes) ++failures;
                const json info = json::parse(UserInfo(token).body);
                const std::string id = std::to_string(info["data"][0]["id_users"].get<int>());
                if (PostScore(id, std::to_string(device), token).body != kYes) ++failures;
                // The board read after the post carries it: its best is at least this score.
                const json board = json::parse(Get("/api/getleaderboard").body);
                // Other threads may have posted higher scores already, so the best can only be
                // checked as at least this one, not equal to it.
                if (board["data"].empty() || board["data"][0]["score"].get<int>() < device) {
                    ++failures;
                }
            }
        });
    }
    // All threads must end before the counter and the final board are read, and before the vector
    // is destroyed, as destroying a joinable std::thread ends the program.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);

    const json board = json::parse(Get("/api/getleaderboard").body);
    // 160 players and the holder of the shared name are registered, so the board is full and cut
    // off at its limit.
    ASSERT_EQ(board["data"].size(), 100u);  // the default board's length
    // The highest score posted is that of the last device, 8 * 20 - 1 = 159.
    EXPECT_EQ(board["data"][0]["score"], kThreads * kPlayers - 1);
    int shared = 0;
    for (int t = 0; t < kThreads; ++t) {
        // The replies to the shared name were ignored in the threads, as most had to be refusals.
        // The winner is found here instead, by whose token is registered.
        shared += CheckDevice(Token(1000 + t)).body == kYes ? 1 : 0;
    }
    EXPECT_EQ(shared, 1);
}

}  // namespace
}  // namespace server
