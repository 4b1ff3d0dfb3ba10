/*
 * Runs the menu chest as two states held in `flag`: counting down, or ready and wobbling. A minute
 * timer refreshes the countdown text, while OnUpdate copies it to the label and tests readiness
 * every frame. A tap on a ready chest goes through ChestClick, which records the opening, draws
 * the rewards and restarts the count, and then through DisplayTreasureOpen, which only shows the
 * result. The last opening lives both in `lastChestOpen` and in the store, and the first frame
 * loads it from there.
 */
#include "rewards/chest_timer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/current_world.h"
#include "app/sound_manager.h"
#include "platform/json/json_text.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "rewards/chest_countdown.h"
#include "rewards/treasure.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"
#include "ui/main_menu.h"

namespace {

// The classic skip back of an opening: two hours.
constexpr uint64_t kTwoHoursTicks = 72'000'000'000;

// The treasure dialogue's component, open or not (the dialogue manager holds it closed).
Treasure* TreasureDialogue() {
    // A closed dialogue has to be found through the manager: ChestClick draws the rewards before
    // DisplayTreasureOpen opens it.
    if (Treasure* open = Treasure::Instance()) return open;
    DialogueManager* dialogues = DialogueManager::Instance();
    platform::GameObject* root =
        dialogues ? dialogues->GetDialogueTransform(DialogueString::treasureDlg) : nullptr;
    return root ? root->GetComponent<Treasure>() : nullptr;
}

}  // namespace

ChestTimer* ChestTimer::Instance() {
    return platform::Instance<ChestTimer>(CurrentWorld());
}

ChestTimer::~ChestTimer() {
    // The worker must be gone before the fields its handler reaches.
    Stop();
}

uint64_t ChestTimer::NowTicks() const {
    const platform::WallClock* clock = GetWorld().Services().clock;
    return clock ? static_cast<uint64_t>(clock->NowTicks()) : 0;
}

bool ChestTimer::IsChestReady() const {
    // The comparison is strict, so a chest with exactly 0 seconds left still waits. A paid opening
    // overrides the clock until ChestClick clears `checkOpenNow`.
    return ChestCountdown::SecondsLeft(NowTicks(), lastChestOpen, msToWait) < 0 || checkOpenNow;
}

void ChestTimer::UpdateRemaining() {
    // While the chest is ready the last text stays frozen, so a late tick changes nothing.
    if (flag) return;
    const float s = ChestCountdown::SecondsLeft(NowTicks(), lastChestOpen, msToWait);
    secondsWait = s;
    strRemain = ChestCountdown::HoursMinutes(s);
}

void ChestTimer::OnFirstFrame() {
    if (chestButton) chestButton->AddListener([this] { OnChestButton(); });
    // Zero stands for no known opening and stays in place when the key is absent or its text does
    // not parse, which leaves the chest ready.
    lastChestOpen = 0;
    if (const platform::KeyValueStore* store = GetWorld().Services().store;
        store && store->HasKey(kLastChestOpen)) {
        const std::string text = store->GetString(kLastChestOpen);
        if (const auto ticks = ChestCountdown::ParseTicks(text)) {
            lastChestOpen = *ticks;
        } else {
            platform::Log::Warning("ChestTimer: the stored opening '" + platform::json::Cut(text) +
                                   "' is not a time; the chest is ready");
        }
    }
    if (IsChestReady()) {
        AnimationWaitOpen();
        flag = true;  // at once, so that the every-frame step does not start a second wobble
    } else {
        flag = false;
        if (m_EffectTreasureClose) m_EffectTreasureClose->SetActive(false);
        // The activation's count may have run before the stored opening was read.
        UpdateRemaining();
    }
}

void ChestTimer::OnUpdate() {
    if (flag) return;
    // The text changes about once a minute, but readiness is tested each frame, so the chest need
    // not wait for the next tick. AnimationWaitOpen then empties the label written here.
    if (m_ChestTimer) m_ChestTimer->SetText(strRemain);
    if (IsChestReady()) {
        AnimationWaitOpen();
        flag = true;
    }
}

void ChestTimer::OnEnable() {
    // OnDisable releases the timer, so each activation has to make a new one.
    StartTask(ShowTimeRemaining());
    // Back from a run: the wobble stopped with the menu, the chest is still ready.
    if (flag) AnimationWaitOpen();
}

