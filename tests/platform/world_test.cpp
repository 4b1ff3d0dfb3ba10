/*
 * Exercises the game world headlessly: component hooks, scenes, lookups, messages, parenting,
 * posted calls, timers and services. Most tests build a World, attach small probe components, run
 * frames with a chosen time step and compare what the probes noted with an exact expected list.
 * Scene and template builders are registered first and run when a scene is loaded or a template is
 * cloned. Destroy and LoadScene take effect at the end of a frame, so the tests run one before
 * looking at the outcome. Threaded tests join their worker before checking what it did.
 */
#include "platform/scene/world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/instance.h"
#include "platform/settings/settings.h"
#include "platform/time/wall_clock.h"
#include "platform/tween/tween_manager.h"
#include "tests/support/test_files.h"

using namespace platform;

namespace {

// Writes every hook it receives into a shared journal, prefixed with its name.
class Recorder : public Component {
public:
    // Keeps a reference to the journal, so the journal has to be declared before the world that
    // owns the component.
    Recorder(std::vector<std::string>& journal, std::string name)
        : m_Journal(journal), m_Name(std::move(name)) {}
    std::function<void()> onFirstFrame;
    std::function<void()> onUpdate;
    // Must be set before the creation hook runs. Inside a scene builder there is time for that,
    // because hooks wait until the builder returns; elsewhere AddComponent on an active object
    // runs the hook at once.
    std::function<void()> onCreate;

protected:
    void OnCreate() override {
        Note("create");
        if (onCreate) onCreate();
    }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override { Note("disable"); }
    void OnFirstFrame() override {
        Note("first");
        if (onFirstFrame) onFirstFrame();
    }
    void OnUpdate() override {
        Note("update");
        if (onUpdate) onUpdate();
    }
    void OnLateUpdate() override { Note("late"); }
    void OnDestroyed() override { Note("destroyed"); }
    void OnQuit() override { Note("quit"); }

private:
    void Note(const char* hook) { m_Journal.push_back(m_Name + ":" + hook); }
    std::vector<std::string>& m_Journal;
    std::string m_Name;
};

// Counts physics steps, and serves the lookup, message and posting tests as a plain component that
// writes no journal.
class Counter : public Component {
public:
    int steps = 0;

protected:
    void OnPhysicsStep() override { ++steps; }
};

using Journal = std::vector<std::string>;

}  // namespace

TEST(WorldHooks, RunInOrderAcrossActivationAndDestroy) {
    Journal j;  // outlives the world, whose teardown still writes to it
    World world;
    GameObject& o = world.CreateObject("o");
    o.AddComponent<Recorder>(j, "a");
    EXPECT_EQ(j, (Journal{"a:create", "a:enable"}));

    j.clear();
    world.RunFrame(0.1);
    world.RunFrame(0.1);
    // "first" comes once, ahead of the first update. The second frame goes straight to update and
    // late.
    EXPECT_EQ(j, (Journal{"a:first", "a:update", "a:late", "a:update", "a:late"}));

    j.clear();
    o.SetActive(false);
    world.RunFrame(0.1);
    o.SetActive(true);
    // The frame run while the object was off left no entry, and switching it back on repeats
    // neither create nor first.
    EXPECT_EQ(j, (Journal{"a:disable", "a:enable"}));

    j.clear();
    Ref<GameObject> ref(&o);
    world.Destroy(o);
    EXPECT_TRUE(ref);  // goes at the end of the frame, after this frame's hooks
    world.RunFrame(0.1);
    EXPECT_EQ(j, (Journal{"a:update", "a:late", "a:disable", "a:destroyed"}));
    EXPECT_FALSE(ref);
}

