#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/task.h"

namespace platform {

class GameObject;
class Transform;
class World;

/// Behaviour attached to a GameObject. Override the hooks you need; none needs the base call.
/// Owned by its GameObject; made with GameObject::AddComponent.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    /// The object this component is attached to.
    GameObject& Object() const { return *m_Object; }
    /// The object's transform.
    Transform& GetTransform() const;
    /// The world the object lives in.
    World& GetWorld() const;
    /// The name of the component's class, for logs and UI dumps.
    std::string TypeName() const;
    /// Token whose expiry tells Ref that this component is gone.
    std::weak_ptr<void> Lifeline() const { return m_Life; }
    /// True once the creation hook has run.
    bool IsCreated() const { return m_Created; }

    /// Starts a resumable task owned by this component; it runs at once up to its first wait.
    /// Returns an empty handle (and logs) when the object is not active in the hierarchy.
    TaskHandle StartTask(Task task);
    /// Stops one task of this component; a stopped or finished handle is ignored.
    void StopTask(TaskHandle handle);
    /// Stops every task of this component.
    void StopAllTasks();

    /// Calls `call` after `seconds` of game time, under `name` (for IsInvoking and cancelling).
    void Invoke(std::string name, double seconds, std::function<void()> call);
    /// Like Invoke, then again every `repeatSeconds`.
    void InvokeRepeating(std::string name, double seconds, double repeatSeconds,
                         std::function<void()> call);
    /// True while a delayed call of this name is pending.
    bool IsInvoking(std::string_view name) const;
    /// Cancels every delayed call of this component.
    void CancelInvoke();
    /// Cancels the delayed calls of this component with this name.
    void CancelInvoke(std::string_view name);

    /// The handler of a named message without an argument; registered by the component itself.
    void HandleMessage(std::string name, std::function<void()> handler);
    /// The handler of a named message with one argument of type A.
    template <class A>
    void HandleMessage(std::string name, std::function<void(const A&)> handler) {
        m_Handlers.push_back({std::move(name), [handler](const std::any* arg) {
                                  if (!arg) return;
                                  if (const A* a = std::any_cast<A>(arg)) handler(*a);
                              }});
    }

protected:
    /// Runs once, the first time the object is active in the hierarchy, before OnEnable.
    virtual void OnCreate() {}
    /// Runs every time the object becomes active in the hierarchy.
    virtual void OnEnable() {}
    /// Runs every time the object stops being active in the hierarchy, and before destruction.
    virtual void OnDisable() {}
    /// Runs once, before the component's first OnUpdate.
    virtual void OnFirstFrame() {}
    /// Runs every frame while the object is active.
    virtual void OnUpdate() {}
    /// Runs every frame after every OnUpdate, tasks and tweens.
    virtual void OnLateUpdate() {}
    /// Runs at every physics step (fixed 0.02 s of game time).
    virtual void OnPhysicsStep() {}
    /// Runs when a trigger contact with `other` begins.
    virtual void OnTriggerContact(GameObject& other) { (void)other; }
    /// Runs when a solid collision with `other` begins.
    virtual void OnCollision(GameObject& other) { (void)other; }
    /// Runs when the application quits, before anything is torn down.
    virtual void OnQuit() {}
    /// Runs once when the object is destroyed, after OnDisable.
    virtual void OnDestroyed() {}
    /// Runs when the application goes to the background (phones may end it without a quit).
    virtual void OnBackground() {}

private:
    friend class GameObject;
    friend class World;
    friend class PhysicsSystem;

    struct MessageHandler {
        std::string name;
        std::function<void(const std::any*)> call;
    };

    GameObject* m_Object = nullptr;
    std::shared_ptr<void> m_Life = std::make_shared<char>();
    std::vector<MessageHandler> m_Handlers;
    std::vector<uint32_t> m_TypeLists;  // the world's type lists this component belongs to
    bool m_Created = false;
    bool m_Started = false;
    bool m_Live = false;
    bool m_Dead = false;
};

}  // namespace platform
