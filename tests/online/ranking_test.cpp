#include "online/ranking.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_settings.h"
#include "app/profile_data.h"
#include "app/sound_manager.h"
#include "app/user_profile.h"
#include "online/rank_data.h"
#include "online/rank_info.h"
#include "platform/log/log.h"
#include "platform/net/http.h"
#include "platform/scene/game_object.h"
#include "platform/settings/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "tests/app/game_fixture.h"
#include "tests/support/game_fonts.h"
#include "tests/support/game_server.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/main_menu.h"
#include "ui/screens.h"
#include "ui/top_bar.h"
#include "ui/uis_manager.h"

using platform::GameObject;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kBoardPath = "/api/getleaderboard";

struct Entry {
    int32_t id;
    std::string name;
    int32_t score;
};

// A leaderboard reply holding `entries` in the order given.
std::string Board(const std::vector<Entry>& entries) {
    Json data = Json::array();
    for (const Entry& e : entries) {
        data.push_back({{"id_leader", e.id},
                        {"score", e.score},
                        {"id_users", e.id},
                        {"name", e.name},
                        {"icon", ""}});
    }
    return Json{{"success", true}, {"data", data}}.dump();
}

// The game from start-up to the leaderboard, played through taps on its buttons, against the
// server at the address given to UseServer.
class RankingTest : public GameFixture {
protected:
    RankingTest() { world.Services().settings = &settings; }
    ~RankingTest() override { world.Services().settings = nullptr; }

    void UseServer(const std::string& url) { settings.Set("server.base_url", url); }
    // A server that is not there: a port just freed on loopback.
    void UseNoServer() { UseServer("http://127.0.0.1:1"); }
    void Start(const std::string& userName = "Penguin") {
        ProfileData stored;
        stored.user_Name = userName;
        stored.itemsInBag = {"surf_default"};
        store->SetString("skull", stored.SaveToString());
        audio->LoadFolder(std::string(STARFLOE_BUILD_ASSETS) + "/audio");
        world.LoadSceneNow(kStartupScene);
        RunUntil(5.0);
        ASSERT_EQ(Current(), Screens::main);
        profile = UserProfile::Instance();
        menu = MainMenu::Instance();
        ASSERT_NE(profile, nullptr);
        ASSERT_NE(menu, nullptr);
    }
    // Taps Rank and waits until the reply has been shown.
    void OpenRank() {
        Tap(*menu->btnRank, 40);
        ASSERT_EQ(Current(), Screens::rank);
        ranking = Ranking::Instance();
        ASSERT_NE(ranking, nullptr);
    }
    // Taps Rank and stops in the frame in which the screen comes: its fetch has just gone out.
    void OpenRankUntilFetchStarts() {
        Tap(*menu->btnRank, 0);
        for (int i = 0; i < 30 && Current() != Screens::rank; ++i) InputFrames(1);
        ASSERT_EQ(Current(), Screens::rank);
        ranking = Ranking::Instance();
        ASSERT_NE(ranking, nullptr);
    }
    void LeaveRank() {
        Tap(*ranking->backBtton, 40);
        ASSERT_EQ(Current(), Screens::main);
    }
    std::string Current() {
        GameObject* t = UIsManager::Instance()->targetScreen.Get();
        return t ? t->Name() : "";
    }
    void Tap(const GameObject& object, int framesAfter = 6) {
        const platform::Vector2 at =
            object.GetComponent<platform::RectTransform>()->ScreenRect().Center();
        PointerFrame(SDL_MOUSEBUTTONDOWN, at.x, at.y);
        PointerFrame(SDL_MOUSEBUTTONUP, at.x, at.y);
        InputFrames(framesAfter);
    }
    void Tap(const platform::Component& c, int framesAfter = 6) { Tap(c.Object(), framesAfter); }

