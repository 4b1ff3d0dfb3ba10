/*
 * Turns two time-sorted lists of requests into files as game time passes. Each TakeDue call moves
 * a cursor past the requests that have come due: screenshots are read back on the calling thread
 * and queued for a writer thread that encodes them, while dumps are written on the spot. Both
 * threads count their own failures and Failures adds them up, so the sum is final only after
 * Finish has seen the writer idle.
 */
#include "app/capture_schedule.h"

#include <SDL.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/log/log.h"
#include "platform/render/render_system.h"
#include "platform/render/render_target.h"
#include "platform/time/game_time.h"
#include "platform/ui/scene_dump.h"

namespace {

// TakeDue stops at the first request that is not yet due, so an unsorted list would hold back
// later entries. The stable sort keeps requests for the same moment in the order given.
std::vector<TimedPath> InTimeOrder(std::vector<TimedPath> requests) {
    std::stable_sort(requests.begin(), requests.end(),
                     [](const TimedPath& a, const TimedPath& b) { return a.seconds < b.seconds; });
    return requests;
}

// Frames waiting beside the one being written; a run that asks for a shot every frame waits for
// the encoding rather than holding every frame in memory.
constexpr size_t kMaxWaiting = 2;

}  // namespace

// Encodes and writes the taken frames one after another, in the order they were taken.
class CaptureSchedule::Writer {
public:
    Writer() : m_Thread([this] { Run(); }) {}
    // Writes what is still waiting, then ends.
    ~Writer() {
        {
            // Set under the mutex, so that the writer cannot miss it between testing its condition
            // and going to sleep.
            const std::lock_guard lock(m_Mutex);
            m_Stopping = true;
        }
        m_Changed.notify_all();
        m_Thread.join();
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Blocks the caller while the queue is full. With shot 1 being encoded and shots 2 and 3
    // waiting, adding shot 4 waits until shot 1 is done and shot 2 has left the queue.
    void Add(platform::FramePixels frame, std::filesystem::path file) {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait(lock, [this] { return m_Waiting.size() < kMaxWaiting; });
        m_Waiting.push_back({std::move(frame), std::move(file)});
        m_Changed.notify_all();
    }
    void WaitUntilWritten() {
        std::unique_lock lock(m_Mutex);
        // An empty queue is not enough: the last shot leaves it before its encoding starts.
        m_Changed.wait(lock, [this] { return m_Waiting.empty() && !m_Writing; });
    }
    int Failures() const {
        const std::lock_guard lock(m_Mutex);
        return m_Failures;
    }

private:
    struct Shot {
        platform::FramePixels frame;
        std::filesystem::path file;
    };

    void Run() {
        Write();
        // SDL keeps a thread's error text until told; this thread is not one of SDL's own.
        SDL_TLSCleanup();
    }
    void Write() {
        std::unique_lock lock(m_Mutex);
        for (;;) {
            m_Changed.wait(lock, [this] { return m_Stopping || !m_Waiting.empty(); });
            // Past the wait, an empty queue means that the end was asked for; shots still queued
            // at that point are written first.
            if (m_Waiting.empty()) return;
            Shot shot = std::move(m_Waiting.front());
            m_Waiting.pop_front();
            // Set before the lock is released, so that WaitUntilWritten cannot find an empty queue
            // and an idle writer while this shot is in hand.
            m_Writing = true;
            lock.unlock();
            // The shot's place is free already, so a blocked Add can go on during the encoding.
            m_Changed.notify_all();
            const bool written = platform::RenderTarget::WritePNG(*shot.frame, shot.file);
            // Frees the pixels while the lock is not held.
            shot.frame.reset();
            lock.lock();
            m_Writing = false;
            if (!written) ++m_Failures;
            m_Changed.notify_all();
        }
    }

    mutable std::mutex m_Mutex;
    // Shared by the waits for room, for work and for idleness, hence notify_all: waking a single
    // thread could pick one whose condition does not hold.
    std::condition_variable m_Changed;
    std::deque<Shot> m_Waiting;
    bool m_Writing = false;
    bool m_Stopping = false;
    int m_Failures = 0;
    std::thread m_Thread;  // last, so that it starts once the rest is made
};

CaptureSchedule::CaptureSchedule(std::vector<TimedPath> screenshots, std::vector<TimedPath> dumps)
    : m_Shots(InTimeOrder(std::move(screenshots))), m_Dumps(InTimeOrder(std::move(dumps))) {}

// Defined here because destroying m_Writer needs the complete Writer type, which the header only
// declares.
CaptureSchedule::~CaptureSchedule() = default;

void CaptureSchedule::TakeDue(double now, const platform::World& world,
                              platform::RenderSystem* render, const platform::RenderTarget* target,
                              int width, int height) {
    // Summed frame steps can end a hair early: ten steps of 0.1 give 0.9999999999999999, and the
    // margin is there so that a request for 1 s is still met in that frame.
    const double due = now + platform::GameTime::Epsilon;
    bool drawn = false;
    // A long frame can make several shots due: with requests at 1.00 and 1.02 and a frame ending
    // at 1.05, both are read from one draw.
    while (m_NextShot < m_Shots.size() && m_Shots[m_NextShot].seconds <= due) {
        if (!drawn && render) render->DrawNow();
        drawn = true;
        const std::filesystem::path& file = m_Shots[m_NextShot].path;
        // Moves on before the outcome is known, so a failed shot is counted once and not tried
        // again.
        ++m_NextShot;
        if (!target) {
            platform::Log::Error("Screenshot " + file.string() + " not written: nothing is drawn");
            ++m_Failures;
            continue;
        }
        platform::FramePixels frame = target->ReadFrame();
        if (!frame) {
            platform::Log::Error("Screenshot " + file.string() +
                                 " not written: the frame could not be read (" + SDL_GetError() +
                                 ")");
            ++m_Failures;
            continue;
        }
        if (!m_Writer) m_Writer = std::make_unique<Writer>();
        m_Writer->Add(std::move(frame), file);
    }
    while (m_NextDump < m_Dumps.size() && m_Dumps[m_NextDump].seconds <= due) {
        const int w = target ? target->PixelWidth() : width;
        const int h = target ? target->PixelHeight() : height;
        if (!platform::SceneDump::Write(world, w, h, m_Dumps[m_NextDump].path)) ++m_Failures;
        ++m_NextDump;
    }
}

void CaptureSchedule::Finish() {
    if (m_Writer) m_Writer->WaitUntilWritten();
}

int CaptureSchedule::Failures() const {
    return m_Failures + (m_Writer ? m_Writer->Failures() : 0);
}
