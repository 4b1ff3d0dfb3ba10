#include "platform/tween/tween.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/time/game_time.h"

namespace platform {

Tween::Tween(TweenDef def, TweenApply apply)
    : m_Def(def),
      m_Target(def.target),
      m_HasTarget(def.target != nullptr),
      m_Apply(std::move(apply)) {}

void Tween::Reuse(TweenDef def, TweenApply apply) {
    m_Def = def;
    m_Target = def.target;
    m_HasTarget = def.target != nullptr;
    m_Apply = std::move(apply);
    m_OnStart = nullptr;
    m_OnUpdate = nullptr;
    m_OnComplete = nullptr;
    m_Elapsed = 0;
    m_Round = 0;
    m_Started = false;
    m_Playing = true;
    m_Killed = false;
}

void Tween::Release() {
    // Refs to a finished tween turn null now, and never see the tween it becomes next.
    if (m_LifelineGiven) {
        m_Life = std::make_shared<char>();
        m_LifelineGiven = false;
    }
    m_Apply.Reset();
    m_OnStart = nullptr;
    m_OnUpdate = nullptr;
    m_OnComplete = nullptr;
    m_Target = nullptr;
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
    const float eased = Evaluate(m_Def.ease, progress);
    const float rounds = m_Def.loopType == LoopType::Incremental ? static_cast<float>(m_Round) : 0;
    if (m_Apply) m_Apply(rounds + eased);
}

void Tween::Kill(bool complete) {
    if (m_Killed) return;
    m_Killed = true;
    if (complete) {
        // Completing runs the remaining rounds at once (an endless loop ends this round).
        if (m_Def.loops > 0) m_Round = m_Def.loops;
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
        // The same slack as the waits of tasks, so that a float duration such as 1.2f ends in
        // the frame it is due and not one later.
        const bool roundDone = m_Elapsed + GameTime::Epsilon >= duration;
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
        // A zero-length looping tween moves one round a frame; others apply the new round.
        if (duration <= 0) return true;
    }
}

}  // namespace platform
