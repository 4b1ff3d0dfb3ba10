#include "app/capture_schedule.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/render/render_system.h"
#include "platform/render/render_target.h"
#include "platform/time/game_time.h"
#include "platform/ui/scene_dump.h"

namespace {

std::vector<TimedPath> InTimeOrder(std::vector<TimedPath> requests) {
    std::stable_sort(requests.begin(), requests.end(),
                     [](const TimedPath& a, const TimedPath& b) { return a.seconds < b.seconds; });
    return requests;
}

}  // namespace

CaptureSchedule::CaptureSchedule(std::vector<TimedPath> screenshots, std::vector<TimedPath> dumps)
    : m_Shots(InTimeOrder(std::move(screenshots))), m_Dumps(InTimeOrder(std::move(dumps))) {}

void CaptureSchedule::TakeDue(double now, const platform::World& world,
                              platform::RenderSystem* render, const platform::RenderTarget* target,
                              int width, int height) {
    const double due = now + platform::GameTime::Epsilon;
    bool drawn = false;
    while (m_NextShot < m_Shots.size() && m_Shots[m_NextShot].seconds <= due) {
        if (!drawn && render) render->DrawNow();
        drawn = true;
        const std::filesystem::path& file = m_Shots[m_NextShot].path;
        if (!target) {
            platform::Log::Error("Screenshot " + file.string() + " not written: nothing is drawn");
            ++m_Failures;
        } else if (!target->SavePNG(file)) {
            ++m_Failures;
        }
        ++m_NextShot;
    }
    while (m_NextDump < m_Dumps.size() && m_Dumps[m_NextDump].seconds <= due) {
        const int w = target ? target->PixelWidth() : width;
        const int h = target ? target->PixelHeight() : height;
        if (!platform::SceneDump::Write(world, w, h, m_Dumps[m_NextDump].path)) ++m_Failures;
        ++m_NextDump;
    }
}
