/*
 * Runs a timed offer to continue a run. Enabling the component starts an integer tween that
 * rewrites the label. From there either the tween completes, which withdraws the button, asks for
 * an interstitial and ends the game, or a tap stops the tween and asks for the revival
 * advertisement, so that a count stopped in time cannot end the game as well. Disabling the
 * component stops the count and switches the button back on for the next opening.
 */
#include "results/dialog_continue_play.h"

#include <string>

#include "app/current_world.h"
#include "app/sound_manager.h"
#include "monetisation/velo_admob.h"
#include "platform/scene/instance.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "run/game.h"
#include "ui/uis_manager.h"

DialogContinuePlay* DialogContinuePlay::Instance() {
    return platform::Instance<DialogContinuePlay>(CurrentWorld());
}

void DialogContinuePlay::OnFirstFrame() {
    if (!btnContinue) return;
    btnContinue->AddListener([this] {
        if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
        if (UIsManager* screens = UIsManager::Instance()) {
            // Switched off before the request goes out, so a second tap cannot ask for another
            // advertisement.
            screens->ChangeStatusButton(btnContinue, false);
        }
        ContinuePlaying();
    });
}

void DialogContinuePlay::OnEnable() {
    if (UIsManager::Instance()) CountDownAnimation(m_SecondCountDown);
}

void DialogContinuePlay::OnDisable() {
    // Nothing of this opening may reach the next one, or the next run.
    DisableTweener();
    if (UIsManager* screens = UIsManager::Instance())
        screens->ChangeStatusButton(btnContinue, true);
}

void DialogContinuePlay::Withdraw() {
    DisableTweener();
    if (UIsManager* screens = UIsManager::Instance())
        screens->ChangeStatusButton(btnContinue, false);
}

void DialogContinuePlay::CountDownAnimation(int startCount) {
    m_Shown = startCount;
    if (m_TxtCountDown) m_TxtCountDown->SetText(std::to_string(startCount));
    platform::Tween& countdown = GetWorld().Tweens().To(
        [this] { return m_Shown; },
        [this](int value) {
            m_Shown = value;
            if (m_TxtCountDown) m_TxtCountDown->SetText(std::to_string(value));
        },
        0, {.duration = static_cast<double>(startCount), .ease = easeStyle, .target = &Object()});
    countdown.OnComplete([this] {
        // The offer is over: a late tap on Continue must not revive under the tally.
        Withdraw();
        if (Velo_Admob* ads = Velo_Admob::Instance()) ads->ShowInterstitial();
        if (Game* game = Game::Instance()) game->GameOver();
    });
    // Held as a Ref, and DisableTweener checks it for null, because the tween may be gone before
    // the dialogue closes.
    tweenCountDown = &countdown;
}

void DialogContinuePlay::DisableTweener() {
    platform::Tween* countdown = tweenCountDown.Get();
    if (countdown && countdown->IsActive() && countdown->IsPlaying()) countdown->Kill(false);
}

void DialogContinuePlay::ContinuePlaying() {
    DisableTweener();
    Game* game = Game::Instance();
    if (game && game->isDead) return;  // too late: the run has ended
    // Marked before the advertisement is asked for, so the flag is already set however soon the
    // reward arrives.
    if (game) game->viewVideoRevival = true;
    if (Velo_Admob* ads = Velo_Admob::Instance()) ads->VideoRewardRevivalAds();
}
