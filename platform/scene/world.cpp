/*
 * Owns the tree of game objects and drives its components through creation, activation, frame
 * hooks, destruction and scene changes. CreateObject puts an object in the tree, Register lists
 * its components, and UpdateActivation switches subtrees on or off, waking components through
 * Awaken. While a BuildScope is open, new objects are merely marked pending; closing the outermost
 * scope activates them from the top down. RunFrame fixes the order of a frame, ending with queued
 * destroys and then a requested scene load. Lookups by type read lists in tree order, rebuilt once
 * the stale flag is set.
 */
#include "platform/scene/world.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "platform/log/log.h"
#include "platform/settings/settings.h"
#include "platform/time/wall_clock.h"
#include "platform/tween/tween_manager.h"

namespace platform {

World::World(uint32_t seed) : m_Random(seed), m_NoSettings(std::make_unique<Settings>()) {
    m_Tweens = &AddSystem(std::make_unique<TweenManager>(*this));
}

// The fallback object lets this return a reference even when no settings service is set.
const Settings& World::GetSettings() const {
    return m_Services.settings ? *m_Services.settings : *m_NoSettings;
}

World::~World() {
    // Makes DestroyTree leave the owner lists alone, so the objects stay allocated until the clear
    // below. Each pass finishes for all roots before the next starts, so disable hooks already see
    // every object marked as destroying.
    m_TearingDown = true;
    for (GameObject* root : Roots()) MarkDestroying(*root);
    for (GameObject* root : Roots()) UpdateActivation(*root, false);
    for (GameObject* root : Roots()) DestroyTree(*root);
    m_Roots.clear();
}

World::BuildScope::BuildScope(World& world) : m_World(world) {
    ++m_World.m_BuildDepth;
}

// Scopes nest: a Clone inside a scene builder only lowers the count, and the scene's own scope
// does the activation.
World::BuildScope::~BuildScope() {
    if (--m_World.m_BuildDepth == 0) m_World.FinishBuild();
}

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    // No safe object to hand back: stop here rather than corrupt the scene from another thread.
    if (!CheckMainThread("CreateObject")) std::abort();
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& o = *object;
    if (parent) {
        o.m_Transform.m_Parent = &parent->m_Transform;
        parent->m_Transform.m_Children.push_back(&o.m_Transform);
        parent->m_Children.push_back(std::move(object));
    } else {
        m_Roots.push_back(std::move(object));
    }
    m_TypeListsStale = true;
    // During a build no hook runs yet, so the builder can still add components, children and a
    // parent first.
    if (m_BuildDepth > 0) {
        o.m_Pending = true;
        m_Pending.push_back(&o);
    } else {
        UpdateActivation(o, parent ? parent->ActiveInHierarchy() : true);
    }
    return o;
}

// Tests the component once against each type list known so far and stores the matching indexes, so
// a rebuild needs no type tests.
void World::Register(Component& component) {
    m_Components.push_back(&component);
    for (uint32_t i = 0; i < m_TypeLists.size(); ++i) {
        if (m_TypeLists[i].isType(component)) component.m_TypeLists.push_back(i);
    }
    m_TypeListsStale = true;
}

// OnCreate runs once in a component's life, at its first activation; OnEnable runs at each one.
// The live mark is set before OnEnable, so a nested call from that hook returns at once.
void World::Awaken(Component& c) {
    if (c.m_Live || c.m_Dead) return;
    if (!c.m_Created) {
        c.m_Created = true;
        c.OnCreate();
    }
    // The creation hook may have switched the object off again.
    if (!c.Object().m_ActiveInHierarchy) return;
    c.m_Live = true;
    c.OnEnable();
}

