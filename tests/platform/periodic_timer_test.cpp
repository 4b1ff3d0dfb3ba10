/*
 * Exercises a timer that calls its handler on a worker thread, with three sources of time: a
 * manual waiter that the test ticks, the real clock, and a game clock advanced frame by frame.
 * Handlers record their calls, and the test waits for a count before it checks anything, so
 * results do not depend on thread scheduling. Most of the cases concern endings: Stop, restart,
 * destruction and exceptions, from outside the handler and from within it. State captured by a
 * handler must outlive the worker that runs it.
 */
#include "platform/time/periodic_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/log/log.h"
#include "platform/time/game_time_timers.h"
#include "tests/support/test_files.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

using testsupport::QuietLog;

/// State shared between the handler (worker thread) and the test (main thread).
struct Shared {
    // Guards calls and threads, which the worker writes while the test reads.
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    std::vector<std::thread::id> threads;

    void Record() {
        const std::lock_guard lock(mutex);
        ++calls;
        threads.push_back(std::this_thread::get_id());
        changed.notify_all();
    }
    int Calls() {
        const std::lock_guard lock(mutex);
        return calls;
    }
    // Waits for at least `count` calls in total, not for new ones. The predicate is tested before
    // sleeping, so a call that came earlier is not missed, and the 30 s limit turns a hang into a
    // false result.
    bool WaitFor(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 30s, [&] { return calls >= count; });
    }
};

/// A timer over a manual waiter, with a pointer to the waiter for the test to drive.
struct ManualTimer {
    // Not owned: the timer holds the waiter, so this pointer is good only while the timer keeps
    // it.
    ManualTimerWaiter* waiter = nullptr;
    std::unique_ptr<PeriodicTimer> timer;
    ManualTimer() {
        auto owned = std::make_unique<ManualTimerWaiter>();
        // The address has to be taken before the move below, which leaves `owned` empty.
        waiter = owned.get();
        timer = std::make_unique<PeriodicTimer>(std::move(owned));
    }
};