    // What the board shows, top down, one "name | distance" per shown row; the shown rows must
    // come first and carry their place in their object's name.
    std::vector<std::string> Shown() const {
        std::vector<std::string> rows;
        bool hiddenSeen = false;
        for (size_t i = 0; i < ranking->rankList.size(); ++i) {
            const RankInfo* row = ranking->rankList[i];
            if (!row->Object().ActiveSelf()) {
                hiddenSeen = true;
                continue;
            }
            EXPECT_FALSE(hiddenSeen) << "row " << i + 1 << " is shown under a hidden row";
            EXPECT_EQ(row->Object().Name(), "Rank " + std::to_string(i + 1));
            EXPECT_EQ(row->uRank, static_cast<int>(i) + 1);
            rows.push_back(row->txtUserName->Text() + " | " + row->m_Points->Text());
        }
        return rows;
    }
    // The rows shown as the player's own, by place.
    std::vector<int> OwnRows() const {
        std::vector<int> own;
        for (size_t i = 0; i < ranking->rankList.size(); ++i) {
            const RankInfo* row = ranking->rankList[i];
            if (!row->Object().ActiveSelf()) continue;
            const bool marked = row->txtUserName->Text().ends_with(RankInfo::kOwnMark);
            EXPECT_EQ(marked, row->IsOwn()) << "row " << i + 1;
            EXPECT_EQ(row->imgRow->sprite, marked ? row->sprOwnRow : row->sprRow)
                << "row " << i + 1;
            if (marked) own.push_back(static_cast<int>(i) + 1);
        }
        return own;
    }
    bool NoticeShown() const { return ranking->warningInternet->ActiveSelf(); }
    // Whether any label under the board shows `name`, marked or not.
    bool Anywhere(const std::string& name) const {
        for (const auto* label : world.FindComponents<platform::TextLabel>()) {
            if (label->Object().Path().find("/Rank/") != std::string::npos &&
                (label->Text() == name || label->Text() == name + RankInfo::kOwnMark))
                return true;
        }
        return false;
    }
    // The player record the server sends once the device is known.
    void KnowsServerId(int32_t id, const std::string& name) {
        JsonInformation me;
        me.id_users = id;
        me.name = name;
        profile->servicesProfile.success = true;
        profile->servicesProfile.data = {me};
    }

    platform::Settings settings;
    UserProfile* profile = nullptr;
    MainMenu* menu = nullptr;
    Ranking* ranking = nullptr;
};

// The board of the real server, with players registered and scored as the game does it.
class RankingServerTest : public RankingTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start()) << server.Output();
        UseServer(server.Url());
    }
    // Registers `name` from a device of its own, posts `score` for it, and returns its id.
    int32_t AddPlayer(const std::string& name, int score) {
        const std::string token = "rank-test-device-" + std::to_string(++devices);
        const auto added = testsupport::PlainPost(server.Url() + "/api/postadduser",
                                                  {{"device_token", token}, {"name", name}});
        EXPECT_EQ(Json::parse(added.body, nullptr, false).value("success", false), true)
            << name << ": " << added.body;
        const auto info =
            testsupport::PlainPost(server.Url() + "/api/getinforuser", {{"device_token", token}});
        const Json record = Json::parse(info.body, nullptr, false);
        int32_t id = 0;
        if (record.is_object() && record.contains("data") && !record["data"].empty())
            id = record["data"][0].value("id_users", 0);
        EXPECT_NE(id, 0) << name << ": " << info.body;
        const auto posted = testsupport::PlainPost(server.Url() + "/api/updatescore",
                                                   {{"id_users", std::to_string(id)},
                                                    {"score", std::to_string(score)},
                                                    {"device_token", token}});
        EXPECT_EQ(Json::parse(posted.body, nullptr, false).value("success", false), true)
            << name << ": " << posted.body;
        return id;
    }

    testsupport::GameServer server{dir.path / "server"};
    int devices = 0;
};

// However many players the server has, the board shows the best ten of them, highest first,
// and nothing of the others.
class RankingBoardSizeTest : public RankingServerTest, public ::testing::WithParamInterface<int> {};

