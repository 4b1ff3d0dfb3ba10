#pragma once

#include <functional>
#include <memory>

#include "platform/scene/ref.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween_apply.h"

namespace platform {

class GameObject;

/// How a looping tween starts its next round.
enum class LoopType { Restart, Incremental };

/// Settings of a value animation.
struct TweenDef {
    /// Seconds of game time for one round.
    double duration = 1;
    /// Curve of the progress.
    Ease ease = Ease::OutQuad;
    /// Extra rounds: 0 plays once, -1 loops forever.
    int loops = 0;
    /// How the next round starts.
    LoopType loopType = LoopType::Restart;
    /// The object the value belongs to; the tween is killed when it is destroyed. May be null.
    GameObject* target = nullptr;
    /// Made before this frame's tween update (in a physics step or a frame hook), it moves in
    /// this frame already instead of the next, so the motion shows in the frame of its cause.
    bool moveThisFrame = false;
};

/// A running animation of a value. Owned by the
/// TweenManager; keep a Ref<Tween> to it, which turns null once the tween is gone.
class Tween {
public:
    /// True when made with TweenDef::moveThisFrame.
    bool MovesThisFrame() const { return m_Def.moveThisFrame; }
    /// Made by TweenManager only. `apply` receives the progress: the eased value of the round
    /// (0 to 1), plus the number of finished rounds for incremental loops.
    Tween(TweenDef def, TweenApply apply);

    /// Runs `call` when the tween starts moving (its first update).
    Tween& OnStart(std::function<void()> call);
    /// Runs `call` after every update of the value.
    Tween& OnUpdate(std::function<void()> call);
    /// Runs `call` once the last round has finished.
    Tween& OnComplete(std::function<void()> call);
    /// Stops the tween; with `complete` the value jumps to its end and OnComplete runs first.
    void Kill(bool complete = false);
    /// Holds the tween where it is.
    void Pause() { m_Playing = false; }
    /// Lets a paused tween go on.
    void Play() { m_Playing = true; }
    /// True until the tween completes or is killed.
    bool IsActive() const { return !m_Killed; }
    /// True while active and not paused.
    bool IsPlaying() const { return !m_Killed && m_Playing; }
    /// The object the tween belongs to, or null.
    GameObject* Target() const { return m_Target.Get(); }
    /// Token whose expiry tells Ref that this tween is gone.
    std::weak_ptr<void> Lifeline() const {
        m_LifelineGiven = true;
        return m_Life;
    }

    /// Advances by `dt` seconds; called by the manager only. Returns false once finished.
    bool Advance(double dt);

private:
    void Apply(float progress);

    TweenDef m_Def;
    Ref<GameObject> m_Target;
    bool m_HasTarget = false;
    // Starts a released tween again as a new one (the manager reuses finished tweens).
    void Reuse(TweenDef def, TweenApply apply);
    // Lets go of the value closure and the callbacks of a finished tween; its Refs turn null.
    void Release();

    TweenApply m_Apply;
    std::function<void()> m_OnStart;
    std::function<void()> m_OnUpdate;
    std::function<void()> m_OnComplete;
    double m_Elapsed = 0;
    int m_Round = 0;
    bool m_Started = false;
    bool m_Playing = true;
    bool m_Killed = false;
    std::shared_ptr<void> m_Life = std::make_shared<char>();
    mutable bool m_LifelineGiven = false;

    friend class TweenManager;
};

}  // namespace platform
