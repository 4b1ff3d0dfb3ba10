#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/scene/component.h"
#include "platform/time/periodic_timer.h"

namespace platform {
class TextLabel;
}

/// A label counting down to the time of day at which the profile was made, every day.
class TimeRemaining : public platform::Component {
public:
    /// The live label, or null.
    static TimeRemaining* Instance();

    platform::TextLabel* m_Remaining = nullptr;
    /// The profile's stored day and time of day, in seconds.
    int64_t dateTime = 0;
    /// The base period: the timer ticks every `timeCountDown` s, the label changes every
    /// `timeCountDown` minutes.
    float timeCountDown = 1;
    /// The timer; made on the first frame.
    std::unique_ptr<platform::PeriodicTimer> t;
    /// Seconds left, as last computed; never negative.
    int64_t ts = 0;

    ~TimeRemaining() override;
    /// Shows `texts`.
    void UpdateTimeRemaining(const std::string& texts);
    /// The profile's day, hour, minute and second, in seconds.
    int64_t GetDateTime() const;
    /// Stops and releases the timer.
    void Stop();
    /// Starts the timer at the end of the frame and shows the time left.
    platform::Task ShowTimeRemaining();
    /// Shows the time left every `timeCountDown` minutes.
    platform::Task UpdateInfo();

protected:
    void OnFirstFrame() override;
    void OnDisable() override;

private:
    void ComputeRemaining();
    std::function<void()> m_TickOnMain;
};
