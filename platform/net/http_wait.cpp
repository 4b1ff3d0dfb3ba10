#include "platform/net/http_wait.h"

#include "platform/net/http.h"

namespace platform {

bool HttpWait::await_suspend(Task::Handle task) {
    m_Task = task;
    return m_Http->Attach(m_Id, task);
}

HttpReply HttpWait::await_resume() {
    // The wait is over: stopping the task from now on has nothing to cancel.
    if (m_Task) m_Task.promise().wait.onStop = nullptr;
    return m_Http->TakeReply(m_Id);
}

}  // namespace platform
