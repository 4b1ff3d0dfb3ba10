// The game server client in the running game: the device check of the main menu, the name
// entry, and the player's record in the profile, against our real server on loopback (and a
// fixed responder for replies the real server never gives).
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "online/velo_gs.h"
#include "tests/online/online_fixture.h"

namespace {

using testsupport::FixedReplies;

class VeloServices : public OnlineFixture {};

}  // namespace

TEST_F(VeloServices, AnUnknownDeviceGetsTheNameEntryAndKeepsItsProfile) {
    StartServer();
    StoreProfile("Penguin", 120);
    ToMenu();
    EXPECT_TRUE(NameEntryOpen());
    EXPECT_EQ(Profile().datas.user_Name, "Penguin");
    EXPECT_EQ(Profile().datas.highestPoint, 120);
    EXPECT_TRUE(Profile().servicesProfile.data.empty());
}

struct BestCase {
    const char* label;
    int stored;
    int onServer;
    int best;  // the profile's and, after the start, the server's
};

void PrintTo(const BestCase& c, std::ostream* os) {
    *os << c.label;
}

class VeloServicesBest : public OnlineFixture, public ::testing::WithParamInterface<BestCase> {};

// The server's name always wins; the best distance is the larger one, and a larger stored one
// (set offline) is posted so that it reaches the board.
TEST_P(VeloServicesBest, ARegisteredDeviceTakesTheServersNameAndTheLargerBest) {
    const BestCase& c = GetParam();
    StartServer();
    Register(Token(), "Pingu");
    PostScore(Token(), c.onServer);
    StoreProfile("Penguin", c.stored);
    ToMenu();
    EXPECT_FALSE(NameEntryOpen());
    EXPECT_EQ(Profile().datas.user_Name, "Pingu");
    EXPECT_EQ(Profile().datas.highestPoint, c.best);
    ASSERT_EQ(Profile().servicesProfile.data.size(), 1u);
    EXPECT_EQ(Profile().servicesProfile.data[0].id_users, Player(Token())["id_users"]);
    RunFor(0.1);
    EXPECT_EQ(Player(Token())["score"], c.best);
}