TEST(WorldHooks, ParentActivationReachesChildrenAndInactiveCloneWaitsForCreation) {
    Journal j;  // outlives the world, whose teardown still writes to it
    World world;
    world.RegisterTemplate("popup", [&](World& w) -> GameObject& {
        GameObject& root = w.CreateObject("popup");
        root.AddComponent<Recorder>(j, "popup");
        w.CreateObject("child", &root).AddComponent<Recorder>(j, "child");
        // Switched off before the builder returns, so the creation hooks, which wait for the
        // builder, have not run yet and stay pending until the clone is activated.
        root.SetActive(false);
        return root;
    });
    GameObject* popup = world.Clone("popup");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(j.empty());
    popup->SetActive(true);
    // The parent gets both of its hooks before the child gets its first.
    EXPECT_EQ(j, (Journal{"popup:create", "popup:enable", "child:create", "child:enable"}));

    j.clear();
    popup->SetActive(false);
    EXPECT_EQ(j, (Journal{"popup:disable", "child:disable"}));
    EXPECT_EQ(world.Clone("no such template"), nullptr);
}

TEST(WorldHooks, BuilderWiresBeforeCreationHooks) {
    // A creation hook may use a component that the builder adds after its own.
    Journal j;  // outlives the world, whose teardown still writes to it
    World world;
    Recorder* late = nullptr;
    bool sawLate = false;
    world.RegisterScene(0, [&](World& w) {
        auto& first = w.CreateObject("first").AddComponent<Recorder>(j, "first");
        // Runs only after the whole builder has finished, so it sees late assigned and the Counter
        // on the third object, both of which come after this line.
        first.onCreate = [&] { sawLate = w.FindComponent<Counter>() != nullptr && late; };
        late = &w.CreateObject("second").AddComponent<Recorder>(j, "second");
        w.CreateObject("third").AddComponent<Counter>();
    });
    world.LoadSceneNow(0);
    EXPECT_TRUE(sawLate);
    EXPECT_EQ(j, (Journal{"first:create", "first:enable", "second:create", "second:enable"}));
}

TEST(WorldHooks, PhysicsStepsFollowFixedGameTime) {
    struct Case {
        double dt;
        int frames;
        int steps;
    };
    // A step is due every 0.02 s of game time and the remainder carries over. Ten frames of 0.05 s
    // make 0.5 s and 25 steps, at 2.5 a frame; three frames of 0.01 s make one step with 0.01 s
    // left.
    for (Case c :
         {Case{0.05, 10, 25}, Case{1.0 / 60, 60, 50}, Case{1.0 / 30, 30, 50}, Case{0.01, 3, 1}}) {
        World world;
        auto& counter = world.CreateObject("c").AddComponent<Counter>();
        for (int i = 0; i < c.frames; ++i) world.RunFrame(c.dt);
        EXPECT_EQ(counter.steps, c.steps) << "dt " << c.dt;
    }
}

TEST(WorldScenes, LoadReplacesTheSceneAtTheEndOfTheFrameAndKeepsSurvivors) {
    Journal j;  // outlives the world, whose teardown still writes to it
    World world;
    world.RegisterScene(0, [&](World& w) {
        GameObject& keep = w.CreateObject("keeper");
        keep.AddComponent<Recorder>(j, "keeper");
        w.KeepAcrossScenes(keep);
        w.CreateObject("old").AddComponent<Recorder>(j, "old");
    });
    world.RegisterScene(1,
                        [&](World& w) { w.CreateObject("new").AddComponent<Recorder>(j, "new"); });
    world.LoadSceneNow(0);
    world.RunFrame(0.1);
    // Drops the creation and first-frame entries, so the journal holds just the frame that changes
    // the scene.
    j.clear();

    // Only queues the change, unlike LoadSceneNow: the old scene is still active and findable
    // until the frame ends.
    world.LoadScene(1);
    EXPECT_EQ(world.ActiveSceneIndex(), 0);
    EXPECT_NE(world.FindObject("old"), nullptr);
    world.RunFrame(0.1);
    EXPECT_EQ(world.ActiveSceneIndex(), 1);
    EXPECT_EQ(world.FindObject("old"), nullptr);
    EXPECT_NE(world.FindObject("keeper"), nullptr);
    EXPECT_NE(world.FindObject("new"), nullptr);
    // The old scene's hooks ran this frame, then it went, then the new one was built.
    const Journal expected{"keeper:update", "old:update",    "keeper:late", "old:late",
                           "old:disable",   "old:destroyed", "new:create",  "new:enable"};
    // The keeper gets no disable or destroy, and the new object has no update yet because it was
    // built after this frame's hooks.
    EXPECT_EQ(j, expected);
}

