#include "rewards/chest_timer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/scene/game_object.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "rewards/chest_countdown.h"
#include "rewards/treasure.h"
#include "rewards/treasure_warning_dialog.h"
#include "tests/rewards/chest_world.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"

namespace {

constexpr int64_t kSecond = platform::WallClock::TicksPerSecond;
constexpr float kTwoHoursMs = 2 * 3600 * 1000.0f;

TEST(ChestCountdownTest, LabelsRoundTheSecondsBeforeSplittingThem) {
    struct Case {
        float seconds;
        const char* hoursMinutes;
        const char* minutesSeconds;
    };
    for (const Case& c : {Case{299.6f, "0h 05m", "5m 00s"}, Case{60.4f, "0h 01m", "1m 00s"},
                          Case{59.5f, "0h 01m", "1m 00s"}, Case{0.2f, "0h 00m", "0m 00s"},
                          Case{7200, "2h 00m", "120m 00s"}, Case{7199.4f, "1h 59m", "119m 59s"},
                          Case{-0.6f, "0h 00m", "0m 00s"}, Case{-7200, "0h 00m", "0m 00s"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ChestCountdown::HoursMinutes(c.seconds), c.hoursMinutes);
        EXPECT_EQ(ChestCountdown::MinutesSeconds(c.seconds), c.minutesSeconds);
    }
}

TEST(ChestCountdownTest, TheOpenNowPriceFallsWithTheTimeLeftAndStaysInItsRange) {
    struct Case {
        float secondsLeft, waitMs;
        int price;
    };
    for (const Case& c : {
             Case{7200, kTwoHoursMs, 20},  // the whole wait
             Case{9000, kTwoHoursMs, 20},  // more than a wait left: never above its price
             Case{3600, kTwoHoursMs, 10},  // half
             Case{360, kTwoHoursMs, 1},    // a twentieth
             Case{359, kTwoHoursMs, 0},    // less than a twentieth
             Case{0, kTwoHoursMs, 0},      // ready
             Case{-30, kTwoHoursMs, 0},    // over: never negative
             Case{100, 0, 0},              // no wait at all: no division by zero
             Case{100, -5000, 0},
         }) {
        SCOPED_TRACE(std::to_string(c.secondsLeft) + " s of " + std::to_string(c.waitMs) + " ms");
        EXPECT_EQ(ChestCountdown::OpenNowPrice(c.secondsLeft, c.waitMs, 20), c.price);
    }
    EXPECT_EQ(ChestCountdown::OpenNowPrice(3600, kTwoHoursMs, -4), 0);
}

TEST(ChestCountdownTest, AnOpeningStoredAfterNowHasLongRunOut) {
    const uint64_t now = 639'000'000'000'000'000;
    EXPECT_FLOAT_EQ(ChestCountdown::SecondsLeft(now, now, kTwoHoursMs), 7200);
    EXPECT_FLOAT_EQ(ChestCountdown::SecondsLeft(now, now - 1800 * kSecond, kTwoHoursMs), 5400);
    EXPECT_LT(ChestCountdown::SecondsLeft(now, now + kSecond, kTwoHoursMs), 0);
    EXPECT_EQ(ChestCountdown::ParseTicks("639000000000000000"), now);
    for (const char* bad : {"", "-5", "12a", " 1", "18446744073709551616"}) {
        EXPECT_FALSE(ChestCountdown::ParseTicks(bad)) << bad;
    }
}

TEST(ChestCountdownTest, TheTimeOfDayCountdownIsNeverNegative) {
    struct Case {
        int64_t stored, now, left;
    };
    const int64_t h = 3600;
    for (const Case& c : {
             Case{1 * 86400 + 15 * h + 30 * 60, 16 * h, 23 * h + 30 * 60},
             Case{1 * 86400 + 15 * h + 30 * 60, 15 * h, 30 * 60},
             Case{15 * h + 30 * 60, 16 * h, 23 * h + 30 * 60},  // a day of 0
             Case{25 * h, 0, h},                                // past midnight
             Case{12 * h, 12 * h, 0},
         }) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ChestCountdown::SecondsUntilTimeOfDay(c.stored, c.now), c.left);
    }
    EXPECT_EQ(ChestCountdown::HoursColonMinutes(23 * h + 30 * 60), "23h : 30m");
    EXPECT_EQ(ChestCountdown::HoursColonMinutes(30 * 60), "0h : 30m");
}

class ChestTimerThreadedTest : public ChestWorld {
protected:
    ChestTimer& Chest() { return *ChestTimer::Instance(); }
    std::string Label() { return Chest().m_ChestTimer->Text(); }
    bool Open(const char* dialogue) {
        return DialogueManager::Instance()->CheckEnableDialogue(dialogue);
    }
    // Opens the ready chest and takes the treasure to the bag, leaving the chest counting down.
    void OpenAndCollect() {
        ASSERT_TRUE(Chest().chestButton->Click());
        Run(3);
        ASSERT_TRUE(Treasure::Instance());
        ASSERT_TRUE(Treasure::Instance()->backBtton->Click());
        Run(1.5);
        ASSERT_FALSE(Open(DialogueString::treasureDlg));
    }
    uint64_t StoredOpening() {
        return ChestCountdown::ParseTicks(store->GetString(ChestTimer::kLastChestOpen)).value_or(0);
    }
};

