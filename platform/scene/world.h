#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/ref.h"
#include "platform/scene/world_system.h"
#include "platform/time/delayed_calls.h"
#include "platform/time/game_time.h"
#include "platform/time/game_time_timers.h"
#include "platform/time/periodic_timer.h"
#include "platform/time/random.h"
#include "platform/time/task_scheduler.h"

namespace platform {

class AudioDevice;
class DeviceInfo;
class KeyValueStore;
class Settings;
class TweenManager;
class WallClock;

/// The outside services a world's components use. Not owned: the application (or a test) owns
/// them and keeps them alive longer than the world. Any of them may be null in a test (the
/// settings read through World::GetSettings, which stands in an empty set).
struct WorldServices {
    KeyValueStore* store = nullptr;
    WallClock* clock = nullptr;
    AudioDevice* audio = nullptr;
    DeviceInfo* device = nullptr;
    Settings* settings = nullptr;
    /// The folder with data, sprites and sounds.
    std::filesystem::path assets;
    bool headless = false;
};

/// The scene graph, its scenes and templates, and the frame loop's order of work.
/// Objects, tasks, delayed calls and systems all belong to the world and go with it.
class World {
public:
    /// Builds the objects of a scene.
    using SceneBuilder = std::function<void(World&)>;
    /// Builds a fresh object tree for a template and returns its root.
    using TemplateBuilder = std::function<GameObject&(World&)>;

    /// An empty world whose random source starts from `seed`. The thread that makes it is its
    /// main thread: lookups, scene changes and frames belong there.
    explicit World(uint32_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// Makes an object under `parent` (a root of the current scene when null), active.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// Destroys the object and its children at the end of the frame.
    void Destroy(GameObject& object);
    /// Marks the root of `object` to survive scene loads.
    void KeepAcrossScenes(GameObject& object);

    /// Registers the builder of scene `index`.
    void RegisterScene(int index, SceneBuilder builder);
    /// Asks for scene `index`; it replaces the current scene at the end of the frame.
    void LoadScene(int index);
    /// Replaces the current scene now; for start-up and tests, never from a hook.
    void LoadSceneNow(int index);
    /// Index of the loaded scene, -1 before the first load.
    int ActiveSceneIndex() const { return m_ActiveScene; }
    /// How many scene loads have taken effect.
    int SceneLoadCount() const { return m_SceneLoads; }

    /// Registers the builder of a template.
    void RegisterTemplate(std::string name, TemplateBuilder builder);
    /// True when a template of this name exists.
    bool HasTemplate(std::string_view name) const;
    /// Builds a copy of the template under `parent` (a scene root when null); its hooks run
    /// before this returns. Null and a log line for an unknown name.
    GameObject* Clone(std::string_view name, GameObject* parent = nullptr);

    /// The first live component of type T on an object active in the hierarchy: scene objects
    /// first, then the surviving ones, depth first. Null when there is none.
    template <class T>
    T* FindComponent() const {
        if (!CheckMainThread("FindComponent")) return nullptr;
        for (Component* c : Registered<T>()) {
            if (IsFound(*c)) return static_cast<T*>(c);
        }
        return nullptr;
    }
    /// The single T of this world: the one stored with SetInstance (or found before) while it
    /// lives, else the first live T on an active object, stored for next time; null when there
    /// is none. Main thread only.
    template <class T>
    T* Instance() {
        if (!CheckMainThread("Instance lookup")) return nullptr;
        if (T* stored = StoredInstance<T>()) return stored;
        T* found = FindComponent<T>();
        SetInstance(found);
        return found;
    }
    /// The stored single T while it lives, without a lookup.
    template <class T>
    T* StoredInstance() const {
        const auto it = m_Instances.find(TypeKey<T>());
        return it == m_Instances.end() ? nullptr : static_cast<T*>(it->second.Get());
    }
    /// Stores `instance` as the single T of this world (null forgets it).
    template <class T>
    void SetInstance(T* instance) {
        m_Instances[TypeKey<T>()] = Ref<Component>(instance);
    }
    /// Every live component of type T on objects active in the hierarchy, in lookup order.
    template <class T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> all;
        FindComponents(all);
        return all;
    }
    /// The same into `all` (cleared first), so that a caller that asks every frame can keep
    /// one vector and allocate nothing.
    template <class T>
    void FindComponents(std::vector<T*>& all) const {
        all.clear();
        if (!CheckMainThread("FindComponents")) return;
        for (Component* c : Registered<T>()) {
            if (IsFound(*c)) all.push_back(static_cast<T*>(c));
        }
    }
    /// The first object active in the hierarchy with this name, or null.
    GameObject* FindObject(std::string_view name) const;
    /// The roots: scene roots first, then the surviving ones.
    std::vector<GameObject*> Roots() const;