// Applies the active state from the top down: an object's own components first, then its children.
// Hooks run only where the effective flag changes, and a destroying object can't become active.
void World::UpdateActivation(GameObject& o, bool parentActive) {
    if (o.m_Pending) {
        // Still being built: its turn comes when the build ends.
        if (m_Finishing == 0) return;
        o.m_Pending = false;
    }
    const bool want = o.m_ActiveSelf && parentActive && !o.m_Destroying;
    if (want != o.m_ActiveInHierarchy) {
        o.m_ActiveInHierarchy = want;
        // Indexed with the size read each time, because a hook may add components and move the
        // vector's storage.
        for (size_t i = 0; i < o.m_Components.size(); ++i) {
            Component& c = *o.m_Components[i];
            if (want) {
                Awaken(c);
            } else if (c.m_Live) {
                // Cleared before the hook, so that a nested deactivation doesn't disable the
                // component twice.
                c.m_Live = false;
                c.OnDisable();
                m_Tasks.StopAll(c);
            }
            // A hook flipped this object again; that call has done the rest.
            if (o.m_ActiveInHierarchy != want) return;
        }
        if (!want) {
            for (auto& s : m_Systems) s->OnObjectDeactivated(o);
        }
    }
    // Children are visited even when this object's flag did not change, since one of them may
    // still be pending under a parent that is already active.
    for (size_t i = 0; i < o.m_Children.size(); ++i) {
        UpdateActivation(*o.m_Children[i], o.m_ActiveInHierarchy);
    }
}

void World::FinishBuild() {
    // Taken out first, so that builds started by the hooks below collect their objects in a fresh
    // list.
    std::vector<GameObject*> pending;
    pending.swap(m_Pending);
    std::vector<GameObject*> tops;
    for (GameObject* o : pending) {
        const Transform* parent = o->m_Transform.m_Parent;
        // Only the topmost new objects are started here. With new A holding new B, A is a top and
        // B is reached by the recursion from A.
        if (!parent || !parent->Object().m_Pending) tops.push_back(o);
    }
    // Objects keep their pending mark until their turn, so lookups from the hooks see them.
    ++m_Finishing;
    for (GameObject* o : tops) {
        const Transform* parent = o->m_Transform.m_Parent;
        // A hook of an earlier top may already have activated this one and cleared its mark.
        if (o->m_Pending)
            UpdateActivation(*o, parent ? parent->Object().m_ActiveInHierarchy : true);
    }
    --m_Finishing;
}

// Marks and queues only; the memory stays valid until DestroyQueued runs. The mark makes repeated
// calls harmless, and children are marked later, when the queue is worked off.
void World::Destroy(GameObject& object) {
    if (!CheckMainThread("Destroy")) return;
    if (object.m_Destroying) return;
    object.m_Destroying = true;
    m_DestroyQueue.emplace_back(&object);
}

// The flag is read on roots alone, so keeping a child keeps its entire tree. Survivors are listed
// after scene objects, so a new one changes the order of the type lists.
void World::KeepAcrossScenes(GameObject& object) {
    GameObject* root = &object;
    while (root->m_Transform.m_Parent) root = &root->m_Transform.m_Parent->Object();
    if (!root->m_Surviving) m_TypeListsStale = true;
    root->m_Surviving = true;
}

void World::RegisterScene(int index, SceneBuilder builder) {
    m_Scenes[index] = std::move(builder);
}

void World::LoadScene(int index) {
    if (!CheckMainThread("LoadScene")) return;
    if (!m_Scenes.count(index)) {
        Log::Error("LoadScene: no scene " + std::to_string(index));
        return;
    }
    // Holds a single request: a later valid call in the same frame replaces it, while an unknown
    // index leaves it as it was.
    m_RequestedScene = index;
}

void World::LoadSceneNow(int index) {
    if (!CheckMainThread("LoadSceneNow")) return;
    auto it = m_Scenes.find(index);
    if (it == m_Scenes.end()) {
        Log::Error("LoadScene: no scene " + std::to_string(index));
        return;
    }
    // The old scene is freed completely before the builder runs, so new hooks can't find its
    // objects. The scene index is set before the build for the same reason: hooks read the new
    // one.
    for (GameObject* root : Roots()) {
        if (!root->m_Surviving) Destroy(*root);
    }
    DestroyQueued();
    m_ActiveScene = index;
    ++m_SceneLoads;
    {
        // Closing this scope runs the hooks of the new objects, so they are done before the load
        // is logged, unless an outer build is open.
        BuildScope scope(*this);
        it->second(*this);
    }
    Log::Info("Scene " + std::to_string(index) + " loaded");
}

