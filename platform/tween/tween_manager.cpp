/*
 * Creates tweens, advances them once per update and recycles them. The helpers all end in Add,
 * which puts the tween in m_Added; OnUpdate passes it on to m_Tweens and, once finished, to
 * m_Free, from which Add takes it again. Callbacks may start tweens while others advance, because
 * Add leaves m_Tweens alone. Killing only marks a tween, and a later OnUpdate collects it.
 */
#include "platform/tween/tween_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"

namespace platform {

// The reference stays valid while the tween moves between the lists, as they hold pointers. Once
// it has finished, the same object may come back as another tween, so longer use needs a Ref.
Tween& TweenManager::Add(TweenDef def, TweenApply apply) {
    std::unique_ptr<Tween> tween;
    if (m_Free.empty()) {
        tween = std::make_unique<Tween>(def, std::move(apply));
    } else {
        tween = std::move(m_Free.back());
        m_Free.pop_back();
        tween->Reuse(def, std::move(apply));
    }
    Tween& ref = *tween;
    m_Added.push_back(std::move(tween));
    return ref;
}

namespace {

template <class T>
T Lerp(const T& from, const T& to, float p) {
    return from + (to - from) * p;
}

Color Lerp(const Color& from, const Color& to, float p) {
    return {from.r + (to.r - from.r) * p, from.g + (to.g - from.g) * p,
            from.b + (to.b - from.b) * p, from.a + (to.a - from.a) * p};
}

}  // namespace

Tween& TweenManager::To(std::function<float()> getter, std::function<void(float)> setter,
                        float endValue, TweenDef def) {
    // The start value is read once, when the tween is made and not when it first moves. Without a
    // getter it is 0.
    const float from = getter ? getter() : 0.0f;
    return Add(def, [setter = std::move(setter), from, endValue](float p) {
        if (setter) setter(Lerp(from, endValue, p));
    });
}

Tween& TweenManager::To(std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                        Vector2 endValue, TweenDef def) {
    const Vector2 from = getter ? getter() : Vector2{};
    return Add(def, [setter = std::move(setter), from, endValue](float p) {
        if (setter) setter(Lerp(from, endValue, p));
    });
}

Tween& TweenManager::To(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                        Vector3 endValue, TweenDef def) {
    const Vector3 from = getter ? getter() : Vector3{};
    return Add(def, [setter = std::move(setter), from, endValue](float p) {
        if (setter) setter(Lerp(from, endValue, p));
    });
}

Tween& TweenManager::To(std::function<Color()> getter, std::function<void(Color)> setter,
                        Color endValue, TweenDef def) {
    const Color from = getter ? getter() : Color{};
    // The setter and both colours have to fit in TweenApply::Capacity, so one more capture may no
    // longer compile.
    return Add(def, [setter = std::move(setter), from, endValue](float p) {
        if (setter) setter(Lerp(from, endValue, p));
    });
}

Tween& TweenManager::To(std::function<int()> getter, std::function<void(int)> setter, int endValue,
                        TweenDef def) {
    const int from = getter ? getter() : 0;
    return Add(def, [setter = std::move(setter), from, endValue](float p) {
        // Computed in double, since the difference of two ints can overflow an int and a float
        // cannot hold every int. From 10 to 20 at p = 0.26 gives 12.6, which is set as 13.
        const double value = from + (static_cast<double>(endValue) - from) * p;
        if (setter) setter(static_cast<int>(std::lround(value)));
    });
}

Tween& TweenManager::LocalMove(Transform& transform, Vector3 to, TweenDef def) {
    // Replaces any target in `def`. The closures hold a plain pointer to the transform, and
    // Advance checks the target before it applies a value, so the tween ends with the object.
    def.target = &transform.Object();
    Transform* t = &transform;
    return To([t] { return t->localPosition; }, [t](Vector3 v) { t->localPosition = v; }, to, def);
}

Tween& TweenManager::Scale(Transform& transform, Vector3 to, TweenDef def) {
    def.target = &transform.Object();
    Transform* t = &transform;
    return To([t] { return t->localScale; }, [t](Vector3 v) { t->localScale = v; }, to, def);
}

Tween& TweenManager::Rotate(Transform& transform, Vector3 to, TweenDef def) {
    def.target = &transform.Object();
    Transform* t = &transform;
    // Each angle moves straight from start to end, not the shorter way round: 350 to 10 passes
    // through 180.
    return To([t] { return t->localEulerAngles; }, [t](Vector3 v) { t->localEulerAngles = v; }, to,
              def);
}

int TweenManager::Kill(const GameObject& target, bool complete) {
    int killed = 0;
    for (auto* list : {&m_Tweens, &m_Added}) {
        // Completing a tween may run a callback that adds tweens and reallocates m_Added, hence
        // the index and the size read anew. Tweens such a callback starts for the same target are
        // killed and counted too.
        for (size_t i = 0; i < list->size(); ++i) {
            Tween& t = *(*list)[i];
            if (t.IsActive() && t.Target() == &target) {
                t.Kill(complete);
                ++killed;
            }
        }
    }
    return killed;
}

void TweenManager::KillAll() {
    for (auto* list : {&m_Tweens, &m_Added}) {
        // Without completion no callback runs, so the lists cannot change under this loop.
        for (auto& t : *list) t->Kill(false);
    }
}

size_t TweenManager::Count() const {
    size_t n = 0;
    for (const auto* list : {&m_Tweens, &m_Added}) {
        // Killed tweens stay listed until an update collects them, so they are left out here.
        n += std::count_if(list->begin(), list->end(), [](const auto& t) { return t->IsActive(); });
    }
    return n;
}

void TweenManager::OnUpdate() {
    // Tweens made during this frame first move in the next one, unless they asked otherwise.
    for (auto& t : m_Added) {
        if (t->MovesThisFrame()) m_Tweens.push_back(std::move(t));
    }
    // The moves above left null pointers behind. They must go before Advance runs callbacks,
    // because Kill and Count dereference every entry.
    std::erase_if(m_Added, [](const auto& t) { return !t; });
    const double dt = m_World.Time().DeltaTime();
    const size_t count = m_Tweens.size();
    // The result is not needed: a finished tween is marked as killed, and the next loop finds it
    // by that.
    for (size_t i = 0; i < count; ++i) m_Tweens[i]->Advance(dt);
    // Finished tweens wait in the free list; what they captured is let go now.
    for (auto& t : m_Tweens) {
        if (t->IsActive()) continue;
        t->Release();
        m_Free.push_back(std::move(t));
    }
    std::erase_if(m_Tweens, [](const auto& t) { return !t; });
    // Includes tweens that callbacks added during this update; they first move in the next one,
    // even with moveThisFrame set.
    for (auto& t : m_Added) m_Tweens.push_back(std::move(t));
    m_Added.clear();
}

void TweenManager::OnObjectDestroyed(GameObject& object) {
    for (auto* list : {&m_Tweens, &m_Added}) {
        for (auto& t : *list) {
            // Ends the tween without a last value or OnComplete, since the object it would change
            // is going away.
            if (t->IsActive() && t->Target() == &object) t->m_Killed = true;
        }
    }
}

}  // namespace platform
