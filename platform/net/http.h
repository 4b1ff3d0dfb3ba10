#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/http_types.h"
#include "platform/net/http_wait.h"
#include "platform/scene/world_system.h"
#include "platform/time/task.h"

namespace platform {

class Component;
class World;

/// The world's HTTP client over libcurl's multi interface: GET, and POST of URL-encoded forms,
/// many requests in flight at once. Transfers advance in OnUpdate on the main thread, which is
/// also where every reply is delivered (a task resumed or a callback run). In a window a reply is
/// delivered in the first update after it arrives. In a headless world a reply is delivered in
/// the frame after its request, never sooner or later: that frame's update waits for the
/// requests of earlier frames to finish, each bounded by its timeout. Owned by its World.
class Http final : public WorldSystem {
public:
    /// The world's client, added now if it has none. Call it from a component hook, not while
    /// the world is driving its systems.
    static Http& Of(World& world);

    /// Works for `world`, which owns this system.
    explicit Http(World& world);
    ~Http() override;
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    /// Starts a GET now; co_await the result in a component's task for the reply.
    HttpWait Get(const HttpRequest& request);
    /// Starts a GET of `url` with no extra header and the default timeout; co_await it.
    HttpWait Get(const std::string& url);
    /// Starts a POST of the request's form now; co_await the result in a task for the reply.
    HttpWait PostForm(const HttpRequest& request);

    /// Starts a GET now; `onReply` runs on a later update with the reply. With an `owner`, the
    /// request belongs to it like a task: it is cancelled when the owner's object is deactivated
    /// or destroyed.
    HttpRequestId Get(const HttpRequest& request, HttpCallback onReply,
                      const Component* owner = nullptr);
    /// Starts a POST of the request's form now; `onReply` and `owner` as for Get.
    HttpRequestId PostForm(const HttpRequest& request, HttpCallback onReply,
                           const Component* owner = nullptr);
    /// Cancels a request: its transfer ends now and nothing is delivered. A finished or unknown
    /// id is ignored.
    void Cancel(HttpRequestId id);
    /// True while the request is in flight or its reply waits for delivery.
    bool IsPending(HttpRequestId id) const;
    /// Number of requests in flight or waiting for delivery.
    size_t PendingCount() const;

    /// Advances the transfers and delivers the replies that are due.
    void OnUpdate() override;
    /// Cancels the callback requests owned by components of `object`.
    void OnObjectDeactivated(GameObject& object) override;
    /// Cancels the callback requests owned by components of `object`.
    void OnObjectDestroyed(GameObject& object) override;

private:
    friend class HttpWait;
    struct Transfer;
    struct CurlDeleter {
        void operator()(void* multi) const;
    };
    using Clock = std::chrono::steady_clock;

    HttpRequestId Start(const HttpRequest& request, bool post);
    HttpWait StartForTask(const HttpRequest& request, bool post);
    HttpRequestId StartWithCallback(const HttpRequest& request, bool post, HttpCallback onReply,
                                    const Component* owner);
    Transfer* Find(HttpRequestId id) const;
    bool Attach(HttpRequestId id, Task::Handle task);
    HttpReply TakeReply(HttpRequestId id);
    void Perform();
    void Finish(Transfer& transfer, int curlResult);
    void WaitForEarlierFrames(uint64_t frame);
    void Deliver(Transfer& transfer);
    void Drop(Transfer& transfer);
    void Sweep();
    double DefaultTimeout() const;

    World& m_World;
    std::unique_ptr<void, CurlDeleter> m_Multi;
    std::vector<std::unique_ptr<Transfer>> m_Transfers;
    HttpRequestId m_NextId = 1;
    int m_Delivering = 0;
};

}  // namespace platform