void World::RegisterTemplate(std::string name, TemplateBuilder builder) {
    m_Templates[std::move(name)] = std::move(builder);
}

bool World::HasTemplate(std::string_view name) const {
    return m_Templates.count(name) > 0;
}

GameObject* World::Clone(std::string_view name, GameObject* parent) {
    if (!CheckMainThread("Clone")) return nullptr;
    auto it = m_Templates.find(name);
    if (it == m_Templates.end()) {
        Log::Error("Clone: no template named " + std::string(name));
        return nullptr;
    }
    // Keeps the clone pending until it has its parent; creation hooks therefore see the final
    // place in the tree. They run as the scope closes, on return.
    BuildScope scope(*this);
    GameObject& root = it->second(*this);
    if (parent) root.SetParent(parent);
    return &root;
}

void World::VisitActive(const std::function<void(GameObject&)>& visit) const {
    // Scene objects come before those kept across scenes. Registered and Roots use the same order,
    // so the first match is the same for each kind of lookup.
    for (bool surviving : {false, true}) {
        for (const auto& root : m_Roots) {
            if (root->m_Surviving == surviving) Walk(*root, true, visit);
        }
    }
}

void World::Walk(GameObject& o, bool parentVisible, const std::function<void(GameObject&)>& visit) {
    // Objects still being built count as active when they will be, so that creation hooks
    // can find what their builder made after them.
    const bool visible = o.m_ActiveInHierarchy ||
                         (o.m_Pending && o.m_ActiveSelf && parentVisible && !o.m_Destroying);
    if (!visible) return;
    visit(o);
    // An invisible object has already ended its branch above, so children reached here have a
    // visible parent.
    for (const auto& child : o.m_Children) Walk(*child, true, visit);
}

// The first request for a type tests every registered component and notes the list index on the
// matches. The lists are refilled only when stale, in tree order. A later call may refill the
// returned list, so don't hold on to it while hooks run.
const std::vector<Component*>& World::Registered(const void* type,
                                                 bool (*isType)(const Component&)) const {
    const auto [it, added] =
        m_TypeListIndex.try_emplace(type, static_cast<uint32_t>(m_TypeLists.size()));
    if (added) {
        m_TypeLists.push_back({isType, {}});
        for (Component* c : m_Components) {
            if (isType(*c)) c->m_TypeLists.push_back(it->second);
        }
        m_TypeListsStale = true;
    }
    if (m_TypeListsStale) {
        m_TypeListsStale = false;
        for (TypeList& list : m_TypeLists) list.members.clear();
        for (bool surviving : {false, true}) {
            for (const auto& root : m_Roots) {
                if (root->m_Surviving == surviving) AddToTypeLists(*root);
            }
        }
    }
    return m_TypeLists[it->second].members;
}

// Takes inactive components too, so that switching objects on and off needs no rebuild; IsFound
// does that filtering.
void World::AddToTypeLists(const GameObject& o) const {
    for (const auto& c : o.m_Components) {
        for (uint32_t i : c->m_TypeLists) m_TypeLists[i].members.push_back(c.get());
    }
    for (const auto& child : o.m_Children) AddToTypeLists(*child);
}

bool World::IsFound(const Component& c) {
    if (c.m_Dead) return false;
    // The walk's rule, up the parents: objects still being built count as active when they
    // will be, so that creation hooks can find what their builder made after them.
    for (const GameObject* o = &c.Object(); o;
         o = o->m_Transform.m_Parent ? &o->m_Transform.m_Parent->Object() : nullptr) {
        if (!o->m_ActiveInHierarchy && !(o->m_Pending && o->m_ActiveSelf && !o->m_Destroying))
            return false;
    }
    return true;
}

GameObject* World::FindObject(std::string_view name) const {
    if (!CheckMainThread("FindObject")) return nullptr;
    GameObject* found = nullptr;
    VisitActive([&](GameObject& o) {
        // The walk can't be stopped early, so the first match is guarded against later ones.
        if (!found && o.Name() == name) found = &o;
    });
    return found;
}