    /// Runs one frame of `dt` seconds of game time: physics steps, first-frame and every-frame
    /// hooks, delayed calls, tasks, systems, after-every-frame hooks, drawing, end-of-frame
    /// tasks, then destroys and scene loads.
    void RunFrame(double dt);
    /// Asks the application to quit after this frame.
    void RequestQuit() { m_QuitRequested = true; }
    /// True once a quit was asked.
    bool QuitRequested() const { return m_QuitRequested; }
    /// Runs every quit hook once; the application calls it before tearing the world down.
    void Quit();
    /// True once the quit hooks ran or the world is being torn down; hooks may skip
    /// work that only matters to a running game.
    bool IsQuitting() const { return m_QuitDone || m_TearingDown; }
    /// Runs every background hook (the application is being sent to the background).
    void EnterBackground();

    /// Runs `call` on the main thread at the start of the next frame, after the calls posted
    /// before it. Any thread. Calls still queued when the world goes are dropped.
    void Post(std::function<void()> call);
    /// Main thread: a function that any thread (a timer's handler) may call to Post `call`; the
    /// posted call is skipped when `owner` has been destroyed by the time it would run. The
    /// function must not be called after the world is gone.
    std::function<void()> BindToMainThread(Component& owner, std::function<void()> call);
    /// True on the world's main thread.
    bool IsMainThread() const { return std::this_thread::get_id() == m_MainThread; }
    /// True on the main thread; elsewhere logs one line naming `what` and returns false, and the
    /// caller skips its work.
    bool CheckMainThread(std::string_view what) const;

    /// A periodic timer for a component to own. Its handler runs on a worker thread; it ticks with
    /// game time when TimersFollowGameTime(), in real time otherwise.
    std::unique_ptr<PeriodicTimer> MakePeriodicTimer();
    /// True in headless runs and under a fixed wall clock, so that two such runs tick alike.
    bool TimersFollowGameTime() const;
    /// The game time that game-time timers follow; advanced at the start of every frame.
    GameTimeTimers& TimerClock() { return m_GameTimers; }

    /// Game time of the frame loop.
    const GameTime& Time() const { return m_Time; }
    /// How far this frame's time lies from the last physics step toward the next one, from 0 to
    /// 1: what is moved by the steps is drawn that far between its last two states.
    double PhysicsAlpha() const {
        const double a = m_PhysicsAccumulator / GameTime::FixedDeltaTime;
        return a < 0 ? 0 : (a > 1 ? 1 : a);
    }
    /// The seeded random source.
    Random& GetRandom() { return m_Random; }
    /// The tasks of every component.
    TaskScheduler& Tasks() { return m_Tasks; }
    /// The delayed calls of every component.
    DelayedCalls& Calls() { return m_Calls; }
    /// Outside services; set by the application before the first scene loads.
    WorldServices& Services() { return m_Services; }
    /// The settings of the services, or an empty set (every key at its default) when none.
    const Settings& GetSettings() const;
    /// The tweens of this world; the first system, so tweens move before physics and drawing.
    TweenManager& Tweens() { return *m_Tweens; }

    /// The world's own T, made on first use (from the world when T takes one, else by default):
    /// a service such as the game's texts that lives exactly as long as the world. Main thread.
    template <class T>
    T& Service() {
        std::unique_ptr<OwnedService>& slot = m_OwnedServices[TypeKey<T>()];
        if (!slot) {
            if constexpr (std::is_constructible_v<T, World&>) {
                slot = std::make_unique<Owned<T>>(std::make_unique<T>(*this));
            } else {
                slot = std::make_unique<Owned<T>>(std::make_unique<T>());
            }
        }
        return *static_cast<Owned<T>&>(*slot).value;
    }
    /// Replaces the world's T (a test's own texts, say); returns it.
    template <class T>
    T& SetService(std::unique_ptr<T> service) {
        T& ref = *service;
        m_OwnedServices[TypeKey<T>()] = std::make_unique<Owned<T>>(std::move(service));
        return ref;
    }