TEST(PeriodicTimerThreaded, EachTickReleasesExactlyOneCallOnTheWorkerThread) {
    ManualTimer manual;
    Shared shared;
    EXPECT_FALSE(manual.timer->IsRunning());
    manual.timer->Start(250ms, [&] { shared.Record(); });
    EXPECT_TRUE(manual.timer->IsRunning());
    EXPECT_EQ(shared.Calls(), 0);
    manual.waiter->Tick();
    ASSERT_TRUE(manual.waiter->WaitForHandled(1));
    EXPECT_EQ(shared.Calls(), 1);
    manual.waiter->Tick(3);
    // The handled count is a running total, so three more ticks after the first make 4.
    ASSERT_TRUE(manual.waiter->WaitForHandled(4));
    EXPECT_EQ(shared.Calls(), 4);
    EXPECT_EQ(manual.waiter->LastInterval(), 250ms);
    manual.timer->Stop();
    EXPECT_FALSE(manual.timer->IsRunning());
    const std::lock_guard lock(shared.mutex);
    for (const auto& id : shared.threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(PeriodicTimerThreaded, StopGuaranteesNoMoreCalls) {
    ManualTimer manual;
    Shared shared;
    std::atomic<bool> stopped{false};
    std::atomic<int> lateCalls{0};
    manual.timer->Start(10ms, [&] {
        // `stopped` is set only after Stop has returned, so a call that sees it true has run too
        // late.
        if (stopped.load()) ++lateCalls;
        shared.Record();
    });
    manual.waiter->Tick(2);
    ASSERT_TRUE(manual.waiter->WaitForHandled(2));
    manual.waiter->Tick(5);  // released but perhaps not yet run when Stop comes
    manual.timer->Stop();
    stopped.store(true);
    const int calls = shared.Calls();
    // Two calls are known to have finished, and Stop may cut off none, some or all of the five
    // released after them, so 2 to 7 are valid.
    EXPECT_GE(calls, 2);
    EXPECT_LE(calls, 7);
    manual.waiter->Tick(5);
    manual.timer->Stop();  // a second Stop is harmless
    EXPECT_EQ(shared.Calls(), calls);
    EXPECT_EQ(lateCalls.load(), 0);
    EXPECT_EQ(manual.waiter->Handled(), calls);
}

TEST(PeriodicTimerThreaded, StopWhileTheHandlerRunsWaitsForIt) {
    ManualTimer manual;
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, release = false, finished = false;
    manual.timer->Start(10ms, [&] {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        // Waiting gives up the mutex, which lets the test see `entered` and lets the releaser set
        // `release`. Until then the handler stays in the middle of its call.
        changed.wait(lock, [&] { return release; });
        finished = true;
    });
    manual.waiter->Tick();
    {
        // Stop must find the handler already inside its call. Without this wait it could come
        // first, and the handler might never run.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    // The release needs a thread of its own, because this one is about to block in Stop until the
    // handler returns.
    std::thread releaser([&] {
        const std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    });
    manual.timer->Stop();  // returns only after the handler finished
    {
        const std::lock_guard lock(mutex);
        EXPECT_TRUE(finished);
    }
    releaser.join();
}

TEST(PeriodicTimerThreaded, RestartReplacesTheHandler) {
    ManualTimer manual;
    Shared first, second;
    manual.timer->Start(10ms, [&] { first.Record(); });
    manual.waiter->Tick();
    ASSERT_TRUE(manual.waiter->WaitForHandled(1));
    manual.timer->Start(20ms, [&] { second.Record(); });
    manual.waiter->Tick(2);
    // The waiter's total carries on across the restart: one call of the first handler plus two of
    // the second.
    ASSERT_TRUE(manual.waiter->WaitForHandled(3));
    manual.timer->Stop();
    EXPECT_EQ(first.Calls(), 1);
    EXPECT_EQ(second.Calls(), 2);
    EXPECT_EQ(manual.waiter->LastInterval(), 20ms);
}

TEST(PeriodicTimerThreaded, DestructionWhileRunningIsClean) {
    // Declared outside both blocks so that it outlives the timers whose handlers write to it.
    Shared shared;
    {
        PeriodicTimer timer;  // real time
        timer.Start(1ms, [&] { shared.Record(); });
        ASSERT_TRUE(shared.WaitFor(3));
    }
    const int calls = shared.Calls();
    EXPECT_GE(calls, 3);
    {
        ManualTimer manual;
        manual.timer->Start(1ms, [&] { shared.Record(); });
        manual.waiter->Tick();
        ASSERT_TRUE(manual.waiter->WaitForHandled(1));
        manual.waiter->Tick(100);
    }  // destroyed with calls pending
    // One call was waited for and up to 100 more were pending at destruction, so the total grows
    // by 1 to 101. The count can be read now because the destructor has ended the worker.
    EXPECT_GE(shared.Calls(), calls + 1);
    EXPECT_LE(shared.Calls(), calls + 101);
}

TEST(PeriodicTimerThreaded, RealTimeTicksRepeatAndStopPromptly) {
    Shared shared;
    PeriodicTimer timer;
    std::atomic<bool> stopped{false};
    std::atomic<int> lateCalls{0};
    timer.Start(2ms, [&] {
        if (stopped.load()) ++lateCalls;
        shared.Record();
    });
    ASSERT_TRUE(shared.WaitFor(5));
    timer.Stop();
    stopped.store(true);
    EXPECT_FALSE(timer.IsRunning());
    // A long interval: Stop must wake the waiting worker instead of waiting for the tick.
    const auto before = std::chrono::steady_clock::now();
    timer.Start(std::chrono::hours(1), [&] { shared.Record(); });
    timer.Stop();
    // The 10 s bound leaves room for a slow machine and is still far below the hour the worker
    // would otherwise sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
    EXPECT_EQ(lateCalls.load(), 0);
}

TEST(PeriodicTimerThreaded, StopFromTheHandlerEndsTheTimerAfterThatCall) {
    ManualTimer manual;
    Shared shared;
    PeriodicTimer* timer = manual.timer.get();
    manual.timer->Start(10ms, [&] {
        shared.Record();
        // This runs on the worker, which cannot join itself, so Stop can only mark the end here
        // and leave the join to a later call from outside.
        timer->Stop();
        EXPECT_FALSE(timer->IsRunning());
    });
    manual.waiter->Tick(3);
    // Waits on the handler's own record. Three ticks are released, but the first call stops the
    // timer, so the other two must go unused.
    ASSERT_TRUE(shared.WaitFor(1));
    manual.timer->Stop();  // joins on the owner's side
    EXPECT_EQ(shared.Calls(), 1);
    EXPECT_FALSE(manual.timer->IsRunning());
}

TEST(PeriodicTimerThreaded, StartFromTheHandlerIsIgnoredWithALogLine) {
    const QuietLog quiet;
    const LogCapture capture;
    ManualTimer manual;
    Shared shared;
    PeriodicTimer* timer = manual.timer.get();
    manual.timer->Start(10ms, [&] {
        // Had this call taken effect, the empty handler would replace the recording one, and
        // neither the second call nor the 10 ms interval checked below would hold.
        timer->Start(5ms, [] {});
        shared.Record();
    });
    manual.waiter->Tick(2);
    ASSERT_TRUE(manual.waiter->WaitForHandled(2));
    manual.timer->Stop();
    EXPECT_EQ(shared.Calls(), 2);
    EXPECT_EQ(manual.waiter->LastInterval(), 10ms);
    EXPECT_TRUE(capture.Contains("Start() called from its own handler"));
}

TEST(PeriodicTimerThreaded, DestroyingTheTimerFromItsHandlerIsSafe) {
    const QuietLog quiet;
    const LogCapture capture;
    ManualTimer manual;
    Shared shared;
    manual.timer->Start(10ms, [&] {
        manual.timer.reset();  // the owner goes away from inside the handler
        // Recording comes after the reset, so once WaitFor(1) succeeds the destruction is over and
        // its log line is already in the capture.
        shared.Record();
    });
    manual.waiter->Tick(5);
    ASSERT_TRUE(shared.WaitFor(1));
    EXPECT_EQ(shared.Calls(), 1);
    EXPECT_TRUE(capture.Contains("destroyed from its own handler"));
    // The detached worker ends on its own; the test does not touch the waiter any more.
}

TEST(PeriodicTimerThreaded, HandlerExceptionsAreLoggedAndTheTimerGoesOn) {
    const QuietLog quiet;
    const LogCapture capture;
    ManualTimer manual;
    Shared shared;
    manual.timer->Start(10ms, [&] {
        shared.Record();
        throw std::runtime_error("bad tick");
    });
    manual.waiter->Tick(2);
    // A call that throws still counts as handled, and reaching 2 shows that the worker survived
    // the first exception.
    ASSERT_TRUE(manual.waiter->WaitForHandled(2));
    manual.timer->Stop();
    EXPECT_EQ(shared.Calls(), 2);
    EXPECT_TRUE(capture.Contains("bad tick"));
}

// Game-time timers: the test thread plays the frame loop. AdvanceTo returns only once every due
// handler has returned, so the counts below need no waiting.
struct GameTimeFixture {
    // Declared before the timer because members are built in order and destroyed in reverse: the
    // timer takes its waiter from the clock and must end before it.
    GameTimeTimers clock;
    std::vector<double> ticks;  // game time of each call, written by the worker
    std::unique_ptr<PeriodicTimer> timer = std::make_unique<PeriodicTimer>(clock.MakeWaiter());

    void Start(std::chrono::milliseconds interval) {
        timer->Start(interval, [this] { ticks.push_back(clock.Now()); });
    }
    // Frames of 1/60 s from the clock's time until `seconds`.
    void PlayUntil(double seconds) {
        // Frames are counted as whole numbers, so no rounding error builds up. After
        // PlayUntil(0.99) the clock stands at frame 59, and the next call goes on with 60; lround
        // absorbs a product that falls just short of a whole number.
        for (int frame = static_cast<int>(std::lround(clock.Now() * 60)) + 1; frame <= seconds * 60;
             ++frame)
            clock.AdvanceTo(frame / 60.0);
    }
};

TEST(GameTimeTimersThreaded, TickWithGameTimeOnTheWorkerThread) {
    GameTimeFixture f;
    std::thread::id handlerThread;
    f.timer->Start(1000ms, [&] {
        handlerThread = std::this_thread::get_id();
        f.ticks.push_back(f.clock.Now());
    });
    f.PlayUntil(0.99);
    EXPECT_TRUE(f.ticks.empty());
    f.PlayUntil(60);  // a minute of frames
    ASSERT_EQ(f.ticks.size(), 60u);
    for (size_t i = 0; i < f.ticks.size(); ++i) EXPECT_NEAR(f.ticks[i], i + 1.0, 1e-6);
    EXPECT_NE(handlerThread, std::this_thread::get_id());
    // A default id belongs to no thread, so this fails if the handler never stored its own.
    EXPECT_NE(handlerThread, std::thread::id());
}

TEST(GameTimeTimersThreaded, ScheduleStartsAtStartAndCatchesUpOverLongFrames) {
    GameTimeFixture f;
    f.PlayUntil(2.5);
    f.Start(1000ms);  // started at 2.5 s: ticks at 3.5, 4.5, ...
    f.PlayUntil(4.0);
    EXPECT_EQ(f.ticks, (std::vector<double>{3.5}));
    // The ticks owed are those at 4.5, 5.5, 6.5 and 7.5, which bring the total from 1 to 5.
    f.clock.AdvanceTo(7.6);  // one long frame owes four ticks, each run to its end
    EXPECT_EQ(f.ticks.size(), 5u);
    // The new schedule counts from the clock's present 7.6 s, so its first tick is due at 8.1 and
    // not at 8.0.
    f.Start(500ms);  // a restart forgets the old schedule
    f.clock.AdvanceTo(8.0);
    EXPECT_EQ(f.ticks.size(), 5u);
    f.clock.AdvanceTo(8.1);
    EXPECT_EQ(f.ticks.size(), 6u);
    f.timer->Stop();
    f.clock.AdvanceTo(100);
    EXPECT_EQ(f.ticks.size(), 6u);
    EXPECT_EQ(f.clock.RunningCount(), 0u);
}

TEST(GameTimeTimersThreaded, TwoRunsTickOnTheSameFrames) {
    // Three timers of the menus' kinds; what each frame saw must repeat exactly.
    auto play = [] {
        GameTimeTimers clock;
        std::mutex mutex;
        std::vector<std::pair<int, double>> journal;
        // Declared last, so the timers are destroyed first, while the clock, mutex and journal
        // their handlers use still exist.
        std::vector<std::unique_ptr<PeriodicTimer>> timers;
        for (int interval : {60000, 1000, 1000}) {
            timers.push_back(std::make_unique<PeriodicTimer>(clock.MakeWaiter()));
            timers.back()->Start(std::chrono::milliseconds(interval), [&, interval] {
                const std::lock_guard lock(mutex);
                journal.emplace_back(interval, clock.Now());
            });
        }
        for (int frame = 1; frame <= 125 * 60; ++frame) clock.AdvanceTo(frame / 60.0);
        return journal;
    };
    const auto first = play();
    // In 125 s the 60 s timer ticks twice, at 60 and 120, and the two 1 s timers tick 125 times
    // each, 252 entries in all.
    EXPECT_EQ(first.size(), 2u + 2 * 125);
    // Compares order as well as times: at 60 s both intervals log the same game time, so the
    // sequence within one frame has to repeat too.
    EXPECT_EQ(first, play());
}

TEST(GameTimeTimersThreaded, HandlersThatStopThrowOrDestroyDoNotHoldTheFrameLoop) {
    const QuietLog quiet;
    const LogCapture capture;
    GameTimeFixture stops, throws, destroys;
    stops.timer->Start(1000ms, [&] {
        stops.ticks.push_back(0);
        stops.timer->Stop();
    });
    throws.timer->Start(1000ms, [&] {
        throws.ticks.push_back(0);
        throw std::runtime_error("bad tick");
    });
    destroys.timer->Start(1000ms, [&] {
        destroys.ticks.push_back(0);
        destroys.timer.reset();
    });
    // AdvanceTo waits for due handlers, so a timer that ended inside its own call without telling
    // the clock would block this loop. Only the number of ticks matters here, hence the zeros
    // pushed above.
    for (GameTimeFixture* f : {&stops, &throws, &destroys}) f->PlayUntil(5);
    EXPECT_EQ(stops.ticks.size(), 1u);
    EXPECT_EQ(throws.ticks.size(), 5u);
    EXPECT_EQ(destroys.ticks.size(), 1u);
    EXPECT_TRUE(capture.Contains("bad tick"));
    stops.timer->Stop();  // joins the worker that stopped itself
    EXPECT_EQ(stops.clock.RunningCount(), 0u);
    // An exception does not end a timer, so this one is still registered with its clock.
    EXPECT_EQ(throws.clock.RunningCount(), 1u);
}

TEST(PeriodicTimer, StartWithoutHandlerDoesNotRun) {
    const QuietLog quiet;
    const LogCapture capture;
    PeriodicTimer timer;
    timer.Start(10ms, nullptr);
    EXPECT_FALSE(timer.IsRunning());
    // The refused start must be reported exactly once, and the Stop that follows has no worker to
    // join.
    EXPECT_EQ(capture.Lines().size(), 1u);
    timer.Stop();
}

}  // namespace
}  // namespace platform
