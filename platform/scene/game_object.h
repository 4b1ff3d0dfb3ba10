#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/transform.h"
#include "platform/scene/type_key.h"

namespace platform {

class World;

/// An entity of the scene graph: name, tag, active flag, transform, children and components.
/// Owned by its parent object, or by the World for a root. Made with World::CreateObject.
class GameObject {
public:
    /// Made by World::CreateObject only.
    GameObject(World& world, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    /// The object's name (not unique).
    const std::string& Name() const { return m_Name; }
    /// Renames the object.
    void SetName(std::string name) { m_Name = std::move(name); }
    /// The tag used by contacts ("Untagged" by default).
    const std::string& Tag() const { return m_Tag; }
    /// Sets the tag.
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    /// The object's own active flag.
    bool ActiveSelf() const { return m_ActiveSelf; }
    /// True when this object and all its parents are active.
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    /// Sets the own active flag; enable and disable hooks run at once for the affected subtree.
    void SetActive(bool active);
    /// The transform (always present).
    Transform& GetTransform() { return m_Transform; }
    /// The transform (always present).
    const Transform& GetTransform() const { return m_Transform; }
    /// The world this object belongs to.
    World& GetWorld() const { return m_World; }
    /// True once Destroy was asked; the object goes at the end of the frame.
    bool IsDestroying() const { return m_Destroying; }
    /// Token whose expiry tells Ref that this object is gone.
    std::weak_ptr<void> Lifeline() const { return m_Life; }
    /// Path of names from the root, joined by '/'.
    std::string Path() const;

    /// Adds a component owned by this object; its creation and enable hooks run now when the object
    /// is active (or, inside a builder, when the builder finishes).
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    /// The first component of type T on this object, or null.
    template <class T>
    T* GetComponent() const {
        // Asked every frame by physics and layout: each answer is kept until a component is added.
        const void* key = TypeKey<T>();
        for (const Lookup& l : m_Lookups) {
            if (l.type == key) return static_cast<T*>(l.found);
        }
        T* found = nullptr;
        for (const auto& c : m_Components) {
            if ((found = dynamic_cast<T*>(c.get()))) break;
        }
        m_Lookups.push_back({key, const_cast<void*>(static_cast<const void*>(found))});
        return found;
    }
    /// The first component of type T on this object or below it (active ones unless
    /// `includeInactive`), depth first, or null.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const Transform* child : m_Transform.Children()) {
            if (T* t = child->Object().GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    /// The components in the order they were added.
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    /// Sends a named message; every component of this object that handles the name runs.
    void SendMessage(std::string_view name);
    /// Sends a named message with one argument.
    void SendMessage(std::string_view name, const std::any& argument);

    /// Makes `parent` (or the scene root when null) this object's parent, keeping local values.
    void SetParent(GameObject* parent);
    /// Moves this object after its siblings, so that it is drawn (and hit by taps) above them.
    void SetAsLastSibling();

private:
    friend class World;

    void Attach(std::unique_ptr<Component> component);
    void Dispatch(std::string_view name, const std::any* argument);

    World& m_World;
    std::string m_Name;
    std::string m_Tag = "Untagged";
    Transform m_Transform{*this};
    std::vector<std::unique_ptr<Component>> m_Components;
    struct Lookup {
        const void* type;
        void* found;  // the T* itself, so that a cast back needs no offset
    };
    mutable std::vector<Lookup> m_Lookups;
    std::vector<std::unique_ptr<GameObject>> m_Children;
    std::shared_ptr<void> m_Life = std::make_shared<char>();
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = false;
    bool m_Destroying = false;
    bool m_Surviving = false;
    bool m_Pending = false;
};

}  // namespace platform