TEST(WorldLookups, FindOnlyLiveComponentsOnActiveObjectsSceneFirst) {
    World world;
    GameObject& survivor = world.CreateObject("survivor");
    auto& kept = survivor.AddComponent<Counter>();
    world.KeepAcrossScenes(survivor);
    GameObject& scene = world.CreateObject("scene");
    auto& local = scene.AddComponent<Counter>();
    GameObject& hidden = world.CreateObject("hidden");
    hidden.AddComponent<Counter>();
    hidden.SetActive(false);

    EXPECT_EQ(world.FindComponent<Counter>(), &local);
    // The survivor was created first but comes second, since objects of the scene go before those
    // kept across scenes. The switched-off object is left out.
    EXPECT_EQ(world.FindComponents<Counter>(), (std::vector<Counter*>{&local, &kept}));

    // The stored instance is used while alive, even switched off, and looked up again once
    // destroyed; one stored by hand wins over the lookup.
    EXPECT_EQ(Instance<Counter>(&world), &local);
    scene.SetActive(false);
    EXPECT_EQ(world.Instance<Counter>(), &local);
    world.Destroy(scene);
    world.RunFrame(0.1);
    // StoredInstance does not search, so it shows that the destroyed component was forgotten. The
    // next Instance call searches again and finds the survivor, as the hidden object is inactive.
    EXPECT_EQ(world.StoredInstance<Counter>(), nullptr);
    EXPECT_EQ(Instance<Counter>(&world), &kept);
    // Sits on an inactive object that no lookup would return, so getting it back proves that the
    // stored instance was used.
    auto& chosen = hidden.AddComponent<Counter>();
    world.SetInstance(&chosen);
    EXPECT_EQ(world.Instance<Counter>(), &chosen);
    EXPECT_EQ(Instance<Counter>(nullptr), nullptr);
}

TEST(WorldMessages, ReachHandlersOfTheObjectOnly) {
    World world;
    GameObject& o = world.CreateObject("screen");
    GameObject& child = world.CreateObject("child", &o);
    auto& a = o.AddComponent<Counter>();
    auto& b = child.AddComponent<Counter>();
    int plays = 0;
    std::string sprite;
    a.HandleMessage("PlayAnimation", [&] { ++plays; });
    a.HandleMessage<std::string>("SetSprite", [&](const std::string& s) { sprite = s; });
    // Adds 100 so that a message wrongly passed down to the child would make the count 101.
    b.HandleMessage("PlayAnimation", [&] { plays += 100; });

    o.SendMessage("PlayAnimation");
    o.SendMessage("Unknown");
    // The any must hold exactly a std::string to suit the handler; a bare literal would store a
    // const char pointer instead.
    o.SendMessage("SetSprite", std::any(std::string("surf_gold_3")));
    o.SendMessage("SetSprite", std::any(42));  // wrong argument type: ignored
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(sprite, "surf_gold_3");
}

TEST(WorldObjects, ReparentingMovesOwnershipAndActivation) {
    Journal j;  // outlives the world, whose teardown still writes to it
    World world;
    GameObject& a = world.CreateObject("a");
    GameObject& b = world.CreateObject("b");
    GameObject& c = world.CreateObject("c", &a);
    c.AddComponent<Recorder>(j, "c");
    b.SetActive(false);
    j.clear();
    c.SetParent(&b);
    EXPECT_EQ(c.Path(), "b/c");
    // Moving under an inactive parent switches the child off at once, without a frame.
    EXPECT_EQ(j, (Journal{"c:disable"}));
    a.SetParent(&c);  // would be fine: a is not under c
    EXPECT_EQ(a.Path(), "b/c/a");
    // By now a is under c, so this would make c its own ancestor. The call leaves the tree as it
    // was.
    c.SetParent(&a);  // a loop: refused
    EXPECT_EQ(c.Path(), "b/c");
    b.GetTransform().localPosition = {1, 2, 0};
    c.GetTransform().localPosition = {3, 0, 0};
    // Positions add up along the parents, (1, 2, 0) + (3, 0, 0), even though b is inactive.
    EXPECT_EQ(c.GetTransform().Position(), (Vector3{4, 2, 0}));
}