TEST_P(RankingBoardSizeTest, ShowsTheBestTenHighestFirst) {
    const int players = GetParam();
    std::vector<std::string> expected;
    // Registered in a muddled order; the scores are all different.
    for (int i = 0; i < players; ++i) {
        const int n = (i * 7) % players;
        AddPlayer("Surfer " + std::to_string(n), 100 + n * 10);
    }
    for (int n = players - 1; n >= 0 && static_cast<int>(expected.size()) < 10; --n)
        expected.push_back("Surfer " + std::to_string(n) + " | " + std::to_string(100 + n * 10) +
                           " meters");
    Start();
    OpenRank();
    EXPECT_EQ(Shown(), expected);
    EXPECT_FALSE(NoticeShown());
    for (int n = 0; n < players - 10; ++n) EXPECT_FALSE(Anywhere("Surfer " + std::to_string(n)));
    EXPECT_TRUE(OwnRows().empty());
}

INSTANTIATE_TEST_SUITE_P(Players, RankingBoardSizeTest, ::testing::Values(0, 3, 25),
                         [](const auto& info) { return std::to_string(info.param); });

TEST_F(RankingServerTest, MarksThePlayersOwnRowByIdOnceTheServerKnowsThemElseByName) {
    AddPlayer("Frost", 900);
    const int32_t pingu = AddPlayer("Pingu", 700);
    AddPlayer("Nguyễn Thị Ánh Tuyết", 500);
    Start("Pingu");
    OpenRank();
    EXPECT_EQ(OwnRows(), std::vector<int>{2});
    EXPECT_EQ(ranking->rankList[1]->txtUserName->Text(), "Pingu (YOU)");
    LeaveRank();

    // The id decides once it is known, whatever name the profile holds.
    KnowsServerId(pingu, "Pingu");
    profile->datas.user_Name = "Frost";
    OpenRank();
    EXPECT_EQ(OwnRows(), std::vector<int>{2});
    EXPECT_EQ(ranking->rankList[0]->txtUserName->Text(), "Frost");
}

// Replies the real server does not give, from a loopback socket that answers fixed texts.
class RankingRepliesTest : public RankingTest {
protected:
    RankingRepliesTest() { UseServer(replies.Url()); }
    void Answer(const std::string& body, int status = 200) {
        replies.Answer(kBoardPath, {status, body});
    }
    testsupport::FixedReplies replies;
};

TEST_F(RankingRepliesTest, SortsEntriesThatComeInAnyOrder) {
    std::vector<Entry> entries;
    for (int i = 0; i < 14; ++i)
        entries.push_back({i + 1, "P" + std::to_string(i), (i * 5) % 14 * 3});
    Answer(Board(entries));
    Start();
    OpenRank();
    std::vector<std::string> expected;
    for (int score = 13 * 3; expected.size() < 10; score -= 3) {
        for (const Entry& e : entries) {
            if (e.score == score)
                expected.push_back(e.name + " | " + std::to_string(score) + " meters");
        }
    }
    EXPECT_EQ(Shown(), expected);
}

// Two players may share a name in an older store: the id tells the player's own row apart;
// without it every row of the profile's name is marked.
struct SharedNameCase {
    const char* name;
    int32_t knownId;  // 0: the server's record has not come
    std::vector<int> own;
};

void PrintTo(const SharedNameCase& c, std::ostream* os) {
    *os << c.name;
}

class RankingSharedNameTest : public RankingRepliesTest,
                              public ::testing::WithParamInterface<SharedNameCase> {};

TEST_P(RankingSharedNameTest, MarksTheRightRows) {
    const SharedNameCase& c = GetParam();
    Answer(Board({{7, "Pingu", 300}, {8, "pingu", 250}, {9, "Pingu", 200}, {10, "Pingu ", 100}}));
    Start("Pingu");
    if (c.knownId) KnowsServerId(c.knownId, "Pingu");
    OpenRank();
    EXPECT_EQ(OwnRows(), c.own);
}

