#pragma once

#include "platform/net/http_types.h"
#include "platform/time/task.h"

namespace platform {

class Http;

/// The reply of a request started by Http::Get or Http::PostForm, awaited in a component's task:
/// `HttpReply reply = co_await http.Get(request);`. The task resumes on the main thread when
/// the reply is delivered; if the task stops first (stopped, or its object deactivated or
/// destroyed), the request is cancelled and nothing is delivered. Await it at once, in the
/// expression that made it; one that is never awaited completes unheard.
class [[nodiscard]] HttpWait {
public:
    /// Marks this type as a wait that Http completes (see ExternalWait).
    static constexpr bool IsExternalTaskWait = true;

    /// Made by Http only.
    HttpWait(Http& http, HttpRequestId id) : m_Http(&http), m_Id(id) {}

    /// Never ready before the task suspends: replies arrive from the frame loop.
    bool await_ready() const noexcept { return false; }
    /// Hands the suspended task to Http, which resumes it with the reply (at once, with a
    /// transport error, if the request is already gone).
    bool await_suspend(Task::Handle task);
    /// The reply, taken from Http.
    HttpReply await_resume();

private:
    Http* m_Http;
    HttpRequestId m_Id;
    Task::Handle m_Task;
};

}  // namespace platform
