#pragma once

#include <memory>
#include <vector>

#include "platform/time/game_time.h"
#include "platform/time/task.h"

namespace platform {

class Component;

/// Runs the resumable tasks of one world and owns their coroutine frames.
class TaskScheduler {
public:
    /// Uses `time` (owned by the world) for the waits.
    explicit TaskScheduler(const GameTime& time) : m_Time(time) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// Takes the task, runs it up to its first wait, and binds it to `owner`.
    TaskHandle Start(Component& owner, Task task);
    /// Stops one task; a finished or unknown handle is ignored.
    void Stop(TaskHandle handle);
    /// Stops every task of `owner`.
    void StopAll(const Component& owner);
    /// True while the task runs or waits.
    bool IsRunning(TaskHandle handle) const;
    /// Number of tasks that run or wait.
    size_t Count() const;

    /// Resumes the tasks waiting for seconds, a condition or the next frame; once a frame.
    void ResumeFrameWaits();
    /// Resumes the tasks waiting for the end of this frame.
    void ResumeEndOfFrame();
    /// Resumes `task` if it waits for another facility (an ExternalWait) and was not stopped;
    /// called by that facility once what the task waits for is there. False when it does not.
    bool ResumeExternal(Task::Handle task);
    /// Frees every stopped or finished coroutine that is not running.
    void Sweep();

    /// The game time the waits are measured in.
    const GameTime& Time() const { return m_Time; }

private:
    struct Record {
        uint64_t id = 0;
        const Component* owner = nullptr;
        Task::Handle handle;
        bool running = false;
        bool stopped = false;
    };

    void Resume(Record& record);
    void ResumeWhere(bool endOfFrame);

    const GameTime& m_Time;
    std::vector<std::unique_ptr<Record>> m_Records;
    uint64_t m_NextId = 1;
    int m_Resuming = 0;
};

}  // namespace platform