INSTANTIATE_TEST_SUITE_P(Cases, RankingSharedNameTest,
                         ::testing::Values(SharedNameCase{"ByName", 0, {1, 3}},
                                           SharedNameCase{"ById", 9, {3}},
                                           SharedNameCase{"IdNotOnTheBoard", 42, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A reply that is not a leaderboard shows no rows, not even those of the last good one, and no
// notice: the server did answer.
struct UnreadableCase {
    const char* name;
    int status;
    const char* body;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

class RankingUnreadableTest : public RankingRepliesTest,
                              public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(RankingUnreadableTest, ShowsNoRows) {
    const UnreadableCase& c = GetParam();
    Answer(Board({{1, "Pingu", 10}, {2, "Frost", 20}}));
    Start();
    OpenRank();
    ASSERT_EQ(Shown().size(), 2u);
    LeaveRank();

    Answer(c.body, c.status);
    platform::LogCapture log;
    OpenRank();
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(NoticeShown());
    EXPECT_TRUE(ranking->datas.data.empty());
    EXPECT_FALSE(log.Lines().empty()) << "no log line says what came back";
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RankingUnreadableTest,
    ::testing::Values(UnreadableCase{"NotJson", 200, "<html>Bad gateway</html>"},
                      UnreadableCase{"Empty", 200, ""},
                      UnreadableCase{"List", 200, R"([{"name": "Pingu", "score": 10}])"},
                      UnreadableCase{"ServerError", 503, R"({"error": "store unavailable"})"},
                      UnreadableCase{"SuccessWithoutData", 500, R"({"success": true})"},
                      UnreadableCase{"DataNotAList", 200, R"({"success": true, "data": "Pingu"})"},
                      UnreadableCase{"Truncated", 200, R"({"success": true, "data": [{"name": )"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RankingRepliesTest, EntriesOfTheWrongShapeAreLeftOut) {
    Answer(R"({"success": true, "data": [{"id_users": 1, "name": "Pingu", "score": 30},
              "Frost", 12, null, {"id_users": 2, "name": "Lumi", "score": 20}]})");
    Start();
    OpenRank();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Pingu | 30 meters", "Lumi | 20 meters"}));
}

TEST_F(RankingTest, WithoutAServerShowsTheNoticeUntilAFetchAtALaterOpeningSucceeds) {
    UseNoServer();
    Start();
    OpenRank();
    EXPECT_TRUE(NoticeShown());
    EXPECT_TRUE(Shown().empty());
    LeaveRank();

    testsupport::FixedReplies replies;
    replies.Answer(kBoardPath, {200, Board({{1, "Pingu", 10}})});
    UseServer(replies.Url());
    OpenRankUntilFetchStarts();
    EXPECT_TRUE(NoticeShown()) << "the notice changes only when a fetch ends";
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(ranking->waitingSign->ActiveSelf());
    InputFrames(1);
    EXPECT_FALSE(NoticeShown());
    EXPECT_FALSE(ranking->waitingSign->ActiveSelf());
    EXPECT_EQ(Shown(), std::vector<std::string>{"Pingu | 10 meters"});
    EXPECT_EQ(replies.Count(kBoardPath), 1u);
}

// The slide-out ends before the reply comes: the fetch goes with the screen.
TEST_F(RankingRepliesTest, ClosedBeforeTheReplyTheFetchIsAbandoned) {
    Answer(Board({{1, "Pingu", 10}}));
    Start();
    OpenRankUntilFetchStarts();
    ranking->Object().SetActive(false);
    InputFrames(5);
    EXPECT_EQ(platform::Http::Of(world).PendingCount(), 0u);
    EXPECT_TRUE(ranking->datas.data.empty());
    for (const RankInfo* row : ranking->rankList) EXPECT_FALSE(row->Object().ActiveSelf());
    EXPECT_FALSE(ranking->waitingSign->ActiveSelf());
}

// Opened again while it slides out, the screen stays and shows a fresh board.
TEST_F(RankingRepliesTest, ReopenedWhileSlidingOutFetchesAgainAndStays) {
    Answer(Board({{1, "Pingu", 10}}));
    Start();
    OpenRank();
    // Late in the slide-out, once the panel has passed the menu's Rank button.
    Tap(*ranking->backBtton, 20);
    ASSERT_EQ(Current(), Screens::main);
    ASSERT_TRUE(ranking->Object().ActiveSelf()) << "the slide-out is already over";
    Answer(Board({{1, "Pingu", 10}, {2, "Frost", 5}}));
    OpenRank();
    InputFrames(60);
    EXPECT_TRUE(ranking->Object().ActiveSelf());
    EXPECT_EQ(ranking->rectTran->anchoredPosition, (platform::Vector2{0, 0}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Pingu | 10 meters", "Frost | 5 meters"}));
    EXPECT_EQ(replies.Count(kBoardPath), 2u);
}

enum class Leave { BackButton, BackKey };

void PrintTo(Leave way, std::ostream* os) {
    *os << (way == Leave::BackButton ? "BackButton" : "BackKey");
}

class RankingLeaveTest : public RankingRepliesTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(RankingLeaveTest, ReturnsToTheMainMenuAndFetchesAgainAtEveryOpening) {
    input->SetOutputSize(1920, 1080);  // wide: the hidden panel must rest out of sight
    Answer(Board({{1, "Pingu", 10}}));
    Start();
    OpenRank();
    EXPECT_EQ(ranking->rectTran->anchoredPosition, (platform::Vector2{0, 0}));
    const int sounds = SoundManager::Instance()->source->OneShotCount();
    if (GetParam() == Leave::BackButton) {
        Tap(*ranking->backBtton, 0);
    } else {
        BackKeyFrames();
    }
    EXPECT_EQ(SoundManager::Instance()->source->OneShotCount(), sounds + 1);
    InputFrames(40);
    EXPECT_EQ(Current(), Screens::main);
    EXPECT_FALSE(ranking->Object().ActiveSelf());
    const platform::Canvas* canvas = ranking->rectTran->GetCanvas();
    EXPECT_GE(ranking->rectTran->anchoredPosition.x,
              (canvas->Size().x + ranking->rectTran->Size().x) / 2);
    EXPECT_FALSE(DialogueManager::Instance()->CheckEnableDialogue(DialogueString::quitDlg));
    for (const platform::Button* b : {menu->btnGo, menu->btnShop, menu->btnQuest, menu->btnRank,
                                      menu->btnBag, TopBar::Instance()->btnSettings}) {
        EXPECT_TRUE(b->IsInteractable()) << b->Object().Name();
    }

    Answer(Board({{1, "Pingu", 10}, {2, "Frost", 5}}));
    OpenRank();
    EXPECT_TRUE(ranking->backBtton->IsInteractable());
    EXPECT_EQ(Shown().size(), 2u);
    const auto requests = replies.Requests();
    ASSERT_EQ(replies.Count(kBoardPath), 2u);
    for (const auto& r : requests) {
        if (r.path != kBoardPath) continue;
        EXPECT_EQ(r.method, "GET");
        EXPECT_TRUE(r.body.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, RankingLeaveTest,
                         ::testing::Values(Leave::BackButton, Leave::BackKey),
                         [](const auto& info) {
                             return info.param == Leave::BackButton ? "BackButton" : "BackKey";
                         });

// Labels measured in the game's own faces at the sizes a small and a large screen draw them.
class RankingFontTest : public RankingRepliesTest {
protected:
    testsupport::GameFonts fonts{world};
};

TEST_F(RankingFontTest, TheTitleAndTheNoticeFitInBothLanguages) {
    UseNoServer();
    Start();
    for (Language::Country country : {Language::Country::England, Language::Country::Vietnam}) {
        UIsManager::Instance()->SetLanguage(country);
        OpenRank();
        ASSERT_TRUE(NoticeShown());
        int measured = 0;
        for (const auto* label : world.FindComponents<platform::TextLabel>()) {
            if (label->Object().Path().find("/Rank/") == std::string::npos || label->wrap ||
                label->Text().empty())
                continue;
            fonts.ExpectFits(*label);
            ++measured;
        }
        EXPECT_EQ(measured, 2);  // the title and the notice's heading
        LeaveRank();
    }
}

// Names are plain text that stays inside the row: a name too long is cut and ends in "…".
struct NameCase {
    const char* name;
    std::string sent;
    std::string shown;  // empty: cut, so it starts with `kept`
    std::string kept = "";
    bool wire = true;  // false: given to the row directly, as no JSON reply can carry it
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class RankingNameTest : public RankingFontTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(RankingNameTest, FitsTheRowAsPlainText) {
    const NameCase& c = GetParam();
    Answer(Board({{1, c.wire ? c.sent : "Frost", 1000000}, {2, "Me", 5}}));
    Start(c.wire ? c.sent : "Frost");
    OpenRank();
    RankInfo& row = *ranking->rankList[0];
    if (!c.wire) {
        profile->datas.user_Name = c.sent;
        row.UpdateInfo(1, c.sent, 1000000);
    }
    const std::string& text = row.txtUserName->Text();
    const std::string mark = RankInfo::kOwnMark;
    ASSERT_TRUE(text.ends_with(mark)) << text;
    const std::string name = text.substr(0, text.size() - mark.size());
    if (!c.shown.empty()) {
        EXPECT_EQ(name, c.shown);
    } else {
        const std::string ellipsis = "\u2026";
        ASSERT_TRUE(name.ends_with(ellipsis)) << name;
        const std::string kept = name.substr(0, name.size() - ellipsis.size());
        EXPECT_TRUE(kept.starts_with(c.kept)) << name;
        ASSERT_TRUE(c.sent.starts_with(kept)) << name;
        // An accent stays with its letter: what is cut off starts with a letter of its own.
        const auto next = static_cast<unsigned char>(c.sent[kept.size()]);
        EXPECT_NE(next, 0xCC) << name;
        EXPECT_NE(next, 0xCD) << name;
    }
    fonts.ExpectFits(*row.txtUserName);
    fonts.ExpectFits(*row.m_Points);
}

std::string Repeat(const std::string& letter, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += letter;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Names, RankingNameTest,
    ::testing::Values(NameCase{"OneLetter", "A", "A"},
                      NameCase{"Vietnamese", "Nguyễn Thị Ánh Tuyết", "Nguyễn Thị Ánh Tuyết"},
                      NameCase{"Markup", "<b>%s{0}</b>", "<b>%s{0}</b>"},
                      NameCase{"ControlCharacters", "Pin\ngu\t\x7f", "Pin gu  "},
                      NameCase{"WidestLetters", std::string(24, 'W'), "", "WWWW"},
                      NameCase{"LongVietnamese", "Đặng Thị Hoàng Yến Xuyến", "", "Đặng"},
                      // Every letter carries a combining accent, so any cut could split one.
                      NameCase{"CombiningAccents", Repeat("A\xCC\x81", 24), "", "A\xCC\x81"},
                      NameCase{"BrokenUtf8", "Pingu\xC3(", "Pingu\xEF\xBF\xBD(", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(RankListDatas, ImportReplacesTheWholeRecord) {
    testsupport::QuietLog quiet;
    RankListDatas board;
    ASSERT_TRUE(board.Import(Board({{1, "Pingu", 10}, {2, "Frost", 20}})));
    ASSERT_EQ(board.data.size(), 2u);
    EXPECT_EQ(board.data[1].name, "Frost");
    EXPECT_EQ(board.data[1].id_users, 2);
    EXPECT_TRUE(board.success);
    // Nothing of the last board is left when the next reply cannot give one.
    EXPECT_TRUE(board.Import(R"({"data": 5})"));
    EXPECT_TRUE(board.data.empty());
    EXPECT_FALSE(board.success);
    ASSERT_TRUE(board.Import(Board({{1, "Pingu", 10}})));
    EXPECT_FALSE(board.Import("not json"));
    EXPECT_TRUE(board.data.empty());
}
