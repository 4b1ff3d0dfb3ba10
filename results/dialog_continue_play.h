#pragma once

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace platform {
class Button;
class TextLabel;
}  // namespace platform

/// The continue offer after a hit: a countdown from 5, and Continue, which asks for the revival
/// advertisement. When the count runs out, an interstitial and the game over follow.
class DialogContinuePlay : public platform::Component {
public:
    /// The live dialogue, or null.
    static DialogContinuePlay* Instance();

    platform::Button* btnContinue = nullptr;
    platform::TextLabel* m_TxtCountDown = nullptr;
    /// Where the count starts, and its length in seconds.
    int32_t m_SecondCountDown = 5;
    platform::Ease easeStyle = platform::Ease::Linear;
    /// The running countdown.
    platform::Ref<platform::Tween> tweenCountDown;

    /// Counts down from `startCount` to 0 over as many seconds.
    void CountDownAnimation(int startCount);
    /// Stops a running countdown without its ending.
    void DisableTweener();
    /// Asks for the revival advertisement.
    void ContinuePlaying();
    /// The offer is being taken away (the run is over): the count stops and Continue no longer
    /// answers until the dialogue opens again.
    void Withdraw();

protected:
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_Shown = 0;
};
