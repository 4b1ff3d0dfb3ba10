#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace platform {

/// The one eviction rule of the texture caches (sprites, text labels): while they hold more
/// than `budget` bytes or more than `maxEntries` entries, the least recently used entry goes,
/// except what was handed out in the current `frame` (it may still be waiting to be drawn).
/// An entry has `bytes`, `lastFrame` (the frame it was last handed out) and `lastUse` (a clock
/// of hand-outs); `bytes` is the cache's running total.
template <class Map>
void EvictLeastRecentlyUsed(Map& entries, size_t& bytes, size_t budget, uint64_t frame,
                            size_t maxEntries = std::numeric_limits<size_t>::max()) {
    while (bytes > budget || entries.size() > maxEntries) {
        auto oldest = entries.end();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->second.lastFrame >= frame) continue;
            if (oldest == entries.end() || it->second.lastUse < oldest->second.lastUse) {
                oldest = it;
            }
        }
        if (oldest == entries.end()) return;
        bytes -= oldest->second.bytes;
        entries.erase(oldest);
    }
}

}  // namespace platform
