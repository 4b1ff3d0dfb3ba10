/*
 * Runs the menu's gift box, with the button's interactable flag as the state that most methods
 * test first. While the box waits, a one-second timer posts UpdateRemaining to the main thread and
 * OnUpdate shows the text and looks for the end of the wait. A tap only asks for an advertisement;
 * CheckOpen later records the opening through ChestClick, which starts the wait, and then displays
 * the lucky chest. ReadyOpen and CannotOpen switch the looks, including the idle motion.
 */
#include "rewards/gift_box_timer.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "app/current_world.h"
#include "app/sound_manager.h"
#include "monetisation/velo_admob.h"
#include "platform/json/json_text.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "ui/dialogue_manager.h"
#include "ui/dialogue_string.h"

using platform::Log;

namespace {

constexpr uint64_t kTicksPerMs = platform::WallClock::TicksPerSecond / 1000;
// What OpenNow puts back: two hours.
constexpr int64_t kTwoHoursTicks = 72'000'000'000;

// "4m 59s". Rounded to whole seconds before the split, so 4m 59.6s reads "5m 00s", never
// "4m 60s". The wait can be over a moment before the frame makes the box ready: that reads 0.
std::string MinutesAndSeconds(float secondsLeft) {
    const long total = secondsLeft > 0 ? std::lround(secondsLeft) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ldm %02lds", total / 60, total % 60);
    return text;
}

bool ParseTicks(const std::string& text, uint64_t& ticks) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, ticks);
    // The whole text must be digits that fit 64 bits: "12x" stops early and is refused, as are a
    // sign, a leading space and an empty text.
    return error == std::errc() && stop == end && !text.empty();
}

}  // namespace

GiftBoxTimer* GiftBoxTimer::Instance() {
    return platform::Instance<GiftBoxTimer>(CurrentWorld());
}

uint64_t GiftBoxTimer::NowTicks() const {
    // Stands in when the world has no clock, so the wait still runs on real time.
    static const platform::SystemWallClock systemClock;
    const platform::WallClock* clock = GetWorld().Services().clock;
    return static_cast<uint64_t>((clock ? *clock : systemClock).NowTicks());
}

float GiftBoxTimer::SecondsLeft() const {
    // Unsigned: an opening stored after now (the clock set back) wraps to a huge elapsed time,
    // so the box is ready rather than stuck for as long as the clock went back.
    const uint64_t elapsedMs = (NowTicks() - lastGiftOpen) / kTicksPerMs;
    // An opening 61,500 ms ago leaves (300000 - 61500) / 1000 = 238.5 s, which reads "3m 59s"
    // after rounding.
    return (msToWait - static_cast<float>(elapsedMs)) / 1000.0f;
}

bool GiftBoxTimer::IsChestReady() const {
    // Strictly below zero: at exactly 300,000 ms the box still waits, one millisecond later it is
    // ready.
    return SecondsLeft() < 0;
}

void GiftBoxTimer::OnEnable() {
    StartTask(ShowTimeRemaining());
    // Back on the menu after a run: a ready box moves again.
    if (m_ViewAds && m_ViewAds->ActiveSelf()) StartIdleMotion();
}

void GiftBoxTimer::OnFirstFrame() {
    if (btnGiftBox) btnGiftBox->AddListener([this] { OnGiftBoxClick(); });
    platform::KeyValueStore* store = GetWorld().Services().store;
    if (store && store->HasKey(kLastOpenKey)) {
        const std::string text = store->GetString(kLastOpenKey);
        if (!ParseTicks(text, lastGiftOpen)) {
            // A refused text such as "12x" has already put 12 into the field, so it must be reset.
            lastGiftOpen = 0;
            Log::Warning(std::string("Gift box: \"") + kLastOpenKey + "\" holds \"" +
                         platform::json::Cut(text) + "\", not a time; the gift box is ready");
        }
        // Starts from the waiting look; the readiness test below brings the gift back if the
        // stored wait is over.
        CannotOpen();
    } else {
        if (btnGiftBox) btnGiftBox->SetInteractable(true);
        ReadyOpen();
    }
    if (IsChestReady()) {
        ReadyOpen();
    } else if (btnGiftBox) {
        // Turning the button off is what starts the countdown display, since OnUpdate and
        // UpdateRemaining both return while it is interactable.
        btnGiftBox->SetInteractable(false);
    }
}

