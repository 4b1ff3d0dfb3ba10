/*
 * Keeps one record per started task and drives its coroutine from wait to wait. Start runs a task
 * to its first wait; afterwards ResumeWhere or ResumeExternal continues it, and all of them go
 * through Resume. A task stopped while suspended loses its coroutine at once, one stopped while
 * running when control returns to Resume. The record itself stays listed until Sweep.
 */
#include "platform/time/task_scheduler.h"

#include <algorithm>

namespace platform {

TaskScheduler::~TaskScheduler() {
    for (auto& r : m_Records) {
        if (r->handle) r->handle.destroy();
    }
}

TaskHandle TaskScheduler::Start(Component& owner, Task task) {
    Task::Handle handle = task.Release();
    if (!handle) return {};
    // Must come before the first resume, since the task's waits read the game time through this
    // pointer.
    handle.promise().scheduler = this;
    auto record = std::make_unique<Record>();
    record->id = m_NextId++;
    record->owner = &owner;
    record->handle = handle;
    // The record lives on the heap, so this reference holds even if the task starts others and
    // m_Records reallocates.
    Record& r = *record;
    m_Records.push_back(std::move(record));
    const TaskHandle result{r.id};
    Resume(r);
    return result;
}

void TaskScheduler::Resume(Record& record) {
    record.running = true;
    // A count and not a flag, because a running task may start or resume another; Sweep has to
    // wait for the outermost one.
    ++m_Resuming;
    record.handle.resume();
    --m_Resuming;
    record.running = false;
    // A finished coroutine stays suspended at its end, so its frame still exists and is destroyed
    // here. The same path frees a task that was stopped during its own run.
    if (record.handle.done()) record.stopped = true;
    if (record.stopped) {
        record.handle.destroy();
        record.handle = {};
    }
}

void TaskScheduler::Stop(TaskHandle handle) {
    for (auto& r : m_Records) {
        if (r->id != handle.id || r->stopped) continue;
        r->stopped = true;
        // A running task cannot lose the frame it executes in; it is only marked, and Resume
        // destroys it afterwards.
        if (!r->running) {
            r->handle.destroy();
            r->handle = {};
        }
    }
}

void TaskScheduler::StopAll(const Component& owner) {
    for (auto& r : m_Records) {
        if (r->owner != &owner || r->stopped) continue;
        r->stopped = true;
        if (!r->running) {
            r->handle.destroy();
            r->handle = {};
        }
    }
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
    return std::any_of(m_Records.begin(), m_Records.end(),
                       [&](const auto& r) { return r->id == handle.id && !r->stopped; });
}

size_t TaskScheduler::Count() const {
    return std::count_if(m_Records.begin(), m_Records.end(),
                         [](const auto& r) { return !r->stopped; });
}

void TaskScheduler::ResumeWhere(bool endOfFrame) {
    const double now = m_Time.Time();
    const uint64_t frame = m_Time.FramesBegun();
    // Tasks started while resuming wait for a later pass, as they already ran once.
    const size_t count = m_Records.size();
    // Goes by index, as a resumed task may add records and so invalidate iterators.
    for (size_t i = 0; i < count; ++i) {
        Record& r = *m_Records[i];
        if (r.stopped || r.running) continue;
        TaskWait& wait = r.handle.promise().wait;
        bool due = false;
        switch (wait.kind) {
            case TaskWait::Kind::EndOfFrame:
                due = endOfFrame;
                break;
            case TaskWait::Kind::Seconds:
                // The frame check makes even a wait of 0 seconds begun in frame 7 resume in frame
                // 8 at the earliest.
                due = !endOfFrame && frame > wait.suspendedFrame &&
                      now + GameTime::Epsilon >= wait.resumeAt;
                break;
            case TaskWait::Kind::NextFrame:
                due = !endOfFrame && frame > wait.suspendedFrame;
                break;
            case TaskWait::Kind::Condition:
                // The condition is called only from the frame after the wait began; an empty one
                // counts as met.
                due = !endOfFrame && frame > wait.suspendedFrame &&
                      (!wait.condition || wait.condition());
                break;
            case TaskWait::Kind::External:  // resumed by its facility, ResumeExternal
            case TaskWait::Kind::None:
                break;
        }
        // The condition may have stopped this very task.
        if (due && !r.stopped) Resume(r);
    }
}

void TaskScheduler::ResumeFrameWaits() {
    ResumeWhere(false);
}

void TaskScheduler::ResumeEndOfFrame() {
    ResumeWhere(true);
}

bool TaskScheduler::ResumeExternal(Task::Handle task) {
    for (auto& r : m_Records) {
        if (r->handle.address() != task.address()) continue;
        // The stopped test comes first: a stopped task may have no frame left, and then its
        // promise must not be read.
        if (r->stopped || r->running || r->handle.promise().wait.kind != TaskWait::Kind::External)
            return false;
        // Resuming may add records; `r` is not used after it.
        Resume(*r);
        return true;
    }
    return false;
}

void TaskScheduler::Sweep() {
    // Erasing now would free a record that Resume still writes to once the coroutine returns.
    if (m_Resuming > 0) return;
    std::erase_if(m_Records, [](const auto& r) { return r->stopped && !r->running; });
}

}  // namespace platform