    /// Adds a system owned by the world; it is driven in the order systems were added.
    template <class T>
    T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        m_Systems.push_back(std::move(system));
        return ref;
    }
    /// The system of type T, or null.
    template <class T>
    T* GetSystem() const {
        for (const auto& s : m_Systems) {
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        }
        return nullptr;
    }

    /// While one is alive, new objects wait; their hooks run when the outermost one ends.
    class BuildScope {
    public:
        /// Opens a scope on `world`.
        explicit BuildScope(World& world);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        World& m_World;
    };

private:
    friend class GameObject;
    friend class Component;

    void Register(Component& component);
    void UpdateActivation(GameObject& object, bool parentActive);
    void Awaken(Component& component);
    void FinishBuild();
    void DestroyQueued();
    void DestroyTree(GameObject& root);
    void MarkDestroying(GameObject& object);
    void CollectPostOrder(GameObject& object, std::vector<GameObject*>& out);
    std::vector<std::unique_ptr<GameObject>>& OwnerList(GameObject& object);
    void VisitActive(const std::function<void(GameObject&)>& visit) const;
    // Every registered T, in walk order, whether active or not; lookups filter it.
    template <class T>
    const std::vector<Component*>& Registered() const {
        static_assert(std::is_base_of_v<Component, T>, "lookups are by component type");
        return Registered(TypeKey<T>(),
                          [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
    }
    const std::vector<Component*>& Registered(const void* type,
                                              bool (*isType)(const Component&)) const;
    static bool IsFound(const Component& component);
    void AddToTypeLists(const GameObject& object) const;
    static void Walk(GameObject& o, bool parentVisible,
                     const std::function<void(GameObject&)>& visit);
    template <class Hook>
    void ForEachLive(Hook hook);
    void RunPosted();

    struct OwnedService {
        virtual ~OwnedService() = default;
    };
    template <class T>
    struct Owned final : OwnedService {
        explicit Owned(std::unique_ptr<T> v) : value(std::move(v)) {}
        std::unique_ptr<T> value;
    };

    const std::thread::id m_MainThread = std::this_thread::get_id();
    // Declared first of the owned state, so that services outlive every object and system.
    std::unordered_map<const void*, std::unique_ptr<OwnedService>> m_OwnedServices;
    GameTime m_Time;
    GameTimeTimers m_GameTimers;
    std::mutex m_PostedMutex;
    std::vector<std::function<void()>> m_Posted;   // guarded by m_PostedMutex
    std::vector<std::function<void()>> m_Running;  // main thread: the batch being run
    Random m_Random;
    TaskScheduler m_Tasks{m_Time};
    DelayedCalls m_Calls{m_Time};
    WorldServices m_Services;
    std::vector<std::unique_ptr<GameObject>> m_Roots;
    std::vector<Component*> m_Components;
    // Per type that lookups ask for, the components of that type in walk order: scene roots,
    // then surviving ones, depth first. Rebuilt by one walk after the tree changes; activation
    // does not change it.
    struct TypeList {
        bool (*isType)(const Component&) = nullptr;
        std::vector<Component*> members;
    };
    mutable std::vector<TypeList> m_TypeLists;
    mutable std::unordered_map<const void*, uint32_t> m_TypeListIndex;
    mutable bool m_TypeListsStale = true;
    std::vector<GameObject*> m_Pending;
    std::vector<Ref<GameObject>> m_DestroyQueue;
    std::vector<std::unique_ptr<WorldSystem>> m_Systems;
    TweenManager* m_Tweens = nullptr;  // owned by m_Systems
    std::unique_ptr<Settings> m_NoSettings;
    // The single instances, by type (see Instance).
    std::unordered_map<const void*, Ref<Component>> m_Instances;
    std::map<int, SceneBuilder> m_Scenes;
    std::map<std::string, TemplateBuilder, std::less<>> m_Templates;
    double m_PhysicsAccumulator = 0;
    int m_BuildDepth = 0;
    int m_Finishing = 0;
    int m_ActiveScene = -1;
    int m_RequestedScene = -1;
    int m_SceneLoads = 0;
    bool m_QuitRequested = false;
    bool m_QuitDone = false;
    bool m_TearingDown = false;
};

}  // namespace platform