void GiftBoxTimer::OnUpdate() {
    if (!btnGiftBox || btnGiftBox->IsInteractable()) return;
    // The label is set only when the text differs, although this runs every frame.
    if (m_GiftTimer && m_GiftTimer->Text() != strRemain) m_GiftTimer->SetText(strRemain);
    if (IsChestReady()) {
        // Empties the label written just above; the interactable flag then ends this per-frame
        // work until the next wait.
        ReadyOpen();
        btnGiftBox->SetInteractable(true);
    }
}

void GiftBoxTimer::OnDisable() {
    Stop();
    StopIdleMotion();
}

void GiftBoxTimer::OnQuit() {
    Stop();
}

void GiftBoxTimer::OnGiftBoxClick() {
    if (!btnGiftBox || !btnGiftBox->IsInteractable()) return;
    if (SoundManager* sound = SoundManager::Instance()) sound->SoundClickButton();
    // The clock is asked again, so an interactable button alone does not start an advertisement.
    if (!IsChestReady()) return;
    btnGiftBox->SetInteractable(false);
    // No opening is recorded yet. That is left to CheckOpen, so an advertisement without its
    // reward does not start the wait.
    if (Velo_Admob* ads = Velo_Admob::GetInstance()) {
        ads->VideoRewardViewAds();
    } else {
        Log::Warning("Gift box: no ads component, no advertisement to watch");
    }
}

void GiftBoxTimer::CheckOpen() {
    // Recorded before the dialogue is looked up, so the wait starts even when no dialogue manager
    // exists.
    ChestClick();
    if (DialogueManager* dialogues = DialogueManager::Instance()) {
        dialogues->DisplayDialogue(DialogueString::luckyChestGame, 1);
    } else {
        Log::Warning("Gift box: no dialogue manager, the lucky chest stays closed");
    }
}

void GiftBoxTimer::ChestClick() {
    const uint64_t now = NowTicks();
    lastGiftOpen = now;
    // Stored at once: quitting during the advertisement's reward must not give a second one.
    if (platform::KeyValueStore* store = GetWorld().Services().store) {
        store->SetString(kLastOpenKey, std::to_string(static_cast<int64_t>(now)));
    } else {
        Log::Warning("Gift box: no store, the opening is not kept");
    }
    // Must come before UpdateRemaining, which does nothing for an interactable button. The text
    // then reads "5m 00s" at once instead of keeping the end of the previous wait.
    if (btnGiftBox) btnGiftBox->SetInteractable(false);
    CannotOpen();
    UpdateRemaining();
}

void GiftBoxTimer::UpdateStatus(bool status) {
    // The readiness test stops a menu that enables its buttons from ending a wait early.
    if (btnGiftBox && IsChestReady()) btnGiftBox->SetInteractable(status);
}

void GiftBoxTimer::UpdateRemaining() {
    if (!btnGiftBox || btnGiftBox->IsInteractable()) return;
    strRemain = MinutesAndSeconds(SecondsLeft());
}

// Changes the looks only, as CannotOpen does; the interactable flag is left to the callers.
void GiftBoxTimer::ReadyOpen() {
    if (m_GiftTimer) m_GiftTimer->SetText("");
    if (m_ViewAds) m_ViewAds->SetActive(true);
    if (imgGiftBox) imgGiftBox->SetActive(true);
    StartIdleMotion();
}

void GiftBoxTimer::CannotOpen() {
    StopIdleMotion();
    if (m_ViewAds) m_ViewAds->SetActive(false);
    if (imgGiftBox) imgGiftBox->SetActive(false);
}

