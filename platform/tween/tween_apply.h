#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace platform {

/// What a tween does with its progress: a callable of void(float) kept inside the tween, so that
/// starting a tween does not touch the heap (the steering starts three every physics step).
/// Holds callables of up to 64 bytes; a larger one does not compile.
class TweenApply {
public:
    static constexpr std::size_t Capacity = 64;

    /// Nothing to apply.
    TweenApply() = default;
    /// Keeps `f`, which must fit in Capacity bytes.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TweenApply>>>
    TweenApply(F&& f) {  // NOLINT: made from lambdas
        using Fn = std::decay_t<F>;
        static_assert(sizeof(Fn) <= Capacity, "a tween's value closure is too large");
        static_assert(alignof(Fn) <= alignof(std::max_align_t),
                      "a tween's closure is over-aligned");
        ::new (static_cast<void*>(m_Storage)) Fn(std::forward<F>(f));
        m_Call = [](void* self, float p) { (*static_cast<Fn*>(self))(p); };
        m_Relocate = [](void* from, void* to) {
            Fn* source = static_cast<Fn*>(from);
            if (to) ::new (to) Fn(std::move(*source));
            source->~Fn();
        };
    }
    TweenApply(TweenApply&& other) noexcept { TakeFrom(other); }
    TweenApply& operator=(TweenApply&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    TweenApply(const TweenApply&) = delete;
    TweenApply& operator=(const TweenApply&) = delete;
    ~TweenApply() { Reset(); }

    /// Applies `progress`.
    void operator()(float progress) {
        if (m_Call) m_Call(m_Storage, progress);
    }
    /// True when there is something to apply.
    explicit operator bool() const { return m_Call != nullptr; }
    /// Lets go of the callable (and what it captured).
    void Reset() {
        if (m_Relocate) m_Relocate(m_Storage, nullptr);
        m_Call = nullptr;
        m_Relocate = nullptr;
    }

private:
    void TakeFrom(TweenApply& other) {
        if (!other.m_Call) return;
        other.m_Relocate(other.m_Storage, m_Storage);
        m_Call = std::exchange(other.m_Call, nullptr);
        m_Relocate = std::exchange(other.m_Relocate, nullptr);
    }

    alignas(std::max_align_t) unsigned char m_Storage[Capacity];
    void (*m_Call)(void*, float) = nullptr;
    // Moves the callable to `to` (when not null) and ends it where it was.
    void (*m_Relocate)(void*, void*) = nullptr;
};

}  // namespace platform