// Returns a copy of the pointers, so callers may change the root list or its flags while looping.
std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> roots;
    for (bool surviving : {false, true}) {
        for (const auto& root : m_Roots) {
            if (root->m_Surviving == surviving) roots.push_back(root.get());
        }
    }
    return roots;
}

template <class Hook>
void World::ForEachLive(Hook hook) {
    // Components added by a hook wait for the next pass; none is freed before the frame ends.
    const size_t count = m_Components.size();
    for (size_t i = 0; i < count; ++i) {
        // The marks are read at each turn, so a component disabled by an earlier hook in the same
        // pass is skipped.
        Component* c = m_Components[i];
        if (c->m_Live && !c->m_Dead) hook(*c);
    }
}

void World::RunFrame(double dt) {
    m_Time.BeginFrame(dt);
    // Game-time ticks first, so that what their handlers post runs in this same frame.
    m_GameTimers.AdvanceTo(m_Time.Time());
    RunPosted();
    m_PhysicsAccumulator += dt;
    // Runs as many fixed steps as fit and carries the rest over: with a step of 0.02, a dt of 0.05
    // gives two steps and leaves 0.01. Epsilon lets a sum that rounding left just short still
    // count as a full step.
    while (m_PhysicsAccumulator + GameTime::Epsilon >= GameTime::FixedDeltaTime) {
        m_PhysicsAccumulator -= GameTime::FixedDeltaTime;
        for (auto& s : m_Systems) s->OnBeforePhysicsStep();
        ForEachLive([](Component& c) { c.OnPhysicsStep(); });
        for (auto& s : m_Systems) s->OnPhysicsStep();
    }
    // A pass of its own, so first-frame hooks come before the updates. Components added during it
    // wait a frame, which is why later passes test m_Started. Physics steps don't, and may precede
    // the first frame.
    ForEachLive([](Component& c) {
        if (!c.m_Started) {
            c.m_Started = true;
            c.OnFirstFrame();
        }
    });
    ForEachLive([](Component& c) {
        if (c.m_Started) c.OnUpdate();
    });
    m_Calls.RunDue();
    m_Tasks.ResumeFrameWaits();
    for (auto& s : m_Systems) s->OnUpdate();
    ForEachLive([](Component& c) {
        if (c.m_Started) c.OnLateUpdate();
    });
    for (auto& s : m_Systems) s->OnDraw();
    m_Tasks.ResumeEndOfFrame();
    DestroyQueued();
    if (m_RequestedScene >= 0) {
        const int index = m_RequestedScene;
        // Cleared before loading, so that a LoadScene call made by the new scene's hooks is kept
        // for the next frame.
        m_RequestedScene = -1;
        LoadSceneNow(index);
    }
    m_Tasks.Sweep();
}

void World::Post(std::function<void()> call) {
    // An empty function would throw when RunPosted called it.
    if (!call) return;
    const std::lock_guard lock(m_PostedMutex);
    m_Posted.push_back(std::move(call));
}

std::function<void()> World::BindToMainThread(Component& owner, std::function<void()> call) {
    // The Ref is made here, on the main thread; the worker only copies it.
    return [this, owner = Ref<Component>(&owner), call = std::move(call)] {
        // The owner is checked when the call runs, not when it is posted, because it may be
        // destroyed in between. The world itself is captured by plain pointer and must outlive the
        // returned function.
        Post([owner, call] {
            if (owner) call();
        });
    };
}

bool World::CheckMainThread(std::string_view what) const {
    if (IsMainThread()) return true;
    Log::Error(std::string(what) + " called off the main thread; skipped");
    return false;
}

void World::RunPosted() {
    {
        // The lock covers only the swap. The calls run without it, so they can use Post themselves
        // without a deadlock.
        const std::lock_guard lock(m_PostedMutex);
        if (m_Posted.empty()) return;
        m_Running.swap(m_Posted);
    }
    // Calls posted by these calls wait for the next frame.
    for (auto& call : m_Running) call();
    m_Running.clear();
}

// In headless runs or with a fixed clock, the timer waits on m_GameTimers, which RunFrame
// advances, so its ticks follow frames.
std::unique_ptr<PeriodicTimer> World::MakePeriodicTimer() {
    if (TimersFollowGameTime()) return std::make_unique<PeriodicTimer>(m_GameTimers.MakeWaiter());
    return std::make_unique<PeriodicTimer>();
}

