// Hostile stored text, scripts and flags at the level of the game: it starts, it finishes, and
// nothing it counts wraps around.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/clamped_sum.h"
#include "app/launch_options.h"
#include "app/script_player.h"
#include "app/user_profile.h"
#include "platform/log/log.h"
#include "shop/item_type.h"
#include "tests/app/game_fixture.h"

namespace {

// Wraps a 1 in `levels` arrays: Nested(2) is "[[1]]". The text is valid JSON, so what it strains
// is the depth a reader can follow.
std::string Nested(size_t levels) {
    return std::string(levels, '[') + "1" + std::string(levels, ']');
}

// The real start-up scene on the real SQLite store, with a stored profile that no start-up may
// choke on: once it starts, the player can play again.
class HostileProfileTest : public GameFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(HostileProfileTest, GameStartsOnAFreshProfileAndKeepsTheTextAside) {
    const std::string& text = GetParam();
    // The text must be in the store before the scene loads, as the profile is read during
    // start-up.
    store->SetString("skull", text);
    platform::LogCapture log;
    world.LoadSceneNow(kStartupScene);
    RunUntil(2.5);

    EXPECT_EQ(world.ActiveSceneIndex(), kMenuScene);
    UserProfile* profile = UserProfile::Instance();
    ASSERT_NE(profile, nullptr);
    // The fresh profile's gold; one of the stored texts carries 5, so 1000 also shows that nothing
    // was taken over from it.
    EXPECT_EQ(profile->datas.user_Gold, 1000);
    // The key ends in the clock's ticks. The fixture's clock stands still, so reading it after the
    // run gives the same number as when the text was set aside.
    const std::string backupKey = "skull_unreadable_" + std::to_string(clock.NowTicks());
    EXPECT_EQ(Stored(backupKey), text);
    // rfind with position 0 matches at the very start or not at all, which makes this a prefix
    // check.
    EXPECT_EQ(Stored().rfind(R"({"saved":true,)", 0), 0u);  // the new profile is what is stored

