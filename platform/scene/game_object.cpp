/*
 * Manages an object's active flag, its components, the messages sent to them and its place in the
 * tree. The tree is held twice: lists of unique_ptr own the objects, and raw Transform pointers
 * mirror parent and children. SetParent and SetAsLastSibling must change both alike, and they mark
 * the world's type lists stale.
 */
#include "platform/scene/game_object.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/scene/world.h"

namespace platform {

GameObject::GameObject(World& world, std::string name) : m_World(world), m_Name(std::move(name)) {}

GameObject::~GameObject() = default;

std::string GameObject::Path() const {
    std::string path = m_Name;
    for (const Transform* p = m_Transform.Parent(); p; p = p->Parent()) {
        path = p->Object().Name() + "/" + path;
    }
    return path;
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    const Transform* parent = m_Transform.Parent();
    // An object without a parent counts as having an active one.
    m_World.UpdateActivation(*this, parent ? parent->Object().ActiveInHierarchy() : true);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // Set before Register and Awaken, since a component's hooks reach their object and world
    // through this pointer.
    c.m_Object = this;
    m_Lookups.clear();
    m_Components.push_back(std::move(component));
    m_World.Register(c);
    if (m_ActiveInHierarchy) m_World.Awaken(c);
}

void GameObject::Dispatch(std::string_view name, const std::any* argument) {
    // Handlers may add components; walk by index over the ones present now.
    const size_t count = m_Components.size();
    for (size_t i = 0; i < count; ++i) {
        Component& c = *m_Components[i];
        if (c.m_Dead) continue;
        for (const auto& handler : c.m_Handlers) {
            if (handler.name == name) handler.call(argument);
        }
    }
}

void GameObject::SendMessage(std::string_view name) {
    Dispatch(name, nullptr);
}

void GameObject::SendMessage(std::string_view name, const std::any& argument) {
    Dispatch(name, &argument);
}

void GameObject::SetParent(GameObject* parent) {
    Transform* oldParent = m_Transform.m_Parent;
    if ((oldParent ? &oldParent->Object() : nullptr) == parent) return;
    // Walks from the new parent up to its root; meeting this object on the way would mean a cycle,
    // with the subtree cut off from the roots.
    for (Transform* p = parent ? &parent->m_Transform : nullptr; p; p = p->m_Parent) {
        if (p == &m_Transform) {
            Log::Error("SetParent refused: " + Path() + " cannot go under its own child");
            return;
        }
    }
    auto& from = m_World.OwnerList(*this);
    auto it =
        std::find_if(from.begin(), from.end(), [&](const auto& o) { return o.get() == this; });
    // Ownership is taken out before the slot is erased; erasing it first would destroy this object
    // in the middle of the call.
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    if (oldParent) std::erase(oldParent->m_Children, &m_Transform);
    m_Transform.m_Parent = parent ? &parent->m_Transform : nullptr;
    if (parent) {
        parent->m_Transform.m_Children.push_back(&m_Transform);
        parent->m_Children.push_back(std::move(self));
        m_Surviving = false;
    } else {
        m_World.m_Roots.push_back(std::move(self));
    }
    m_World.m_TypeListsStale = true;
    // Comes last, once both trees agree, because the effective state now depends on the new
    // parent.
    m_World.UpdateActivation(*this, parent ? parent->ActiveInHierarchy() : true);
}

void GameObject::SetAsLastSibling() {
    m_World.m_TypeListsStale = true;
    auto& owners = m_World.OwnerList(*this);
    auto it =
        std::find_if(owners.begin(), owners.end(), [&](const auto& o) { return o.get() == this; });
    // Rotating moves one element to the end and keeps the order of the rest: moving B in [A, B, C]
    // gives [A, C, B]. The transform list below gets the same move.
    if (it != owners.end()) std::rotate(it, it + 1, owners.end());
    if (Transform* parent = m_Transform.m_Parent) {
        auto& children = parent->m_Children;
        auto child = std::find(children.begin(), children.end(), &m_Transform);
        if (child != children.end()) std::rotate(child, child + 1, children.end());
    }
}

}  // namespace platform
