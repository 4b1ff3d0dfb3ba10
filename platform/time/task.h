#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

class TaskScheduler;

/// Wait for this many seconds of game time (resumes in the first frame at or after the moment).
struct WaitSeconds {
    double seconds = 0;
};
/// Wait until the condition holds; checked once a frame, from the next frame on.
struct WaitUntil {
    /// `condition` may capture only plain values (pointers, references, numbers): GCC 12
    /// destroys the temporaries of a co_await expression twice, which would free a captured
    /// Ref or string twice. Read such things through `this` instead.
    template <class F>
    WaitUntil(F condition) : condition(std::move(condition)) {  // NOLINT: made in co_await
        static_assert(std::is_trivially_destructible_v<F>,
                      "a WaitUntil condition may capture only plain values");
    }
    std::function<bool()> condition;
};
/// Wait for the next frame.
struct NextFrame {};
/// Wait until the end of this frame, after drawing.
struct EndOfFrame {};

/// What a suspended task waits for; read by the scheduler.
struct TaskWait {
    enum class Kind { None, Seconds, Condition, NextFrame, EndOfFrame, External };
    Kind kind = Kind::None;
    double resumeAt = 0;
    uint64_t suspendedFrame = 0;
    std::function<bool()> condition;
    /// External waits: called if the task is freed while it waits, so that the facility that
    /// would resume it lets go. The facility clears it when the wait ends.
    std::function<void()> onStop;
};

/// A wait that another facility completes (an HTTP reply): its own awaiter, whose
/// await_suspend(Task::Handle) hands the task over; the facility later resumes the task through
/// TaskScheduler::ResumeExternal. Trivially copyable, since GCC 12 may destroy the temporaries
/// of a co_await twice.
template <class W>
concept ExternalWait = std::is_trivially_copyable_v<W> && W::IsExternalTaskWait;

/// A resumable task: a coroutine that co_awaits WaitSeconds, WaitUntil, NextFrame, EndOfFrame or
/// an ExternalWait (an HTTP reply).
/// Write it as a member function returning Task and hand it to Component::StartTask.
class Task {
public:
    struct promise_type {
        TaskScheduler* scheduler = nullptr;
        TaskWait wait;
        bool failed = false;

        ~promise_type() {
            if (wait.onStop) wait.onStop();
        }
        Task get_return_object() { return Task{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            promise_type& promise;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitSeconds w);
        Awaiter await_transform(WaitUntil&& w);
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(EndOfFrame);
        template <ExternalWait W>
        W await_transform(W w) {
            BeginExternalWait();
            return w;
        }
        void BeginExternalWait();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& other) noexcept : m_Handle(std::exchange(other.m_Handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            if (m_Handle) m_Handle.destroy();
            m_Handle = std::exchange(other.m_Handle, {});
        }
        return *this;
    }
    ~Task() {
        if (m_Handle) m_Handle.destroy();
    }
    /// Gives up the coroutine to the scheduler, which then owns it.
    Handle Release() { return std::exchange(m_Handle, {}); }

private:
    explicit Task(Handle handle) : m_Handle(handle) {}
    Handle m_Handle;
};

/// Names a started task so that it can be stopped; empty when the start failed.
struct TaskHandle {
    uint64_t id = 0;
    /// True when the handle names a task that was started.
    explicit operator bool() const { return id != 0; }
};

}  // namespace platform