void ChestTimer::OnDisable() {
    Stop();
}

void ChestTimer::OnQuit() {
    Stop();
}

void ChestTimer::Stop() {
    if (!t) return;
    t->Stop();
    t.reset();
}

void ChestTimer::t_Tick() {
    if (m_TickOnMain) m_TickOnMain();
}

platform::Task ChestTimer::ShowTimeRemaining() {
    co_await platform::EndOfFrame{};
    // The old timer ends before `m_TickOnMain` is replaced, since its worker calls that function
    // through t_Tick.
    Stop();
    // The worker only posts the tick; the countdown is computed, and read, on the main thread.
    m_TickOnMain = GetWorld().BindToMainThread(*this, [this] { UpdateRemaining(); });
    t = GetWorld().MakePeriodicTimer();
    // One tick a minute is enough for a text that shows hours and minutes.
    t->Start(std::chrono::milliseconds(60000), [this] { t_Tick(); });
    UpdateRemaining();
}

void ChestTimer::OnChestButton() {
    if (!chestButton || !chestButton->IsInteractable()) return;
    // Readiness is read once, before ChestClick ends it. The rewards are drawn there, so they
    // exist by the time the dialogue is displayed.
    if (IsChestReady()) {
        ChestClick();
        DisplayTreasureOpen();
        if (SoundManager* sound = SoundManager::Instance()) sound->SoundOpenChest();
    } else if (DialogueManager* dialogues = DialogueManager::Instance()) {
        dialogues->DisplayDialogue(DialogueString::warningTreasureDlg, 1);
    }
    if (MainMenu* menu = MainMenu::Instance()) menu->DisableAllButton();
}

void ChestTimer::ChestClick() {
    // One reading serves both memory and store, so a restart resumes the same wait.
    const uint64_t now = NowTicks();
    lastChestOpen = now;
    if (platform::KeyValueStore* store = GetWorld().Services().store) {
        store->SetString(kLastChestOpen, std::to_string(static_cast<int64_t>(now)));
    }
    // The treasure is the opening's: paid and saved with it, so that a kill during the show
    // neither loses it nor lets the chest pay it again.
    if (Treasure* treasure = TreasureDialogue()) {
        treasure->DrawRewards();
    } else {
        platform::Log::Warning("ChestTimer: no treasure dialogue; the opening pays nothing");
    }
    // Both must be cleared before the count: a set `checkOpenNow` would keep the chest ready, and
    // a set `flag` would make UpdateRemaining return without a new text.
    checkOpenNow = false;
    flag = false;
    UpdateRemaining();
}

void ChestTimer::OpenNow() {
    // Paid means granted: far enough back for any wait, not only the usual two hours.
    const auto waitTicks =
        static_cast<uint64_t>(std::max(0.0f, msToWait)) * ChestCountdown::kTicksPerMs;
    // The extra second carries the wait past zero, as readiness needs a value below it. A 5 s wait
    // still goes back two hours; a 3 h wait goes back 3 h and 1 s.
    const uint64_t back = std::max(kTwoHoursTicks, waitTicks + 1000 * ChestCountdown::kTicksPerMs);
    const uint64_t now = NowTicks();
    // The guard keeps the unsigned subtraction from wrapping when the clock reads less than
    // `back`.
    const int64_t opened = now > back ? static_cast<int64_t>(now - back) : 0;
    if (platform::KeyValueStore* store = GetWorld().Services().store) {
        store->SetString(kLastChestOpen, std::to_string(opened));
    }
}

void ChestTimer::AnimationWaitOpen() {
    if (m_ChestTimer) m_ChestTimer->SetText("");
    // Each wobble round starts the next, so a second entry without this stop would leave two
    // chains running.
    StopWobble();
    m_Wobble = StartTask(TreasureAnimation(true));
    if (m_EffectTreasureClose) {
        m_EffectTreasureClose->SetActive(true);
        AnimationEffect(*m_EffectTreasureClose);
    }
}