TEST_F(ChestTimerThreadedTest, TheWaitRunsInWallClockTimeAcrossARestart) {
    Start();
    EXPECT_TRUE(Chest().flag) << "a first start is ready";
    EXPECT_EQ(Label(), "");
    const int64_t opened = clock.NowTicks();
    OpenAndCollect();
    EXPECT_EQ(StoredOpening(), static_cast<uint64_t>(opened));
    EXPECT_FALSE(Chest().flag);
    EXPECT_EQ(Label(), "2h 00m") << "the whole wait at once";

    // Half an hour later the minute's tick shows it.
    clock.AdvanceSeconds(1800);
    Run(60, 0.1);
    EXPECT_EQ(Label(), "1h 30m");

    // The game is closed for an hour; the wait went on meanwhile.
    Kill();
    clock.AdvanceSeconds(3600);
    Start();
    EXPECT_FALSE(Chest().IsChestReady());
    EXPECT_NEAR(Chest().secondsWait, 1800, 1);
    EXPECT_EQ(Label(), "0h 30m");

    // With the wait over the chest is ready in the next frame, before any tick.
    clock.AdvanceSeconds(1800.5);
    Run(2.0 / 60);
    EXPECT_TRUE(Chest().flag);
    EXPECT_EQ(Label(), "");
}

TEST_F(ChestTimerThreadedTest, AClockSetBackMakesTheChestReady) {
    store->SetString(ChestTimer::kLastChestOpen, std::to_string(clock.NowTicks() + 3600 * kSecond));
    Start();
    EXPECT_TRUE(Chest().flag);
}

// Opening at once is paid at the price of the moment of the tap, and a paid chest stays ready
// through a restart whatever the length of its wait.
TEST_F(ChestTimerThreadedTest, OpenNowPaysThePriceOfTheTapAndIsKeptThroughARestart) {
    for (const float waitHours : {1.0f, 3.0f}) {
        SCOPED_TRACE(std::to_string(waitHours) + " h");
        const float waitMs = waitHours * 3600 * 1000;
        store->DeleteKey(ChestTimer::kLastChestOpen);
        Start(waitMs);
        OpenAndCollect();
        ASSERT_FALSE(Chest().IsChestReady());

        ASSERT_TRUE(Chest().chestButton->Click());
        Run(0.6);
        ASSERT_TRUE(Open(DialogueString::warningTreasureDlg));
        auto* dialog = world->FindComponent<DialogWarningTreasure>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->m_TxtDiamond->Text(), "20");
        // Half the wait goes by with no minute tick: the price at the tap is half.
        clock.AdvanceSeconds(waitHours * 1800);
        const int diamonds = Live().user_Diamond;
        ASSERT_TRUE(dialog->btnOpenNow->Click());
        EXPECT_EQ(Live().user_Diamond, diamonds - 10);
        EXPECT_EQ(Stored().user_Diamond, diamonds - 10) << "paid and saved at the tap";
        Run(1.0 / 60);
        EXPECT_TRUE(Chest().flag) << "ready on the next frame";

        Kill();
        Start(waitMs);
        EXPECT_TRUE(Chest().IsChestReady());
        EXPECT_TRUE(Chest().flag);
    }
}

TEST_F(ChestTimerThreadedTest, OpenNowWithoutEnoughDiamondsPaysNothing) {
    Start();
    OpenAndCollect();
    Live().user_Diamond = 3;
    ASSERT_TRUE(Chest().chestButton->Click());
    Run(0.6);
    auto* dialog = world->FindComponent<DialogWarningTreasure>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->btnOpenNow->Click());
    Run(0.6);
    EXPECT_EQ(Live().user_Diamond, 3);
    EXPECT_FALSE(Chest().IsChestReady());
    EXPECT_TRUE(Open(DialogueString::warningBuyDlg));
    EXPECT_FALSE(Open(DialogueString::warningTreasureDlg));
}

// The wobble restarts every second and the glow every time the chest becomes ready: neither
// may pile up tweens, nor tilt the chest further than its swing.
TEST_F(ChestTimerThreadedTest, TheReadyAnimationsNeverStack) {
    Start();
    ASSERT_TRUE(Chest().flag);
    Run(1.5);
    const size_t tweens = world->Tweens().Count();
    platform::Transform& chest = Chest().m_TreasureImage->Object().GetTransform();
    for (int i = 0; i < 40; ++i) {
        Run(0.25);
        EXPECT_GE(chest.localEulerAngles.z, -5.01f);
        EXPECT_LE(chest.localEulerAngles.z, 2.51f);
    }
    EXPECT_LE(world->Tweens().Count(), tweens);
    // Ready again and again (a paid opening each time) leaves one glow spin.
    for (int i = 0; i < 3; ++i) Chest().AnimationWaitOpen();
    Run(1.5);
    EXPECT_LE(world->Tweens().Count(), tweens);

    // The menu goes away for a run and comes back: the ready chest wobbles again.
    Chest().Object().SetActive(false);
    Run(2);
    Chest().Object().SetActive(true);
    Run(0.25);
    const float tilt = chest.localEulerAngles.z;
    Run(0.25);
    EXPECT_NE(chest.localEulerAngles.z, tilt);
    EXPECT_LE(world->Tweens().Count(), tweens);
}

}  // namespace
