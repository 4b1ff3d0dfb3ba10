#include "platform/tween/tween_manager.h"

#include <algorithm>

#include "platform/scene/world.h"

namespace platform {

Tween& TweenManager::To(std::function<float()> getter, std::function<void(float)> setter,
                        float endValue, TweenDef def) {
    auto tween = std::make_unique<Tween>(def, std::move(getter), std::move(setter), endValue);
    Tween& ref = *tween;
    m_Added.push_back(std::move(tween));
    return ref;
}

int TweenManager::Kill(const GameObject& target, bool complete) {
    int killed = 0;
    for (auto* list : {&m_Tweens, &m_Added}) {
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

size_t TweenManager::Count() const {
    size_t n = 0;
    for (const auto* list : {&m_Tweens, &m_Added}) {
        n += std::count_if(list->begin(), list->end(), [](const auto& t) { return t->IsActive(); });
    }
    return n;
}

void TweenManager::OnUpdate() {
    // Tweens made during this frame first move in the next one.
    const double dt = m_World.Time().DeltaTime();
    const size_t count = m_Tweens.size();
    for (size_t i = 0; i < count; ++i) m_Tweens[i]->Advance(dt);
    std::erase_if(m_Tweens, [](const auto& t) { return !t->IsActive(); });
    for (auto& t : m_Added) m_Tweens.push_back(std::move(t));
    m_Added.clear();
}

void TweenManager::OnObjectDestroyed(GameObject& object) {
    for (auto* list : {&m_Tweens, &m_Added}) {
        for (auto& t : *list) {
            if (t->IsActive() && t->Target() == &object) t->m_Killed = true;
        }
    }
}

}  // namespace platform