bool World::TimersFollowGameTime() const {
    return m_Services.headless || (m_Services.clock && m_Services.clock->IsFixed());
}

void World::Quit() {
    if (m_QuitDone) return;
    m_QuitDone = true;
    ForEachLive([](Component& c) { c.OnQuit(); });
}

void World::EnterBackground() {
    ForEachLive([](Component& c) { c.OnBackground(); });
}

void World::MarkDestroying(GameObject& o) {
    o.m_Destroying = true;
    for (auto& child : o.m_Children) MarkDestroying(*child);
}

// Children come before their parent: A with children B and C gives B, C, A.
void World::CollectPostOrder(GameObject& o, std::vector<GameObject*>& out) {
    for (auto& child : o.m_Children) CollectPostOrder(*child, out);
    out.push_back(&o);
}

// The list whose unique_ptr owns the object; removing the entry there frees it.
std::vector<std::unique_ptr<GameObject>>& World::OwnerList(GameObject& o) {
    Transform* parent = o.m_Transform.m_Parent;
    return parent ? parent->Object().m_Children : m_Roots;
}

void World::DestroyQueued() {
    // Destroy hooks may ask for more destroys; keep going until the queue stays empty.
    while (!m_DestroyQueue.empty()) {
        std::vector<Ref<GameObject>> queue;
        queue.swap(m_DestroyQueue);
        std::vector<GameObject*> roots;
        for (auto& ref : queue) {
            // An object freed since it was queued gives null here and is skipped.
            if (GameObject* o = ref.Get()) roots.push_back(o);
        }
        // A child whose parent goes too is freed with it.
        std::erase_if(roots, [&](GameObject* o) {
            for (Transform* p = o->m_Transform.m_Parent; p; p = p->m_Parent) {
                if (std::find(roots.begin(), roots.end(), &p->Object()) != roots.end()) return true;
            }
            return false;
        });
        // All doomed trees are disabled before the first is freed, so their disable hooks can
        // still reach each other.
        for (GameObject* o : roots) {
            MarkDestroying(*o);
            const Transform* parent = o->m_Transform.m_Parent;
            UpdateActivation(*o, parent ? parent->Object().m_ActiveInHierarchy : true);
        }
        for (GameObject* o : roots) DestroyTree(*o);
    }
}

// Works in phases: destroy hooks run while the whole tree is intact, then references expire and
// pending work is dropped, and the memory goes last. Callers deactivate the tree first.
void World::DestroyTree(GameObject& root) {
    std::vector<GameObject*> objects;
    CollectPostOrder(root, objects);
    for (GameObject* o : objects) {
        for (auto& c : o->m_Components) {
            // A component that was never awakened had no OnCreate, so it gets no OnDestroyed.
            if (c->m_Created && !c->m_Dead) c->OnDestroyed();
        }
    }
    std::unordered_set<const Component*> dead;
    for (GameObject* o : objects) {
        for (auto& s : m_Systems) s->OnObjectDestroyed(*o);
        for (auto& c : o->m_Components) {
            c->m_Dead = true;
            c->m_Life.reset();
            m_Tasks.StopAll(*c);
            m_Calls.Cancel(*c);
            dead.insert(c.get());
        }
        o->m_Life.reset();
    }
    // m_Components holds plain pointers, so they must be gone before the objects are freed below.
    // The set lets one sweep remove them all.
    std::erase_if(m_Components, [&](Component* c) { return dead.count(c) > 0; });
    m_TypeListsStale = true;
    if (m_TearingDown) return;
    auto& owner = OwnerList(root);
    if (Transform* parent = root.m_Transform.m_Parent)
        std::erase(parent->m_Children, &root.m_Transform);
    auto it =
        std::find_if(owner.begin(), owner.end(), [&](const auto& o) { return o.get() == &root; });
    if (it != owner.end()) {
        // Moved out before the erase, so the object's destructor runs only after the owner list is
        // consistent again.
        std::unique_ptr<GameObject> doomed = std::move(*it);
        owner.erase(it);
    }
}

}  // namespace platform
