/*
 * Turns each co_await in a task into a TaskWait in the coroutine's promise, which the scheduler
 * reads to decide when to resume it. Each wait starts from an empty record, so nothing of the
 * previous one remains, and notes the frame it began in. An exception that leaves the task body is
 * logged here and ends the task.
 */
#include "platform/time/task.h"

#include <string>

#include "platform/log/log.h"
#include "platform/time/task_scheduler.h"

namespace platform {

void Task::promise_type::unhandled_exception() {
    failed = true;
    try {
        // Rethrown so that the handlers below can tell a std::exception, which carries a text,
        // from anything else.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Task stopped by an error: ") + e.what());
    } catch (...) {
        Log::Error("Task stopped by an unknown error");
    }
}

Task::promise_type::Awaiter Task::promise_type::await_transform(WaitSeconds w) {
    wait = {};
    wait.kind = TaskWait::Kind::Seconds;
    // An absolute moment: at game time 10.0 a wait of 1.5 seconds is due at 11.5. The scheduler
    // pointer is set by then, as a task stays suspended until TaskScheduler::Start fills it in.
    wait.resumeAt = scheduler->Time().Time() + w.seconds;
    wait.suspendedFrame = scheduler->Time().FramesBegun();
    return {*this};
}

Task::promise_type::Awaiter Task::promise_type::await_transform(WaitUntil&& w) {
    wait = {};
    wait.kind = TaskWait::Kind::Condition;
    wait.condition = std::move(w.condition);
    wait.suspendedFrame = scheduler->Time().FramesBegun();
    return {*this};
}

Task::promise_type::Awaiter Task::promise_type::await_transform(NextFrame) {
    wait = {};
    wait.kind = TaskWait::Kind::NextFrame;
    wait.suspendedFrame = scheduler->Time().FramesBegun();
    return {*this};
}

Task::promise_type::Awaiter Task::promise_type::await_transform(EndOfFrame) {
    wait = {};
    wait.kind = TaskWait::Kind::EndOfFrame;
    wait.suspendedFrame = scheduler->Time().FramesBegun();
    return {*this};
}

void Task::promise_type::BeginExternalWait() {
    wait = {};
    wait.kind = TaskWait::Kind::External;
    wait.suspendedFrame = scheduler->Time().FramesBegun();
}

}  // namespace platform