INSTANTIATE_TEST_SUITE_P(Scores, VeloServicesBest,
                         ::testing::Values(BestCase{"ServerHigher", 500, 845, 845},
                                           BestCase{"StoredHigher", 900, 845, 900},
                                           BestCase{"Equal", 845, 845, 845}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(VeloServices, ARefusedNameWarnsAndKeepsTheDialogueOpenUntilANameIsTaken) {
    StartServer();
    Register("com.starfloe.test-another-device", "Pingu");
    ToMenu();
    ASSERT_TRUE(NameEntryOpen());
    DialgoueCreateUsername* entry = NameEntry();  // kept: the lookup misses it once closed
    ASSERT_NE(entry, nullptr);

    Submit("pingu");  // taken, whatever its case
    EXPECT_TRUE(NameEntryOpen());
    EXPECT_TRUE(entry->warningObj->ActiveSelf());
    EXPECT_TRUE(entry->btnSubmit->IsInteractable());
    EXPECT_EQ(Profile().datas.user_Name, "Penguin");  // a refused name is never the player's

    Submit("Chim cánh cụt");
    EXPECT_EQ(Profile().datas.user_Name, "Chim cánh cụt");
    EXPECT_EQ(Player(Token())["name"], "Chim cánh cụt");
    ASSERT_EQ(Profile().servicesProfile.data.size(), 1u);
    EXPECT_EQ(Profile().servicesProfile.data[0].name, "Chim cánh cụt");
    RunFor(0.6);
    EXPECT_FALSE(NameEntryOpen());
    EXPECT_TRUE(entry->warningObj->ActiveSelf());
}

TEST_F(VeloServices, ANameSentWithoutAReplyCanBeSentAgain) {
    StartServer();
    ToMenu();
    ASSERT_TRUE(NameEntryOpen());
    const testsupport::RefusingAddress nowhere;  // as if the server had gone
    UseServer(nowhere.Url());
    platform::LogCapture log;
    Submit("Pingu");
    EXPECT_EQ(Count(log, "Error: True"), 1u);
    ASSERT_TRUE(NameEntryOpen());
    EXPECT_FALSE(NameEntry()->warningObj->ActiveSelf());
    EXPECT_TRUE(NameEntry()->btnSubmit->IsInteractable());
    EXPECT_EQ(Profile().datas.user_Name, "Penguin");

    UseServer(server.Url());
    Submit("Pingu");
    EXPECT_EQ(Profile().datas.user_Name, "Pingu");
}

TEST_F(VeloServices, AServerThatIsDownLogsOneErrorAndChangesNothing) {
    const testsupport::RefusingAddress nowhere;
    UseServer(nowhere.Url());
    StoreProfile("Pingu", 640);
    platform::LogCapture log;
    ToMenu();
    EXPECT_EQ(Count(log, "Error: True"), 1u);
    EXPECT_FALSE(NameEntryOpen());
    EXPECT_EQ(Profile().datas.user_Name, "Pingu");
    EXPECT_EQ(Profile().datas.highestPoint, 640);
    // Without the server's record a new best is kept for the next start, not sent.
    Profile().UpdateHighestPoint(700);
    RunFor(0.1);
    EXPECT_EQ(Count(log, "Error: True"), 1u);
    EXPECT_FALSE(log.Contains("PostScore: no reply"));
    EXPECT_EQ(Profile().datas.highestPoint, 700);
}

TEST_F(VeloServices, AnEmptyPlayerListLeavesTheProfileAsItWas) {
    StartServer();
    ToMenu();
    Profile().servicesProfile.data = {
        JsonInformation{.score = 50, .id_users = 3, .name = "Old", .email = ""}};
    Profile().datas.user_Name = "Pingu";
    Profile().datas.highestPoint = 75;
    Velo_Services::Instance()->GetUserInfo();  // this device has no player: "data" is []
    RunFor(0.1);
    ASSERT_EQ(Profile().servicesProfile.data.size(), 1u);
    EXPECT_EQ(Profile().servicesProfile.data[0].name, "Old");
    EXPECT_EQ(Profile().datas.user_Name, "Pingu");
    EXPECT_EQ(Profile().datas.highestPoint, 75);
}

// Every call as it goes out: path, method, header and the form's fields in order, encoded.
TEST_F(VeloServices, TheCallsCarryTheirFormsAndTheDeviceToken) {
    FixedReplies responder;
    responder.Answer(Velo_Services::checkDevicePath, {200, R"({"success":false})"});
    responder.Answer(Velo_Services::addUserPath, {200, R"({"success":true})"});
    responder.Answer(Velo_Services::userInfoPath,
                     {200, R"({"success":true,"data":[{"score":100,"id_users":7,)"
                           R"("name":"Chim cánh cụt","email":""}]})"});
    responder.Answer(Velo_Services::updateScorePath, {200, R"({"success":true})"});
    UseServer(responder.Url() + "/");  // a trailing slash in the setting is not doubled
    ToMenu();
    ASSERT_TRUE(NameEntryOpen());
    Submit("Chim cánh cụt");
    Profile().UpdateHighestPoint(250);
    RunFor(0.1);

    // The token is the application id and the device id with nothing between.
    ASSERT_EQ(Token(), std::string(kAppId) + device.UniqueId());
    const std::string token = "device_token=" + Token();  // only unreserved characters
    const std::vector<std::vector<std::string>> expected = {
        {"/api/checkdevice", token},
        {"/api/postadduser", token + "&name=Chim%20c%C3%A1nh%20c%E1%BB%A5t"},
        {"/api/getinforuser", token},
        {"/api/updatescore", "id_users=7&score=250&" + token},
    };
    const std::vector<FixedReplies::Request> sent = responder.Requests();
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(expected[i][0]);
        EXPECT_EQ(sent[i].method, "POST");
        EXPECT_EQ(sent[i].path, expected[i][0]);
        EXPECT_EQ(sent[i].contentType, "application/x-www-form-urlencoded");
        EXPECT_EQ(sent[i].body, expected[i][1]);
    }
    EXPECT_EQ(Profile().datas.user_Name, "Chim cánh cụt");
    EXPECT_EQ(Profile().datas.highestPoint, 250);

    Velo_Services::Instance()->GetLeaderboard();
    RunFor(0.1);
    ASSERT_EQ(responder.Requests().size(), expected.size() + 1);
    const FixedReplies::Request fetch = responder.Requests().back();
    EXPECT_EQ(fetch.method, "GET");
    EXPECT_EQ(fetch.path, "/api/getleaderboard");
    EXPECT_EQ(fetch.body, "");
}

// A reply is read whatever its status: a 500 that says yes is a yes.
TEST_F(VeloServices, ASuccessWithStatus500CountsAsSuccess) {
    FixedReplies responder;
    responder.Answer(Velo_Services::checkDevicePath, {500, R"({"success":true})"});
    responder.Answer(
        Velo_Services::userInfoPath,
        {500, R"({"success":true,"data":[{"score":845,"id_users":7,"name":"Pingu"}]})"});
    UseServer(responder.Url());
    ToMenu();
    EXPECT_FALSE(NameEntryOpen());
    EXPECT_EQ(Profile().datas.user_Name, "Pingu");
    EXPECT_EQ(Profile().datas.highestPoint, 845);
}

struct OddReply {
    const char* label;
    int status;
    std::string body;
};

// None of these is a refusal: a failed check must never look like an unknown device.
TEST_F(VeloServices, ADeviceCheckReplyWithoutABooleanSuccessDoesNothing) {
    FixedReplies responder;
    UseServer(responder.Url());
    StoreProfile("Pingu", 300);
    const OddReply replies[] = {
        {"html", 200, "<html><body>Bad gateway</body></html>"},
        {"empty", 200, ""},
        {"array", 200, "[false]"},
        {"store down", 503, R"({"error":"store unavailable"})"},
        {"too many", 429, R"({"error":"too many requests"})"},
        {"text false", 200, R"({"success":"false"})"},
        {"null", 200, R"({"success":null})"},
        {"cut short", 200, R"({"success":fal)"},
        {"nested past any parser's patience", 200, std::string(100000, '[')},
    };
    responder.Answer(Velo_Services::checkDevicePath, {replies[0].status, replies[0].body});
    ToMenu();  // its check gets the first reply
    for (const OddReply& r : replies) {
        SCOPED_TRACE(r.label);
        responder.Answer(Velo_Services::checkDevicePath, {r.status, r.body});
        platform::LogCapture log;
        Velo_Services::Instance()->RequestDevice();
        RunFor(0.1);
        EXPECT_TRUE(log.Contains("Device check: the reply is not a JSON object"));
        EXPECT_FALSE(NameEntryOpen());
    }
    EXPECT_EQ(responder.Count(Velo_Services::userInfoPath), 0u);
    EXPECT_EQ(Profile().datas.user_Name, "Pingu");
    EXPECT_EQ(Profile().datas.highestPoint, 300);
}

// A user-information reply that names no player, or not in the expected shape, changes nothing.
TEST_F(VeloServices, AUserInformationReplyWithoutAPlayerLeavesTheProfile) {
    FixedReplies responder;
    responder.Answer(Velo_Services::checkDevicePath, {200, R"({"success":true})"});
    UseServer(responder.Url());
    StoreProfile("Pingu", 300);
    const OddReply replies[] = {
        {"no data", 200, R"({"success":true})"},
        {"data not a list", 200, R"({"success":true,"data":{"name":"X"}})"},
        {"empty list", 200, R"({"success":true,"data":[]})"},
        {"entry not an object", 200, R"({"success":true,"data":["X"]})"},
        {"no id", 200, R"({"success":true,"data":[{"score":9,"name":"X"}]})"},
        {"score as text", 200,
         R"({"success":true,"data":[{"score":"9","id_users":1,"name":"X"}]})"},
        {"score past 32 bits", 200,
         R"({"success":true,"data":[{"score":5000000000,"id_users":1,"name":"X"}]})"},
        {"not JSON", 502, "Bad gateway"},
    };
    responder.Answer(Velo_Services::userInfoPath, {replies[0].status, replies[0].body});
    ToMenu();
    for (const OddReply& r : replies) {
        SCOPED_TRACE(r.label);
        responder.Answer(Velo_Services::userInfoPath, {r.status, r.body});
        Velo_Services::Instance()->GetUserInfo();
        RunFor(0.1);
        EXPECT_TRUE(Profile().servicesProfile.data.empty());
        EXPECT_EQ(Profile().datas.user_Name, "Pingu");
        EXPECT_EQ(Profile().datas.highestPoint, 300);
    }
    EXPECT_EQ(responder.Count(Velo_Services::userInfoPath), std::size(replies) + 1);
    EXPECT_EQ(responder.Count(Velo_Services::updateScorePath), 0u);
}
