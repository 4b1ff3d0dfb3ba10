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
    const char* body;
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