TEST(WorldQuit, RunsQuitHooksOnce) {
    Journal j;  // outlives the world, whose teardown still writes to it
    World world;
    world.CreateObject("o").AddComponent<Recorder>(j, "o");
    j.clear();
    world.Quit();
    world.Quit();
    EXPECT_EQ(j, (Journal{"o:quit"}));
}

TEST(WorldPostThreaded, CallsFromAnotherThreadRunOnTheMainThreadNextFrameInOrder) {
    World world;
    world.RunFrame(0.1);
    // Needs no lock: the poster thread only queues the calls, and they run inside RunFrame on this
    // thread.
    std::vector<int> order;  // touched by the posted calls only, so on the main thread
    std::vector<std::thread::id> threads;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            world.Post([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    poster.join();
    EXPECT_TRUE(order.empty());  // nothing runs before the next frame
    const uint64_t frame = world.Time().FrameCount();
    // Posting from the main thread waits for a frame as well. The frame counter has already
    // advanced by the time posted calls run.
    world.Post([&] { EXPECT_EQ(world.Time().FrameCount(), frame + 1); });
    world.RunFrame(0.1);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    for (std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(WorldPostThreaded, PostsWhileFramesRunKeepTheirOrder) {
    World world;
    std::vector<int> order;
    constexpr int kCalls = 2000;
    std::thread poster([&] {
        for (int i = 0; i < kCalls; ++i) world.Post([&, i] { order.push_back(i); });
    });
    // Frames run while the other thread posts; whatever has arrived runs in each.
    for (int frame = 0; frame < 50; ++frame) world.RunFrame(1.0 / 60);
    poster.join();
    // Runs whatever arrived after the last of the fifty frames. The poster has been joined, so
    // nothing can be added later.
    world.RunFrame(1.0 / 60);
    ASSERT_EQ(order.size(), static_cast<size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) ASSERT_EQ(order[i], i);
}

TEST(WorldPost, CallsPostedByAHookOrAPostedCallWaitForTheNextFrame) {
    World world;
    auto& counter = world.CreateObject("o").AddComponent<Counter>();
    std::vector<std::string> j;
    world.RunFrame(0.1);
    world.Post([&] {
        j.push_back("first");
        world.Post([&] { j.push_back("posted by a posted call"); });
    });
    // Due in the next frame, where it runs after the posted calls. That is why its own post ends
    // up behind the nested one in the final order.
    counter.Invoke("later", 0, [&] { world.Post([&] { j.push_back("posted by a hook"); }); });
    world.RunFrame(0.1);
    // Both nested posts were made during this frame, so neither has run yet. Otherwise a call that
    // posts itself again could keep one frame busy forever.
    EXPECT_EQ(j, (std::vector<std::string>{"first"}));
    world.RunFrame(0.1);
    EXPECT_EQ(j,
              (std::vector<std::string>{"first", "posted by a posted call", "posted by a hook"}));
}

TEST(WorldPostThreaded, BoundCallsAreSkippedOnceTheirOwnerIsDestroyed) {
    World world;
    world.RegisterScene(0, [](World& w) { w.CreateObject("doomed").AddComponent<Counter>(); });
    world.RegisterScene(1, [](World&) {});
    world.LoadSceneNow(0);
    GameObject& kept = world.CreateObject("kept");
    world.KeepAcrossScenes(kept);
    int keptCalls = 0, doomedCalls = 0;
    const auto toKept = world.BindToMainThread(kept.AddComponent<Counter>(), [&] { ++keptCalls; });
    // Two Counters exist by now. The lookup returns the doomed one because objects of the scene
    // come before kept ones.
    const auto toDoomed =
        world.BindToMainThread(*world.FindComponent<Counter>(), [&] { ++doomedCalls; });
    // The bound calls only post from here; whether the owner still exists is settled when the
    // frame runs them.
    std::thread([&] {
        toKept();
        toDoomed();
    }).join();
    world.LoadSceneNow(1);  // the doomed object goes after its call was posted, before it runs
    world.RunFrame(0.1);
    EXPECT_EQ(keptCalls, 1);
    EXPECT_EQ(doomedCalls, 0);
}

TEST(WorldMainThreadThreaded, LookupsAndSceneChangesOffTheMainThreadAreRefusedWithALogLine) {
    const testsupport::QuietLog quiet;
    World world;
    world.RegisterScene(0, [](World& w) { w.CreateObject("scene").AddComponent<Counter>(); });
    world.RegisterTemplate("t", [](World& w) -> GameObject& { return w.CreateObject("clone"); });
    world.LoadSceneNow(0);
    // Stores the instance first, so that the lookup from the other thread is refused even though
    // an answer is at hand.
    ASSERT_NE(world.Instance<Counter>(), nullptr);
    GameObject* scene = world.FindObject("scene");
    ASSERT_NE(scene, nullptr);

    struct Case {
        // Also the start of the expected log line, so it must match the name the world logs and
        // can't be reworded freely.
        const char* name;
        std::function<bool()> refused;  // runs on another thread
    };
    const std::vector<Case> cases{
        {"FindComponent", [&] { return world.FindComponent<Counter>() == nullptr; }},
        {"FindComponents", [&] { return world.FindComponents<Counter>().empty(); }},
        {"FindObject", [&] { return world.FindObject("scene") == nullptr; }},
        // Even the stored instance: its object may be going on the main thread.
        {"Instance lookup", [&] { return world.Instance<Counter>() == nullptr; }},
        {"Clone", [&] { return world.Clone("t") == nullptr; }},
        {"Destroy",
         [&] {
             // Destroy returns nothing, so this case reports true by itself. Its real checks are
             // the log line and the unchanged scene after the loop, as with the two scene loads
             // below.
             world.Destroy(*scene);
             return true;
         }},
        {"LoadScene",
         [&] {
             world.LoadScene(0);
             return true;
         }},
        {"LoadSceneNow",
         [&] {
             world.LoadSceneNow(0);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the comparison below also fails if a call logs more than
        // one error.
        const LogCapture capture;
        bool refused = false;
        std::thread([&] { refused = c.refused(); }).join();
        EXPECT_TRUE(refused);
        EXPECT_EQ(capture.Lines(LogLevel::Error),
                  (std::vector<std::string>{std::string(c.name) +
                                            " called off the main thread; skipped"}));
    }
    // Nothing changed: the same scene, its object, no clone, on the main thread.
    world.RunFrame(0.1);
    // The one load is the one at the start. A queued load or destroy would have taken effect in
    // the frame just run.
    EXPECT_EQ(world.SceneLoadCount(), 1);
    EXPECT_EQ(world.FindObject("scene"), scene);
    EXPECT_EQ(world.FindObject("clone"), nullptr);
    EXPECT_EQ(world.Instance<Counter>(), world.FindComponent<Counter>());
}

namespace {

// A countdown as the menus' timers keep one: the worker computes into its own guarded field and
// hops to the main thread to show it.
class Countdown : public Component {
public:
    explicit Countdown(std::vector<std::pair<uint64_t, int>>& shown) : m_Shown(shown) {}
    std::unique_ptr<PeriodicTimer> t;

protected:
    // Binds the display call to this component, so it is skipped if the component is gone by the
    // time the main thread gets to it.
    void OnCreate() override {
        t = GetWorld().MakePeriodicTimer();
        const auto show = GetWorld().BindToMainThread(
            *this, [this] { m_Shown.emplace_back(GetWorld().Time().FrameCount(), Left()); });
        t->Start(std::chrono::milliseconds(1000), [this, show] {
            {
                // Held only for the decrement and released before show, so the lock is never held
                // while posting.
                const std::lock_guard lock(m_Mutex);
                --m_Left;
            }
            show();
        });
    }

private:
    // Called when the count is shown, so it takes the lock again and gives the value of that
    // moment, not a copy made at the tick.
    int Left() {
        const std::lock_guard lock(m_Mutex);
        return m_Left;
    }
    std::vector<std::pair<uint64_t, int>>& m_Shown;
    // Guards m_Left, which the timer callback writes and the main thread reads.
    std::mutex m_Mutex;
    int m_Left = 300;
};

}  // namespace

TEST(WorldTimersThreaded, HeadlessTimersTickWithGameTimeAndRepeat) {
    auto play = [] {
        std::vector<std::pair<uint64_t, int>> shown;
        World world;
        // Set before the component is created, because its creation hook makes the timer.
        world.Services().headless = true;
        world.CreateObject("gift").AddComponent<Countdown>(shown);
        // The loop includes its end, so 3601 frames run. That is enough for the tick at 60 s, and
        // the next would be due a full second later.
        for (int frame = 0; frame <= 60 * 60; ++frame) world.RunFrame(1.0 / 60);
        return shown;
    };
    const auto shown = play();
    ASSERT_EQ(shown.size(), 60u);
    // Each tick is shown in the frame at its second of game time, on the main thread.
    for (size_t i = 0; i < shown.size(); ++i) {
        // The first tick is shown in frame 60 with 299 left, the last in frame 3600 with 240 left.
        EXPECT_EQ(shown[i].first, 60 * (i + 1));
        EXPECT_EQ(shown[i].second, 300 - static_cast<int>(i) - 1);
    }
    // A second run in a new world must match in frame numbers as well as values.
    EXPECT_EQ(shown, play());
}

TEST(WorldTimers, FollowGameTimeHeadlessOrUnderAFixedClock) {
    ManualWallClock fixed(WallClock::ToTicks({2026, 1, 2, 3, 4, 5, 0}));
    SystemWallClock system;
    struct Case {
        bool headless;
        WallClock* clock;
        bool gameTime;
    };
    // Timers follow game time when the world is headless or has a clock other than the system one.
    // With no clock set, the headless flag alone decides.
    for (const Case& c :
         {Case{false, nullptr, false}, Case{false, &system, false}, Case{false, &fixed, true},
          Case{true, &system, true}, Case{true, nullptr, true}}) {
        World world;
        world.Services().headless = c.headless;
        world.Services().clock = c.clock;
        EXPECT_EQ(world.TimersFollowGameTime(), c.gameTime)
            << "headless " << c.headless << ", clock " << c.clock;
    }
}

namespace {

// Lookup types: a base and a derived one, so that lookups by base class are covered too.
class Mark : public Component {
public:
    explicit Mark(std::string name) : name(std::move(name)) {}
    std::string name;
};
// Inherits the constructor, so it is made with a name like Mark, and a lookup for Mark has to
// return it too.
class Special : public Mark {
public:
    using Mark::Mark;
};

// The order lookups promise, walked the long way: scene roots, then surviving ones, depth first,
// only objects active in the hierarchy.
template <class T>
std::vector<T*> WalkOrder(const World& world) {
    std::vector<T*> out;
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
        // Leaves out the whole subtree, since nothing below an inactive object is active in the
        // hierarchy.
        if (!o.ActiveInHierarchy()) return;
        for (const auto& c : o.Components()) {
            // The cast also accepts derived types, so walking for Mark collects Special components
            // in the order they sit on the object.
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        for (const Transform* child : o.GetTransform().Children()) visit(child->Object());
    };
    for (GameObject* root : world.Roots()) visit(*root);
    return out;
}

std::vector<std::string> Names(const std::vector<Mark*>& marks) {
    std::vector<std::string> names;
    for (const Mark* m : marks) names.push_back(m->name);
    return names;
}

// Gives the component the same name as its object, so lists of marks read as lists of objects.
GameObject& Marked(World& world, const std::string& name, GameObject* parent = nullptr) {
    GameObject& o = world.CreateObject(name, parent);
    o.AddComponent<Mark>(name);
    return o;
}

}  // namespace

TEST(WorldLookups, KeepTheWalkOrderAsTheTreeChanges) {
    World world;
    // A miss remembered from the empty world must not hide the marks that are added later.
    EXPECT_EQ(world.FindComponent<Mark>(), nullptr);  // asked before anything exists
    world.RegisterScene(0, [](World& w) {
        GameObject& a = Marked(w, "a");
        Marked(w, "a1", &a);
        GameObject& a2 = Marked(w, "a2", &a);
        a2.AddComponent<Special>("a2 special");
        Marked(w, "a2x", &a2);
        GameObject& b = Marked(w, "b");
        // Starts switched off, so a later step can activate it and expect it to appear in its
        // place between b and c.
        Marked(w, "b1", &b).SetActive(false);
        Marked(w, "c");
    });
    world.RegisterScene(1, [](World& w) { Marked(w, "new"); });
    world.RegisterTemplate("pop", [](World& w) -> GameObject& {
        GameObject& root = Marked(w, "pop");
        Marked(w, "pop child", &root);
        return root;
    });
    GameObject& kept = Marked(world, "kept");
    world.KeepAcrossScenes(kept);
    world.LoadSceneNow(0);

    GameObject* a = world.FindObject("a");
    GameObject* a2 = world.FindObject("a2");
    GameObject* b = world.FindObject("b");
    GameObject* c = world.FindObject("c");
    ASSERT_TRUE(a && a2 && b && c);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // The steps build on each other and their order matters: b is destroyed midway, so no later
    // step may use it, and c must be kept before the next scene replaces the rest.
    const std::vector<Step> steps{
        {"loaded", [] {}},
        {"a parent deactivated", [&] { a->SetActive(false); }},
        {"and back", [&] { a->SetActive(true); }},
        {"a child activated", [&] { b->GetTransform().Child(0)->Object().SetActive(true); }},
        {"a destroyed middle object",
         [&] {
             // Destroy waits for the end of a frame, so the lookup would still find b without the
             // one run here.
             world.Destroy(*b);
             world.RunFrame(0.1);
         }},
        {"a subtree moved under another parent", [&] { a2->SetParent(c); }},
        {"a subtree made a root", [&] { a2->SetParent(nullptr); }},
        {"a first child moved last", [&] { c->SetAsLastSibling(); }},
        {"a clone under a parent", [&] { world.Clone("pop", a); }},
        {"a component added to an early object", [&] { a->AddComponent<Special>("late"); }},
        {"a scene root kept across scenes", [&] { world.KeepAcrossScenes(*c); }},
        {"the next scene loaded",
         [&] {
             world.LoadScene(1);
             world.RunFrame(0.1);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Asked again after every change and compared with a full walk of the tree, so a list the
        // world failed to update shows up under the name of its step.
        const std::vector<Mark*> marks = world.FindComponents<Mark>();
        EXPECT_EQ(Names(marks), Names(WalkOrder<Mark>(world)));
        EXPECT_EQ(world.FindComponents<Special>(), WalkOrder<Special>(world));
        EXPECT_EQ(world.FindComponent<Mark>(), marks.empty() ? nullptr : marks.front());
        // First asked for after the tree was built, then kept up as counters come.
        EXPECT_EQ(world.FindComponents<Counter>(), WalkOrder<Counter>(world));
        // Adds one more counter after each check, so the next step also tests a type whose list
        // grows while the tree changes.
        world.CreateObject("counter").AddComponent<Counter>();
    }
    // Of the first scene only c is left, behind the earlier survivor; the new scene's object
    // leads.
    EXPECT_EQ(Names(world.FindComponents<Mark>()), (std::vector<std::string>{"new", "kept", "c"}));
}

namespace {

// Lets a test look at the world from inside the disable hook, halfway through a deactivation.
class DisableProbe : public Component {
public:
    std::function<void()> onDisable;

protected:
    void OnDisable() override {
        if (onDisable) onDisable();
    }
};

}  // namespace

TEST(WorldLookups, AHookSeesAParentSwitchedOffBeforeItsChildrenFollow) {
    World world;
    GameObject& parent = Marked(world, "parent");
    Marked(world, "child", &parent);
    Marked(world, "other");
    std::vector<std::string> seen;
    parent.AddComponent<DisableProbe>().onDisable = [&] {
        seen = Names(world.FindComponents<Mark>());
    };
    EXPECT_EQ(Names(world.FindComponents<Mark>()),
              (std::vector<std::string>{"parent", "child", "other"}));
    parent.SetActive(false);  // the child's own flag changes only after this hook
    // The child must be missing already. A lookup that relied on the child's own flag, which is
    // still set at this point, would have returned it.
    EXPECT_EQ(seen, (std::vector<std::string>{"other"}));
}

namespace {

struct Tally {
    int value = 0;
};

// Takes the world in its constructor, whereas Tally takes nothing, so the two cover both ways in
// which a service can be made.
struct MadeFromTheWorld {
    explicit MadeFromTheWorld(platform::World& w) : world(&w) {}
    platform::World* world;
};

}  // namespace

TEST(WorldServices, AreMadeOnceOnFirstUseAndCanBeReplaced) {
    platform::World world;
    Tally& counter = world.Service<Tally>();
    counter.value = 3;
    // Comparing addresses shows that the second call returned the same object and not an equal
    // one.
    EXPECT_EQ(&world.Service<Tally>(), &counter);
    EXPECT_EQ(world.Service<MadeFromTheWorld>().world, &world);

    // Another world has its own.
    platform::World other;
    EXPECT_EQ(other.Service<Tally>().value, 0);

    auto replacement = std::make_unique<Tally>();
    replacement->value = 7;
    // Hands the replacement over to the world. The counter reference above belongs to the former
    // service, so the value is read through a new call.
    world.SetService(std::move(replacement));
    EXPECT_EQ(world.Service<Tally>().value, 7);
}

TEST(WorldServices, SettingsAndTweensAreAlwaysThere) {
    platform::World world;
    // No settings given: every declared key reads its default.
    const platform::SettingKey<double> key{"net.timeout_seconds", 8};
    EXPECT_EQ(world.GetSettings().Get(key), 8);
    platform::Settings settings;
    settings.Set("net.timeout_seconds", 2);
    // The world holds only a pointer to these settings, so the caller has to keep them alive while
    // it is set.
    world.Services().settings = &settings;
    EXPECT_EQ(world.GetSettings().Get(key), 2);

    float value = 0;
    world.Tweens().To([&] { return value; }, [&](float v) { value = v; }, 1, {.duration = 0.1});
    // Ten frames of 0.02 s are twice the tween's 0.1 s, so it has reached its target however the
    // last frames fall.
    for (int i = 0; i < 10; ++i) world.RunFrame(0.02);
    EXPECT_FLOAT_EQ(value, 1);
    // The settings were declared after the world and are destroyed before it, so the pointer is
    // cleared first.
    world.Services().settings = nullptr;
}

namespace {

class Base : public Component {};
class Derived final : public Base {};
// Asks for itself on creation, after its object answered "none" before it came.
class SelfFinder final : public Component {
public:
    SelfFinder* seen = nullptr;

protected:
    void OnCreate() override { seen = Object().GetComponent<SelfFinder>(); }
};

}  // namespace

// Answers are kept per object; a component added later must still be found, by its own type or
// a base, and a creation hook that asks sees the component being added.
TEST(WorldObjects, GetComponentSeesComponentsAddedAfterAnEarlierMiss) {
    World world;
    GameObject& object = world.CreateObject("o");
    // These misses are part of the test: a remembered "none" must be dropped once a matching
    // component is added.
    EXPECT_EQ(object.GetComponent<Base>(), nullptr);
    EXPECT_EQ(object.GetComponent<Counter>(), nullptr);
    auto& counter = object.AddComponent<Counter>();
    EXPECT_EQ(object.GetComponent<Counter>(), &counter);
    // Adding a Counter must not change the answer for Base, which it does not derive from.
    EXPECT_EQ(object.GetComponent<Base>(), nullptr);
    EXPECT_EQ(object.GetComponent<SelfFinder>(), nullptr);
    auto& finder = object.AddComponent<SelfFinder>();
    // The creation hook found the component itself, so it was already attached and the earlier
    // miss forgotten before the hook ran.
    EXPECT_EQ(finder.seen, &finder);
    auto& derived = object.AddComponent<Derived>();
    // Adding a Derived has to clear the miss kept for its base type, not just the one for its own.
    EXPECT_EQ(object.GetComponent<Base>(), &derived);
    EXPECT_EQ(object.GetComponent<Derived>(), &derived);
    // Every component matches this base type, so the answer is the one attached first.
    EXPECT_EQ(object.GetComponent<Component>(), &counter);
    const GameObject& constObject = object;
    EXPECT_EQ(constObject.GetComponent<const Derived>(), &derived);
}
