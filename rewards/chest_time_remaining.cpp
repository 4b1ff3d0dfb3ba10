/*
 * Counts down to the time of day stored in the user profile and writes the result to a label. The
 * first frame shows a waiting text, then ShowTimeRemaining reads the target once and starts the
 * timer. Ticks refresh `ts` on the main thread, while the slower UpdateInfo loop copies `ts` to
 * the label, so the text can lag behind the count.
 */
#include "rewards/chest_time_remaining.h"

#include <chrono>
#include <cmath>

#include "app/current_world.h"
#include "app/user_profile.h"
#include "platform/scene/instance.h"
#include "platform/scene/world.h"
#include "platform/time/wall_clock.h"
#include "platform/ui/text_label.h"
#include "rewards/chest_countdown.h"
#include "ui/game_texts.h"

TimeRemaining* TimeRemaining::Instance() {
    return platform::Instance<TimeRemaining>(CurrentWorld());
}

TimeRemaining::~TimeRemaining() {
    Stop();
}

void TimeRemaining::OnFirstFrame() {
    GetWorld().SetInstance(this);
    UpdateTimeRemaining(GameTexts::Of(GetWorld()).Text("chest.wait_for_checking"));
    StartTask(ShowTimeRemaining());
}

void TimeRemaining::OnDisable() {
    Stop();
}

void TimeRemaining::Stop() {
    if (!t) return;
    t->Stop();
    t.reset();
}

void TimeRemaining::UpdateTimeRemaining(const std::string& texts) {
    if (m_Remaining) m_Remaining->SetText(texts);
}

int64_t TimeRemaining::GetDateTime() const {
    const UserProfile* profile = UserProfile::Instance();
    if (!profile) return 0;
    const auto& timer = profile->datas.timer;
    // Day 1 at 02:03:04 gives 86400 + 7200 + 180 + 4 = 93784; widening first keeps the products in
    // 64 bits.
    return int64_t{timer.day} * 86400 + int64_t{timer.hour} * 3600 + int64_t{timer.minute} * 60 +
           timer.second;
}

void TimeRemaining::ComputeRemaining() {
    const platform::WallClock* clock = GetWorld().Services().clock;
    // Without a clock `ts` keeps its last value.
    if (!clock) return;
    const platform::TimeOfDay now = clock->Now();
    // To the next time the clock shows the stored time of day: a day of 0 or a time past
    // midnight never makes it negative.
    ts = ChestCountdown::SecondsUntilTimeOfDay(
        dateTime, int64_t{now.hour} * 3600 + now.minute * 60 + now.second);
}

platform::Task TimeRemaining::ShowTimeRemaining() {
    co_await platform::EndOfFrame{};
    dateTime = GetDateTime();
    // An old timer must end before `m_TickOnMain` is replaced, because its callback reads that
    // function.
    Stop();
    m_TickOnMain = GetWorld().BindToMainThread(*this, [this] { ComputeRemaining(); });
    t = GetWorld().MakePeriodicTimer();
    const auto period = std::chrono::milliseconds(std::lround(timeCountDown * 1000));
    // Computed before the label is written, or the first text would show a stale `ts`.
    ComputeRemaining();
    UpdateTimeRemaining(ChestCountdown::HoursColonMinutes(ts));
    t->Start(period, [this] {
        if (m_TickOnMain) m_TickOnMain();
    });
    StartTask(UpdateInfo());
}

platform::Task TimeRemaining::UpdateInfo() {
    while (true) {
        co_await platform::WaitSeconds{timeCountDown * 60.0};
        UpdateTimeRemaining(ChestCountdown::HoursColonMinutes(ts));
    }
}