    const std::vector<std::string> errors = log.Lines(platform::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(backupKey), std::string::npos) << errors[0];
    // Stored texts run to 100,000 characters, so the message cannot quote them in full.
    EXPECT_LE(errors[0].size(), 400u);
}

// Two texts hold numbers beyond the range of a double, two nest arrays 50,000 and 2,000 deep, and
// the last breaks off inside a string without its closing quote.
INSTANTIATE_TEST_SUITE_P(StoredTexts, HostileProfileTest,
                         ::testing::Values(R"({"user_Name":"Pingu","user_Gold":1e400})",
                                           R"({"user_Gold":5,"timer":{"day":-1e999}})",
                                           "{\"user_Gold\":" + Nested(50'000) + "}",
                                           "{\"itemsInBag\":[" + Nested(2'000) + "]}",
                                           "{\"user_Name\":\"" + std::string(100'000, 'x')));

// What the script player hands SDL: every event at most 31 bytes of whole characters, all of the
// text in order, and an end however bad the bytes are.
TEST(HostileScriptPlayer, TextIsSplitIntoWholeCharactersAndBadBytesAreDropped) {
    struct Case {
        const char* name;
        std::string text;
        std::string typed;
    };
    // Twenty characters of three bytes make 60 bytes. Ten of them, 30 bytes, are the most that fit
    // into one event of 31.
    const std::string euros = [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "\xE2\x82\xAC";
        return s;
    }();
    // In the last case the four-byte character starts at byte 30, so a plain cut after 31 bytes
    // would split it; the first event has to end after the 30 letters.
    const std::vector<Case> cases{
        {"32 continuation bytes", std::string(32, '\x80'), ""},
        {"a letter among continuation bytes", std::string(40, '\xBF') + "a", "a"},
        {"three-byte characters over two events", euros, euros},
        {"a long name", std::string(100, 'n'), std::string(100, 'n')},
        {"a four-byte character at the cut", std::string(30, 'a') + "\xF0\x9F\x90\xA7",
         std::string(30, 'a') + "\xF0\x9F\x90\xA7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::InputScript script;
        platform::ScriptEvent event;
        event.kind = platform::ScriptEvent::Kind::Text;
        event.text = c.text;
        script.events.push_back(event);
        ScriptPlayer player(std::move(script));
        std::string typed;
        int events = 0;
        platform::LogCapture log;
        player.Feed(0, [&](const SDL_Event& e) {
            ASSERT_EQ(e.type, SDL_TEXTINPUT);
            const std::string chunk = e.text.text;
            EXPECT_FALSE(chunk.empty());
            EXPECT_LE(chunk.size(), 31u);
            // A chunk that ends or begins inside a character would come back changed.
            EXPECT_EQ(platform::WholeUtf8(chunk), chunk);
            typed += chunk;
            // The loop runs inside Feed, so throwing is the way out of it from here. The longest
            // text, 100 letters, needs just four events of 31 bytes.
            if (++events > 100) throw std::runtime_error("the text never ends");
        });
        EXPECT_EQ(typed, c.typed);
        // The sizes differ exactly when bytes were dropped, so the warning must appear for those
        // cases and stay away for the others.
        EXPECT_EQ(log.Contains("not UTF-8"), c.typed.size() != c.text.size());
    }
}

TEST(HostileLaunchOptions, TimeFlagsOutsideSaneRangesAreRefused) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
    };
    // Cases sit on both sides of each limit: a step of 0.0001 passes and 0.00009 does not, and
    // 86400 s, one day, passes where 86400.5 does not.
    const std::vector<Case> cases{
        {{"--fixed-dt", "1e-300"}, false},       {{"--fixed-dt", "0.00009"}, false},
        {{"--fixed-dt", "0.0001"}, true},        {{"--fixed-dt", "1"}, true},
        {{"--quit-after", "1e308"}, false},      {{"--quit-after", "86400.5"}, false},
        {{"--quit-after", "86400"}, true},       {{"--screenshot", "1e308:a.png"}, false},
        {{"--screenshot", "86400:a.png"}, true}, {{"--dump-ui", "90000:a.json"}, false},
        {{"--dump-ui", "0:a.json"}, true},
    };
    for (const Case& c : cases) {
        // The first entry takes the place of the program's name, as in main's argv.
        std::vector<const char*> argv{"starfloe", "--headless"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(std::string(c.args[0]) + " " + c.args[1]);
        const ParseResult result = ParseLaunchOptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(result.Ok(), c.ok);
        if (!c.ok) {
            // One bad flag gives one error, and it opens with the flag's name so that the user can
            // tell which one to correct.
            ASSERT_EQ(result.errors.size(), 1u);
            EXPECT_TRUE(result.errors[0].starts_with(c.args[0])) << result.errors[0];
        }
    }
}

// A QA clock must start on a real day that the tick count can hold for a day of play.
TEST(HostileLaunchOptions, ClockStartOutsideTheCalendarIsRefused) {
    // Impossible dates are refused and not rolled over: February 30 must not turn into March 2.
    // The last text has a year too large for 32 bits.
    for (const char* text : {"30000-01-01 00:00:00", "2026-13-10 25:00:00", "2026-12-22 25:00:00",
                             "2026-02-30 12:00:00", "9999999999-01-01 00:00:00"}) {
        EXPECT_EQ(ParseClockStart(text), std::nullopt) << text;
    }
    // The last second of the year 9999 is still accepted.
    EXPECT_EQ(ParseClockStart("9999-12-31 23:59:59"),
              (platform::TimeOfDay{9999, 12, 31, 23, 59, 59, 0}));
}

TEST(HostileWallet, SumsHoldAtTheEndsOfTheRange) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t value;
        int64_t change;
        int32_t sum;
    };
    // Covers sums that pass an end by a little (kMax - 2 + 10 stops at kMax), changes far wider
    // than 32 bits, and sums that fit and must come out exact, such as 5 - 10 = -5.
    const std::vector<Case> cases{
        {1000, 4, 1004},
        {kMax - 2, 10, kMax},
        {kMax, 1, kMax},
        {5, -10, -5},
        {kMin + 1, -5, kMin},
        {0, std::numeric_limits<int64_t>::max(), kMax},
        {0, std::numeric_limits<int64_t>::min(), kMin},
        {kMax, -int64_t{kMax}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " + " + std::to_string(c.change));
        EXPECT_EQ(ClampedSum(c.value, c.change), c.sum);
    }
}

// Balances and counts stored at the top of their range stay there through every operation that
// adds to them, and are written so; a debt never wraps into a fortune.
class HostileWalletProfileTest : public GameFixture {
protected:
    // Stores the text first, then loads the scene and runs a single frame, after which the profile
    // exists. The returned reference belongs to the fixture's world, so it is good for the length
    // of the test.
    UserProfile& Start(const std::string& stored) {
        store->SetString("skull", stored);
        world.LoadSceneNow(kStartupScene);
        world.RunFrame(1.0 / 60);
        return *UserProfile::Instance();
    }
};

TEST_F(HostileWalletProfileTest, SumsAtTheTopOfTheRangeHoldThere) {
    UserProfile& profile = Start(
        R"({"versionCode":9223372036854775807,"user_Gold":2147483645,"user_Diamond":2147483600,)"
        R"("gamePlayed":2147483647,"surfBought":2147483647})");
    // Gold starts 2 below the top, so this reward of 10 already reaches it and the 1000 bought
    // later must change nothing. Diamonds start 47 below: 40 fit, and of the next 100 just 7.
    profile.GetReward(ItemType::Gold, 10);
    profile.GetReward(ItemType::Diamond, 40);
    profile.UpdateDiamond(100);
    profile.ProcessBuy(ItemType::Money, ItemType::Gold, 0, 1000, "gold_pack");
    profile.UpdateGamePlayed();
    profile.AddItem("surf_gold_3", false);
    profile.UpdateVersionCode();
    const ProfileData& d = profile.datas;
    EXPECT_EQ(d.user_Gold, 2147483647);
    EXPECT_EQ(d.user_Diamond, 2147483647);
    EXPECT_EQ(d.gamePlayed, 2147483647);
    EXPECT_EQ(d.surfBought, 2147483647);
    EXPECT_EQ(d.versionCode, 9223372036854775807);
    // The stored text is checked too: a detour through a double would round this number up to
    // 9223372036854775808.
    EXPECT_NE(Stored().find(R"("versionCode":9223372036854775807,)"), std::string::npos);
    EXPECT_NE(Stored().find(R"("user_Gold":2147483647,"user_Diamond":2147483647,)"),
              std::string::npos);
}

TEST_F(HostileWalletProfileTest, ADebtAtTheBottomOfTheRangeHoldsThere) {
    // Gold starts 8 above the bottom and diamonds 1 above it, so prices of 100 and 5 would both
    // pass the end. The further 10 diamonds are then taken from a balance already at the bottom.
    UserProfile& profile = Start(R"({"user_Gold":-2147483640,"user_Diamond":-2147483647})");
    profile.ProcessBuy(ItemType::Gold, ItemType::Items, 100, 0, "surf_gold_1");
    profile.ProcessBuy(ItemType::Diamond, ItemType::Items, 5, 0, "surf_diamond_1");
    profile.UpdateDiamond(-10);
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so its negation would
    // have a wider type.
    EXPECT_EQ(profile.datas.user_Gold, -2147483647 - 1);
    EXPECT_EQ(profile.datas.user_Diamond, -2147483647 - 1);
}

}  // namespace
