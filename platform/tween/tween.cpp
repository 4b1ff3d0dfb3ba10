#include "platform/tween/tween.h"

#include <algorithm>

#include "platform/scene/game_object.h"

namespace platform {

Tween::Tween(TweenDef def, std::function<float()> getter, std::function<void(float)> setter,
             float endValue)
    : m_Def(def),
      m_Target(def.target),
      m_HasTarget(def.target != nullptr),
      m_Getter(std::move(getter)),
      m_Setter(std::move(setter)),
      m_End(endValue) {
    m_Start = m_Getter ? m_Getter() : 0.0f;
}

Tween& Tween::OnStart(std::function<void()> call) {
    m_OnStart = std::move(call);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> call) {
    m_OnUpdate = std::move(call);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> call) {
    m_OnComplete = std::move(call);
    return *this;
}

void Tween::Apply(float progress) {
    if (m_Setter) m_Setter(m_Start + (m_End - m_Start) * Evaluate(m_Def.ease, progress));
}

void Tween::Kill(bool complete) {
    if (m_Killed) return;
    m_Killed = true;
    if (complete) {
        Apply(1);
        if (m_OnComplete) m_OnComplete();
    }
}

bool Tween::Advance(double dt) {
    if (m_Killed) return false;
    // The object behind the value is gone: never touch it again.
    if (m_HasTarget && !m_Target) {
        m_Killed = true;
        return false;
    }
    if (!m_Playing) return true;
    if (!m_Started) {
        m_Started = true;
        if (m_OnStart) m_OnStart();
        if (m_Killed) return false;
    }
    m_Elapsed += dt;
    const double duration = std::max(m_Def.duration, 0.0);
    while (true) {
        const bool roundDone = m_Elapsed + 1e-9 >= duration;
        Apply(duration <= 0 ? 1.0f : static_cast<float>(std::min(m_Elapsed / duration, 1.0)));
        if (m_OnUpdate) m_OnUpdate();
        if (m_Killed) return false;
        if (!roundDone) return true;
        const bool moreRounds = m_Def.loops < 0 || m_Round < m_Def.loops;
        if (!moreRounds) {
            m_Killed = true;
            if (m_OnComplete) m_OnComplete();
            return false;
        }
        ++m_Round;
        m_Elapsed -= duration;
        if (m_Def.loopType == LoopType::Incremental) {
            const float delta = m_End - m_Start;
            m_Start = m_End;
            m_End += delta;
        }
        // A zero-length looping tween moves one round a frame; others apply the new round.
        if (duration <= 0) return true;
    }
}

}  // namespace platform
