#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace platform {

/// How many bytes a texture cache (sprites, text labels) may keep: a number of screens' worth of
/// pixels at the output size, and never less than what the last frame drew with a quarter to
/// spare, so that a steady frame never makes its textures again, at any window size, and the
/// cache stays flat while the frames stay alike.
class TextureBudget {
public:
    /// `screens` full screens of 4-byte pixels; `fallbackBytes` until an output size is known.
    TextureBudget(double screens, size_t fallbackBytes)
        : m_Screens(screens), m_Base(fallbackBytes) {}

    /// Sizes the budget for an output of `width` x `height` pixels.
    void SetOutputSize(int width, int height) {
        if (m_Fixed || width <= 0 || height <= 0) return;
        m_Base = static_cast<size_t>(m_Screens * static_cast<double>(width) *
                                     static_cast<double>(height) * 4);
    }
    /// Fixes the screens' part at `bytes`, whatever the output size.
    void SetBytes(size_t bytes) {
        m_Base = bytes;
        m_Fixed = true;
    }
    /// Notes a texture of `bytes` handed out for the first time in this frame.
    void Used(size_t bytes) { m_FrameBytes += bytes; }
    /// Starts a new frame: the one that ends becomes the working set to keep.
    void BeginFrame() {
        m_LastFrameBytes = m_FrameBytes;
        m_FrameBytes = 0;
        ++m_Frame;
    }
    /// The bytes the cache may keep now.
    size_t Limit() const { return std::max(m_Base, m_LastFrameBytes + m_LastFrameBytes / 4); }
    /// The screens' part of the limit.
    size_t BaseBytes() const { return m_Base; }
    /// What the last whole frame drew.
    size_t LastFrameBytes() const { return m_LastFrameBytes; }
    /// Number of the current frame (from 1).
    uint64_t Frame() const { return m_Frame; }

private:
    double m_Screens;
    size_t m_Base;
    bool m_Fixed = false;
    size_t m_FrameBytes = 0;
    size_t m_LastFrameBytes = 0;
    uint64_t m_Frame = 1;
};

/// The one eviction rule of the texture caches: while they hold more than `budget` bytes or
/// more than `maxEntries` entries, the least recently used entry goes, except what was handed
/// out in the current `frame` (it may still be waiting to be drawn). An entry has `bytes`,
/// `lastFrame` (the frame it was last handed out) and `lastUse` (a clock of hand-outs); `bytes`
/// is the cache's running total.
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
