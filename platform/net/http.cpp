/*
 * Runs HTTP requests through curl's multi interface, driven by the world's updates. Start
 * registers a Transfer and hands it to curl; OnUpdate lets curl work, Finish stores each result,
 * and Deliver then resumes the waiting task or calls the callback. A transfer goes from Running to
 * Finished to Done, and Sweep frees the Done ones, but not while deliveries are under way. In a
 * headless world OnUpdate also blocks until the requests of earlier frames have ended, so that the
 * frame of delivery does not depend on network speed.
 */
#include "platform/net/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/log/log.h"
#include "platform/net/form_encoding.h"
#include "platform/scene/component.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/settings/engine_settings.h"
#include "platform/settings/settings.h"

#ifndef STARFLOE_VERSION
#define STARFLOE_VERSION "0.0.0"
#endif

namespace platform {

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// A headless frame waits this much past a request's own timeout before giving up on it, in
// case curl's timer never fires; curl normally ends the transfer at the timeout itself.
constexpr std::chrono::seconds HeadlessGrace{1};

// curl may call this several times for one reply, so it appends. Returning any other number than
// the bytes handed over would make curl abort the transfer.
size_t AppendBody(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

bool SameNameIgnoringCase(const std::string& a, const char* b) {
    const std::string_view other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// One request, from Start until it is delivered or cancelled. curl holds raw pointers to the
// struct, its body and its error buffer, so it lives on the heap and must not move while the easy
// handle exists.
struct Http::Transfer {
    enum class State {
        // In curl's hands.
        Running,
        // The reply is in, waiting for its delivery.
        Finished,
        // Delivered or cancelled; freed by the next sweep.
        Done,
    };

    HttpRequestId id = 0;
    State state = State::Running;
    std::string url;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    // Starts zeroed, so that Finish can tell from the first byte whether curl wrote a message.
    std::array<char, CURL_ERROR_SIZE> errorText{};
    HttpReply reply;
    // Exactly one receiver: a task, a callback, or (a task form never awaited) none.
    Task::Handle task;
    HttpCallback onReply;
    // Used only to compare addresses when an object is deactivated or destroyed.
    const GameObject* owner = nullptr;
    // Makes Deliver warn when no task took the reply; a callback request without a callback is
    // dropped silently.
    bool forTask = false;
    uint64_t startFrame = 0;
    Clock::time_point deadline;
};

void Http::CurlDeleter::operator()(void* multi) const {
    curl_multi_cleanup(static_cast<CURLM*>(multi));
}

Http& Http::Of(World& world) {
    if (Http* http = world.GetSystem<Http>()) return *http;
    return world.AddSystem(std::make_unique<Http>(world));
}

Http::Http(World& world) : m_World(world) {
    // curl's process-wide set-up, once; it is never undone, as curl asks of programs that may
    // still have handles about at exit.
    static const CURLcode globalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    // m_Multi stays null after a failure. Requests are still accepted then, and Start turns each
    // into a reply with a transport error.
    if (globalInit != CURLE_OK) {
        Log::Error(std::string("HTTP client unavailable: ") + curl_easy_strerror(globalInit));
        return;
    }
    m_Multi.reset(curl_multi_init());
    if (!m_Multi) Log::Error("HTTP client unavailable: curl_multi_init failed");
}

Http::~Http() {
    for (auto& t : m_Transfers) {
        // A task still waiting must not call back into a client that is gone.
        if (t->task) t->task.promise().wait.onStop = nullptr;
        if (t->easy) curl_multi_remove_handle(m_Multi.get(), t->easy.get());
    }
    // Cleans up the easy handles after they have left the multi handle and while that still
    // exists.
    m_Transfers.clear();
}

HttpWait Http::Get(const HttpRequest& request) {
    return StartForTask(request, false);
}

HttpWait Http::Get(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return Get(request);
}

HttpWait Http::PostForm(const HttpRequest& request) {
    return StartForTask(request, true);
}

HttpWait Http::StartForTask(const HttpRequest& request, bool post) {
    const HttpRequestId id = Start(request, post);
    // Find cannot return null here: Start keeps the transfer in the list even when the request
    // failed to start.
    Find(id)->forTask = true;
    return HttpWait(*this, id);
}

HttpRequestId Http::Get(const HttpRequest& request, HttpCallback onReply, const Component* owner) {
    return StartWithCallback(request, false, std::move(onReply), owner);
}

HttpRequestId Http::PostForm(const HttpRequest& request, HttpCallback onReply,
                             const Component* owner) {
    return StartWithCallback(request, true, std::move(onReply), owner);
}

HttpRequestId Http::StartWithCallback(const HttpRequest& request, bool post, HttpCallback onReply,
                                      const Component* owner) {
    // The deactivation that would cancel this request has already happened, so it is refused here.
    // The callback never runs.
    if (owner && !owner->Object().ActiveInHierarchy()) {
        Log::Warning(std::string("HTTP ") + (post ? "POST " : "GET ") + request.url +
                     " not sent: its owner is inactive");
        return 0;
    }
    const HttpRequestId id = Start(request, post);
    Transfer* t = Find(id);
    t->onReply = std::move(onReply);
    t->owner = owner ? &owner->Object() : nullptr;
    return id;
}

double Http::DefaultTimeout() const {
    const auto& key = engine_settings::kNetTimeoutSeconds;
    const double seconds = m_World.GetSettings().Get(key);
    // curl takes a timeout of 0 as no limit at all, so a setting of zero or less gives way to the
    // key's fallback.
    return seconds > 0 ? seconds : key.fallback;
}

// Registers a transfer and returns its new id on every path. A failure to start is stored as a
// Finished transfer, so the receiver hears of it through Deliver like any other result.
HttpRequestId Http::Start(const HttpRequest& request, bool post) {
    auto owned = std::make_unique<Transfer>();
    Transfer& t = *owned;
    t.id = m_NextId++;
    t.startFrame = m_World.Time().FramesBegun();
    t.url = request.url;
    if (!post && !request.form.empty()) {
        // A URL that already has a query is extended: "/list?page=2" with the field sort=name
        // becomes "/list?page=2&sort=name".
        t.url += t.url.find('?') == std::string::npos ? '?' : '&';
        t.url += EncodeForm(request.form);
    }
    const double timeout = request.timeoutSeconds > 0 ? request.timeoutSeconds : DefaultTimeout();
    // Rounded up, so that a tiny timeout does not become 0, which would mean no limit: 0.0004 s is
    // 0.4 ms and gives 1.
    const auto timeoutMs = static_cast<long>(std::ceil(timeout * 1000));
    t.deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Only the pointer moves; `t` still refers to the same Transfer on the heap.
    m_Transfers.push_back(std::move(owned));

    // A request that cannot start fails like one that found no server: on a later update.
    auto fail = [&t](std::string why) {
        t.state = Transfer::State::Finished;
        t.reply.transportError = true;
        t.reply.error = std::move(why);
        t.easy.reset();
        t.headers.reset();
        return t.id;
    };
    if (!m_Multi) return fail("HTTP client unavailable");
    t.easy.reset(curl_easy_init());
    if (!t.easy) return fail("curl_easy_init failed");

    CURL* easy = t.easy.get();
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    // Perform gets the Transfer back from this pointer when curl reports the handle as done.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, static_cast<void*>(&t));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText.data());
    // No signals: the frame loop's thread must never be interrupted by curl's timers.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Starfloe/" STARFLOE_VERSION);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, static_cast<void*>(&t.reply.body));

    curl_slist* list = nullptr;
    auto addHeader = [&list](const std::string& line) {
        // curl_slist_append returns null on failure and leaves the old list as it was, so `list`
        // is replaced only on success.
        if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
    };
    bool ownContentType = false;
    for (const HttpHeader& header : request.headers) {
        // A line break would begin a header line of its own, and a colon in the name would shift
        // where the value starts. Only this header is left out; the request still goes.
        if (header.name.find_first_of(":\r\n") != std::string::npos ||
            header.value.find_first_of("\r\n") != std::string::npos) {
            Log::Warning("HTTP header " + header.name + " not sent: it would break the request");
            continue;
        }
        ownContentType = ownContentType || SameNameIgnoringCase(header.name, "Content-Type");
        addHeader(header.name + ": " + header.value);
    }
    if (post) {
        const std::string body = EncodeForm(request.form);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size has to be set before COPYPOSTFIELDS, which copies that many bytes during the
        // call. The copy is needed because `body` ends with this block.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
        if (!ownContentType) addHeader("Content-Type: application/x-www-form-urlencoded");
        // Our forms are small: no round trip asking the server whether it wants them.
        addHeader("Expect:");
    }
    // curl does not copy the list, so the transfer keeps it for as long as the easy handle may use
    // it; Finish and Drop therefore reset `easy` before `headers`.
    t.headers.reset(list);
    if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    if (curl_multi_add_handle(m_Multi.get(), easy) != CURLM_OK)
        return fail("curl_multi_add_handle failed");
    return t.id;
}

// Also finds a Done transfer that has not been swept yet, so callers to whom that matters must
// check the state.
Http::Transfer* Http::Find(HttpRequestId id) const {
    for (const auto& t : m_Transfers) {
        if (t->id == id) return t.get();
    }
    return nullptr;
}

// Makes `task` the receiver of the reply. A request that is already Finished can still be attached
// and is delivered by a later update; false means that it is over or unknown.
bool Http::Attach(HttpRequestId id, Task::Handle task) {
    Transfer* t = Find(id);
    if (!t || t->state == Transfer::State::Done) return false;
    t->task = task;
    // Once cancelled, the transfer holds no task handle, so Deliver cannot resume a task that was
    // stopped.
    task.promise().wait.onStop = [this, id] { Cancel(id); };
    return true;
}

// Deliver resumes the task while m_Delivering is raised, so the transfer, though Done, has not
// been freed when the reply is taken during that resumption.
HttpReply Http::TakeReply(HttpRequestId id) {
    Transfer* t = Find(id);
    if (!t) {
        Log::Error("HTTP reply lost: request " + std::to_string(id) + " is unknown");
        return HttpReply{.transportError = true, .error = "request lost", .status = 0, .body = {}};
    }
    return std::move(t->reply);
}

// The receiver is not told. An unknown or Done id has no effect, so a callback may cancel its own
// request.
void Http::Cancel(HttpRequestId id) {
    Transfer* t = Find(id);
    if (!t || t->state == Transfer::State::Done) return;
    Drop(*t);
    Sweep();
}

// Only marks the transfer Done and leaves freeing it to Sweep, because OnObjectDeactivated calls
// this while looping over m_Transfers.
void Http::Drop(Transfer& t) {
    if (t.easy) curl_multi_remove_handle(m_Multi.get(), t.easy.get());
    t.easy.reset();
    t.headers.reset();
    t.task = {};
    t.onReply = nullptr;
    t.state = Transfer::State::Done;
}

// A reply that is in but not delivered still counts as pending. Inside its own callback the
// request no longer does, as Deliver marks it Done first.
bool Http::IsPending(HttpRequestId id) const {
    const Transfer* t = Find(id);
    return t && t->state != Transfer::State::Done;
}

size_t Http::PendingCount() const {
    return std::count_if(m_Transfers.begin(), m_Transfers.end(),
                         [](const auto& t) { return t->state != Transfer::State::Done; });
}

// Moves the transfers on as far as they go without blocking, then collects those that ended. No
// receiver runs here; Finish only stores results.
void Http::Perform() {
    if (!m_Multi) return;
    int running = 0;
    curl_multi_perform(m_Multi.get(), &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_Multi.get(), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Read before Finish removes the handle, which frees the message.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        char* priv = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &priv);
        if (auto* t = static_cast<Transfer*>(static_cast<void*>(priv))) Finish(*t, result);
    }
}

void Http::Finish(Transfer& t, int curlResult) {
    const auto result = static_cast<CURLcode>(curlResult);
    long status = 0;
    // Has to be read before the easy handle is reset below.
    curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(m_Multi.get(), t.easy.get());
    // Any HTTP status counts as a reply, 404 as well as 200; only a failure of the transfer itself
    // sets transportError.
    if (result == CURLE_OK) {
        t.reply.status = static_cast<int>(status);
    } else {
        t.reply.transportError = true;
        // The buffer holds the more specific message, but curl may leave it empty.
        t.reply.error = t.errorText[0] ? t.errorText.data() : curl_easy_strerror(result);
        t.reply.status = 0;
        // Part of the body may have arrived before the failure; a failed reply must not carry it.
        t.reply.body.clear();
    }
    t.easy.reset();
    t.headers.reset();
    t.state = Transfer::State::Finished;
}

// Blocks until no transfer started before `frame` is Running. Each round finds the earliest time
// limit among them and sleeps in curl until there is network activity or that limit is reached.
// Overdue transfers are ended here as timed out, so the loop finishes even if curl never reports
// them.
void Http::WaitForEarlierFrames(uint64_t frame) {
    for (;;) {
        std::optional<Clock::time_point> limit;
        for (const auto& t : m_Transfers) {
            if (t->state != Transfer::State::Running || t->startFrame >= frame) continue;
            // A request with a timeout of 5 s is given up 6 s after its start.
            const Clock::time_point end = t->deadline + HeadlessGrace;
            if (!limit || end < *limit) limit = end;
        }
        if (!limit) return;
        const Clock::time_point now = Clock::now();
        if (now >= *limit) {
            for (const auto& t : m_Transfers) {
                if (t->state == Transfer::State::Running && t->startFrame < frame &&
                    now >= t->deadline + HeadlessGrace)
                    Finish(*t, CURLE_OPERATION_TIMEDOUT);
            }
            continue;
        }
        // Rounded up, because a remaining 0.4 ms cut to 0 would make the loop spin without
        // sleeping. The minimum below keeps the value within the int that curl takes.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*limit - now).count();
        curl_multi_poll(m_Multi.get(), nullptr, 0,
                        static_cast<int>(std::min<int64_t>(wait, INT_MAX)), nullptr);
        Perform();
    }
}

void Http::OnUpdate() {
    const uint64_t frame = m_World.Time().FramesBegun();
    const bool headless = m_World.Services().headless;
    Perform();
    if (headless) WaitForEarlierFrames(frame);
    // In request order; what a delivery starts waits for a later update.
    ++m_Delivering;
    // Receivers may append transfers during the loop, and these lie beyond `count`. Nothing is
    // erased meanwhile, so the indexes below it stay valid.
    const size_t count = m_Transfers.size();
    for (size_t i = 0; i < count; ++i) {
        Transfer& t = *m_Transfers[i];
        if (t.state != Transfer::State::Finished) continue;
        // A request can be Finished within its own frame, for instance when it failed to start;
        // headless delivery still waits for a later frame.
        if (headless && t.startFrame >= frame) continue;
        Deliver(t);
    }
    --m_Delivering;
    Sweep();
}

void Http::Deliver(Transfer& t) {
    // Done first: whatever the receiver does, this request is over.
    t.state = Transfer::State::Done;
    if (t.task) {
        // Emptied before resuming, since the task may end during the call and its handle must not
        // be used again.
        const Task::Handle task = std::exchange(t.task, {});
        // The task takes the reply in HttpWait::await_resume.
        m_World.Tasks().ResumeExternal(task);
    } else if (t.onReply) {
        // Moved into a local, so that whatever the callback captured is released right after the
        // call instead of at the next sweep.
        const HttpCallback onReply = std::move(t.onReply);
        t.onReply = nullptr;
        onReply(t.reply);
    } else if (t.forTask) {
        Log::Warning("HTTP reply from " + t.url + " dropped: no task awaited it");
    }
}

void Http::Sweep() {
    // A receiver may call Cancel, which sweeps. Erasing then would shift the transfers that
    // OnUpdate is still indexing; it sweeps itself once the loop is over.
    if (m_Delivering > 0) return;
    std::erase_if(m_Transfers, [](const auto& t) { return t->state == Transfer::State::Done; });
}

// Drops the callback requests whose owner is this object. Requests without an owner, which include
// those of the task forms, are not touched here.
void Http::OnObjectDeactivated(GameObject& object) {
    for (const auto& t : m_Transfers) {
        if (t->owner == &object && t->state != Transfer::State::Done) Drop(*t);
    }
    Sweep();
}

// A later object may get the same address, so no pending transfer may keep this one as its owner.
void Http::OnObjectDestroyed(GameObject& object) {
    OnObjectDeactivated(object);
}

}  // namespace platform
