#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "server/store.h"

namespace server {

/// Group commit: writers that arrive together are committed in one transaction, so one durable
/// sync serves many of them. The first writer commits at once; whoever arrives while a commit is
/// out waits and goes into the next one, taken by the first of them to find the store free. No
/// timer: an idle store adds no latency.
///
/// `Write` is the caller's own record (its arguments and, once done, its result). `commit` gets
/// the batch in arrival order, fills in each result and returns once the batch is durable, or
/// throws, which fails every write in that batch with a StoreError. At most `maxInFlight`
/// commits run at once (1 for a store with a single writer connection).
template <typename Write>
class WriteBatch {
public:
    using Commit = std::function<void(std::span<Write* const>)>;

    WriteBatch(size_t maxBatch, size_t maxInFlight, Commit commit)
        : m_MaxBatch(maxBatch < 1 ? 1 : maxBatch),
          m_MaxInFlight(maxInFlight < 1 ? 1 : maxInFlight),
          m_Commit(std::move(commit)) {}
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    /// Returns once the commit that holds `write` is durable; throws StoreError when it failed.
    void Run(Write& write) {
        Slot mine;
        mine.write = &write;
        std::unique_lock lock(m_Mutex);
        m_Queue.push_back(&mine);
        for (;;) {
            if (mine.done) {
                // Each caller gets an error of its own: they are thrown on several threads.
                if (mine.failure) throw StoreError(*mine.failure);
                return;
            }
            // Ours is out with another commit, or the store is busy with as many as it takes.
            if (mine.taken || m_InFlight >= m_MaxInFlight) {
                m_Finished.wait(lock);
                continue;
            }
            // Lead the next batch: it holds ours unless more than a batch was queued before us,
            // in which case we commit theirs and go round again.
            ++m_InFlight;
            std::vector<Slot*> slots;
            while (!m_Queue.empty() && slots.size() < m_MaxBatch) {
                slots.push_back(m_Queue.front());
                slots.back()->taken = true;
                m_Queue.pop_front();
            }
            lock.unlock();
            std::vector<Write*> writes;
            writes.reserve(slots.size());
            for (Slot* slot : slots) writes.push_back(slot->write);
            std::optional<std::string> failure;
            try {
                m_Commit(writes);
            } catch (const std::exception& error) {
                failure = error.what();
            }
            lock.lock();
            for (Slot* slot : slots) {
                slot->failure = failure;
                slot->done = true;
            }
            --m_InFlight;
            m_Finished.notify_all();
        }
    }

    /// Writes waiting for a commit to take them (not those being committed).
    size_t Queued() {
        std::lock_guard lock(m_Mutex);
        return m_Queue.size();
    }

private:
    struct Slot {
        Write* write = nullptr;
        bool taken = false;
        bool done = false;
        std::optional<std::string> failure;
    };

    const size_t m_MaxBatch;
    const size_t m_MaxInFlight;
    const Commit m_Commit;
    std::mutex m_Mutex;
    std::condition_variable m_Finished;
    std::deque<Slot*> m_Queue;
    size_t m_InFlight = 0;
};

}  // namespace server
