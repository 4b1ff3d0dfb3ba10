/*
 * Checks when waiting coroutines resume, what ends them, how named delayed calls run, and that
 * random ranges repeat for a seed. The task tests start coroutines on a component, step the world
 * with fixed frame lengths and search a shared journal in which each line begins with the frame
 * number. Update and late update write to the same journal, so a line's position shows where in
 * the frame a task resumed. The delayed calls and the random numbers are tested without that
 * component.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/world.h"

using namespace platform;

namespace {

// A component whose tasks write what they do, with the frame they did it in.
class Worker : public Component {
public:
    explicit Worker(std::vector<std::string>& journal) : m_Journal(journal) {}

    // Runs up to its first wait as soon as it is started, so ":start" carries the frame of the
    // caller. The name is taken by value because a coroutine keeps its own copy across waits.
    Task Waits(double seconds, std::string name) {
        Note(name + ":start");
        co_await WaitSeconds{seconds};
        Note(name + ":after " + std::to_string(seconds));
        co_await NextFrame{};
        Note(name + ":next");
        co_await EndOfFrame{};
        Note(name + ":eof");
    }
    // Keeps a reference, not a copy, so the caller's flag must outlive the task; a later change to
    // it is seen.
    Task Until(const bool& flag) {
        co_await WaitUntil{[&flag] { return flag; }};
        Note("until:done");
    }
    // A condition, then a second wait: each wait frees the last one's condition once.
    Task UntilThenSeconds(const bool& flag) {
        co_await WaitUntil{[&flag] { return flag; }};
        co_await WaitSeconds{0.1};
        Note("until:then seconds");
    }
    Task DeactivateSelf() {
        co_await NextFrame{};
        // Ends this object's tasks, but the one that is running cannot be cut off in the middle:
        // it goes on to its next co_await and never returns from there.
        Object().SetActive(false);
        Note("self:still running to its wait");
        co_await NextFrame{};
        Note("self:never");
    }
    Task Throws() {
        // Waits first, so the exception leaves a resumed task and not the call that started it.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
    void Note(const std::string& what) {
        m_Journal.push_back(std::to_string(GetWorld().Time().FrameCount()) + " " + what);
    }

protected:
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }

private:
    std::vector<std::string>& m_Journal;
};

using Journal = std::vector<std::string>;

struct TaskWorld : ::testing::Test {
    Journal j;  // outlives the world, whose teardown still writes to it
    World world;
    // These initialisers run in declaration order: the world needs nothing, the object needs the
    // world, and the worker needs the object and the journal.
    GameObject& object = world.CreateObject("worker");
    Worker& worker = object.AddComponent<Worker>(j);
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) world.RunFrame(dt);
    }
};

}  // namespace

TEST_F(TaskWorld, WaitsResumeAtTheirPlaceInTheFrame) {
    // Afterwards the frame counter stays at 0 until the next frame, which is why the start line
    // below begins with 0.
    world.RunFrame(0.1);  // frame 0 at time 0
    j.clear();
    worker.StartTask(worker.Waits(0.25, "w"));
    Frames(4);  // times 0.1 .. 0.4
    // 0.25 seconds from time 0 is first passed in frame 3, at 0.3. Second and next-frame waits
    // resume between update and late update, the end-of-frame wait after late update. The
    // end-of-frame wait follows in the same frame 4.
    const Journal expected{
        "0 w:start",          "1 update", "1 late",   "2 update", "2 late", "3 update",
        "3 w:after 0.250000", "3 late",   "4 update", "4 w:next", "4 late", "4 w:eof"};
    EXPECT_EQ(j, expected);
    EXPECT_EQ(world.Tasks().Count(), 0u);
}

TEST_F(TaskWorld, SecondsAddUpWithoutDriftAtSixtyFramesPerSecond) {
    worker.StartTask(worker.Waits(0.5, "w"));
    // Frames 0 to 29 end at 29/60, about 0.483 seconds. Frame 30 is at 0.5, where rounding in
    // thirty added steps must not cost another frame.
    Frames(30, 1.0 / 60);
    EXPECT_EQ(std::count(j.begin(), j.end(), "29 w:after 0.500000"), 0);
    Frames(1, 1.0 / 60);
    EXPECT_EQ(std::count(j.begin(), j.end(), "30 w:after 0.500000"), 1);
}

TEST_F(TaskWorld, ConditionIsCheckedFromTheNextFrame) {
    // True from the start, so the only thing that can hold the task back is that the condition is
    // not tried at once.
    bool flag = true;
    worker.StartTask(worker.Until(flag));
    EXPECT_TRUE(std::find(j.begin(), j.end(), "0 until:done") == j.end());
    Frames(1);
    EXPECT_TRUE(std::find(j.begin(), j.end(), "0 until:done") != j.end());

    worker.StartTask(worker.UntilThenSeconds(flag));
    // The condition passes in frame 1 and the 0.1 seconds end about a frame later; the third frame
    // is slack, so the check ignores the frame number.
    Frames(3);
    EXPECT_TRUE(std::any_of(j.begin(), j.end(), [](const std::string& e) {
        return e.ends_with("until:then seconds");
    }));
}

TEST_F(TaskWorld, StoppingOneOrAllAndDeactivationEndTasks) {
    bool never = false;
    TaskHandle a = worker.StartTask(worker.Until(never));
    TaskHandle b = worker.StartTask(worker.Until(never));
    worker.StartTask(worker.Until(never));
    EXPECT_EQ(world.Tasks().Count(), 3u);
    worker.StopTask(a);
    worker.StopTask(a);  // twice is harmless
    EXPECT_FALSE(world.Tasks().IsRunning(a));
    EXPECT_TRUE(world.Tasks().IsRunning(b));
    // Ends b and the task without a kept handle together; the count drops at once, with no frame
    // run in between.
    object.SetActive(false);
    EXPECT_EQ(world.Tasks().Count(), 0u);
    object.SetActive(true);
    never = true;
    Frames(2);
    EXPECT_TRUE(std::find(j.begin(), j.end(), "1 until:done") == j.end());

    // An inactive object cannot start tasks.
    object.SetActive(false);
    // Must exist before the refused start, whose message it is to catch.
    LogCapture log;
    EXPECT_FALSE(worker.StartTask(worker.Until(never)));
    EXPECT_TRUE(log.Contains("inactive"));
}

TEST_F(TaskWorld, TaskThatSwitchesItsObjectOffRunsToItsWaitThenStops) {
    worker.StartTask(worker.DeactivateSelf());
    Frames(3);
    // Searches for a part of the line, so the frame number in front does not matter.
    auto noted = [&](const char* what) {
        return std::count_if(j.begin(), j.end(), [&](const std::string& s) {
            return s.find(what) != std::string::npos;
        });
    };
    EXPECT_EQ(noted("self:still running to its wait"), 1);
    EXPECT_EQ(noted("self:never"), 0);
    EXPECT_EQ(world.Tasks().Count(), 0u);
}

TEST_F(TaskWorld, DestroyFreesWaitingTasksAndAnErrorStopsOnlyItsTask) {
    LogCapture log;
    bool never = false;
    worker.StartTask(worker.Throws());
    worker.StartTask(worker.Until(never));
    Frames(2);
    EXPECT_TRUE(log.Contains("boom"));
    // The thrown exception removed its own task; the one still waiting is the other.
    EXPECT_EQ(world.Tasks().Count(), 1u);
    world.Destroy(object);
    Frames(1);
    EXPECT_EQ(world.Tasks().Count(), 0u);
}

TEST(DelayedCalls, RunInDueOrderKeepGoingWhileInactiveAndStopWithTheirComponent) {
    World world;
    GameObject& o = world.CreateObject("o");
    auto& c = o.AddComponent<Component>();
    std::vector<std::string> calls;
    c.Invoke("late", 0.3, [&] { calls.push_back("late"); });
    c.Invoke("early", 0.1, [&] { calls.push_back("early"); });
    c.Invoke("cancelled", 0.2, [&] { calls.push_back("cancelled"); });
    // Due at 0 and 0.2, between "early" at 0.1 and "late" at 0.3. The calls were requested in
    // another order, so the result shows sorting by due time.
    c.InvokeRepeating("tick", 0.0, 0.2, [&] { calls.push_back("tick"); });
    EXPECT_TRUE(c.IsInvoking("cancelled"));
    c.CancelInvoke("cancelled");
    EXPECT_FALSE(c.IsInvoking("cancelled"));
    o.SetActive(false);
    for (int i = 0; i < 4; ++i) world.RunFrame(0.1);  // times 0 .. 0.3
    EXPECT_EQ(calls, (std::vector<std::string>{"tick", "early", "tick", "late"}));

    // Without a name it drops all of this component's calls, including the repeating one.
    c.CancelInvoke();
    EXPECT_EQ(world.Calls().Count(), 0u);
    // Asked at time 0.3, so due at 0.5, within the three frames below. Only the destroyed object
    // keeps it from running.
    c.Invoke("again", 0.2, [&] { calls.push_back("again"); });
    world.Destroy(o);
    for (int i = 0; i < 3; ++i) world.RunFrame(0.1);
    EXPECT_EQ(calls.back(), "late");
    EXPECT_EQ(world.Calls().Count(), 0u);
}

TEST(RandomSource, RangesKeepTheirEndsAndRepeatForASeed) {
    Random a(7);
    Random b(7);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        const int n = a.Range(3, 6);
        // Both sources must draw equally often and in the same order; one extra draw from either
        // would shift all later pairs.
        EXPECT_EQ(n, b.Range(3, 6));
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 6);
        sawLow |= n == 3;
        // The upper end of a whole-number range is left out, so 5 is the largest of 3 to 6. A
        // float range may reach its upper end.
        sawHigh |= n == 5;
        const float f = a.Range(-1.0f, 1.0f);
        EXPECT_EQ(f, b.Range(-1.0f, 1.0f));
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(a.Range(4, 4), 4);  // empty range
    EXPECT_EQ(a.Range(2.5f, 2.5f), 2.5f);
}