void GiftBoxTimer::OpenNow() {
    platform::KeyValueStore* store = GetWorld().Services().store;
    if (!store) return;
    // Two hours is well beyond the five-minute wait, so a first frame that loads this value finds
    // the box ready.
    const int64_t then = static_cast<int64_t>(NowTicks()) - kTwoHoursTicks;
    store->SetString(kLastOpenKey, std::to_string(then));
}

platform::Task GiftBoxTimer::ShowTimeRemaining() {
    co_await platform::EndOfFrame{};
    // A running timer must end before `m_PostTick` is replaced, because its worker calls that
    // function.
    Stop();
    t = GetWorld().MakePeriodicTimer();
    // Set before Start, as t_Tick calls it without a check.
    m_PostTick = GetWorld().BindToMainThread(*this, [this] { UpdateRemaining(); });
    t->Start(std::chrono::milliseconds(1000), [this] { t_Tick(); });
    UpdateRemaining();
}

void GiftBoxTimer::t_Tick() {
    // Worker thread: the button, the clock reading and the text all wait for the main thread.
    m_PostTick();
}

void GiftBoxTimer::Stop() {
    // Makes repeated calls harmless, as when OnDisable and OnQuit both run.
    if (!t) return;
    t->Stop();
    t.reset();
}

void GiftBoxTimer::StartIdleMotion() {
    // A second start without the kill would leave two loops fighting over one scale.
    StopIdleMotion();
    platform::TweenManager& tweens = GetWorld().Tweens();
    // Both motions are driven by a phase that runs evenly from 0 to 1 in 1.6 s and then repeats.
    const platform::TweenDef loop{.duration = 1.6, .ease = platform::Ease::Linear, .loops = -1};
    if (m_ViewAds) {
        platform::Transform& badge = m_ViewAds->GetTransform();
        platform::TweenDef def = loop;
        def.target = m_ViewAds;
        m_BadgePulse = &tweens.To(
            [] { return 0.0f; },
            [&badge](float phase) {
                // One full sine per loop: scale 1 at phase 0, 1.1 at 0.25, 0.9 at 0.75 and 1 again
                // at the end, so the repeat shows no jump.
                const float s = 1 + 0.1f * std::sin(2 * std::numbers::pi_v<float> * phase);
                badge.localScale = {s, s, 1};
            },
            1.0f, def);
    }
    if (imgGiftBox) {
        platform::Transform& gift = imgGiftBox->GetTransform();
        platform::TweenDef def = loop;
        def.target = imgGiftBox;
        // A short shake, then a rest, like a present that wants opening.
        m_GiftWobble =
            &tweens.To([] { return 0.0f; },
                       [&gift](float phase) {
                           // The shake fills the first 35% of the loop, 0.56 s; after that `shake`
                           // stays at 1 and the factor (1 - shake) holds the angle at 0.
                           const float shake = phase < 0.35f ? phase / 0.35f : 1;
                           // Two swings that fade out from 9 degrees: at shake 0.125 the angle is
                           // 9 * 0.875 * 1 = 7.875.
                           const float angle =
                               9 * (1 - shake) * std::sin(4 * std::numbers::pi_v<float> * shake);
                           gift.localEulerAngles = {0, 0, angle};
                       },
                       1.0f, def);
    }
}

void GiftBoxTimer::StopIdleMotion() {
    // The tweens die before the neutral pose is restored, since a kill in mid-loop leaves the last
    // scale and angle behind.
    if (platform::Tween* pulse = m_BadgePulse.Get()) pulse->Kill();
    if (platform::Tween* wobble = m_GiftWobble.Get()) wobble->Kill();
    m_BadgePulse.Reset();
    m_GiftWobble.Reset();
    if (m_ViewAds) m_ViewAds->GetTransform().localScale = {1, 1, 1};
    if (imgGiftBox) imgGiftBox->GetTransform().localEulerAngles = {0, 0, 0};
}