void ChestTimer::StopWobble() {
    // The task stops first so that it cannot begin another round, then the tweens die, and only
    // then is the angle reset, since a live tween would write over it.
    StopTask(m_Wobble);
    m_Wobble = {};
    if (m_TreasureImage) {
        platform::GameObject& chest = m_TreasureImage->Object();
        GetWorld().Tweens().Kill(chest);
        chest.GetTransform().localEulerAngles = {};
    }
}

platform::Task ChestTimer::TreasureAnimation(bool status) {
    if (!status) {
        StopWobble();
        co_return;
    }
    if (m_TreasureImage) {
        platform::GameObject& chest = m_TreasureImage->Object();
        platform::TweenManager& tweens = GetWorld().Tweens();
        // The previous round's last swing gives way to this one.
        tweens.Kill(chest);
        platform::Transform* tr = &chest.GetTransform();
        const platform::TweenDef swing{.duration = 0.5, .ease = easeStyle};
        // The callbacks hold a reference to the chest rather than `this` and check it at each
        // step, so the chain ends quietly if the chest is gone.
        platform::Ref<platform::GameObject> target(&chest);
        // Each swing takes 0.5 s, so the third begins at about 1 s, when the next round is due and
        // cuts it short.
        tweens.Rotate(*tr, {0, 0, 2.5f}, swing).OnComplete([target, swing] {
            platform::GameObject* o = target.Get();
            if (!o) return;
            o->GetWorld()
                .Tweens()
                .Rotate(o->GetTransform(), {0, 0, -5}, swing)
                .OnComplete([target, swing] {
                    if (platform::GameObject* back = target.Get()) {
                        back->GetWorld().Tweens().Rotate(back->GetTransform(), {0, 0, 2.5f}, swing);
                    }
                });
        });
    }
    co_await platform::WaitSeconds{1};
    // The new handle replaces the finished round's, which lets StopWobble reach the round that is
    // now running.
    m_Wobble = StartTask(TreasureAnimation(true));
}

void ChestTimer::AnimationEffect(platform::GameObject& effect) {
    platform::TweenManager& tweens = GetWorld().Tweens();
    // Kills an earlier spin and starts from zero, so repeated calls do not stack rotations on one
    // object.
    tweens.Kill(effect);
    effect.GetTransform().localEulerAngles = {};
    // Linear ease keeps the speed constant, so no pause shows where one 3 s turn meets the next.
    tweens.Rotate(effect.GetTransform(), {0, 0, 360},
                  {.duration = 3,
                   .ease = platform::Ease::Linear,
                   .loops = -1,
                   .loopType = platform::LoopType::Incremental});
}

void ChestTimer::ChangeTreasureImage(platform::Image* image, const std::string& sprite) {
    if (image) image->sprite = sprite;
}

void ChestTimer::DisplayTreasureOpen() {
    // Ends the wobble through the `false` branch, so the open picture does not keep swinging.
    StartTask(TreasureAnimation(false));
    // With fewer than two sprites the picture stays as it is; the effects and the dialogue still
    // follow.
    if (m_TreasureSprite.size() > 1) ChangeTreasureImage(m_TreasureImage, m_TreasureSprite[1]);
    if (m_EffectTreasureOpen) m_EffectTreasureOpen->SetActive(true);
    if (m_EffectTreasureClose) {
        GetWorld().Tweens().Kill(*m_EffectTreasureClose);
        m_EffectTreasureClose->SetActive(false);
    }
    if (DialogueManager* dialogues = DialogueManager::Instance()) {
        dialogues->DisplayDialogue(DialogueString::treasureDlg, 1);
    }
    StartTask(ShowRewardTreasure(1));
}

// Leaves the glow off: AnimationWaitOpen turns it on again when the next wait is over.
void ChestTimer::DisplayTreasureClose() {
    if (!m_TreasureSprite.empty()) ChangeTreasureImage(m_TreasureImage, m_TreasureSprite[0]);
    if (m_EffectTreasureOpen) m_EffectTreasureOpen->SetActive(false);
}

platform::Task ChestTimer::ShowRewardTreasure(float delayTime) {
    co_await platform::WaitSeconds{delayTime};
    // Looks for the live dialogue only after the delay. If it has gone by then, just the display
    // is skipped, because ChestClick has already drawn the rewards.
    if (Treasure* treasure = Treasure::Instance()) treasure->ShowRewardList();
}
