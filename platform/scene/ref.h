#pragma once

#include <memory>

namespace platform {

/// A non-owning reference to a component or object that turns null once its target is destroyed.
/// T must offer `Lifeline()`; the target keeps the only strong token, so Ref never extends a life.
template <class T>
class Ref {
public:
    Ref() = default;
    /// Refers to `target` (may be null).
    Ref(T* target) : m_Target(target) {
        if (target) m_Life = target->Lifeline();
    }
    /// The target, or null when it was never set or has been destroyed.
    T* Get() const { return m_Life.expired() ? nullptr : m_Target; }
    /// True while the target is alive.
    explicit operator bool() const { return Get() != nullptr; }
    /// The target; it must be alive.
    T* operator->() const { return Get(); }
    /// Forgets the target.
    void Reset() {
        m_Target = nullptr;
        m_Life.reset();
    }

private:
    T* m_Target = nullptr;
    std::weak_ptr<void> m_Life;
};

}  // namespace platform
