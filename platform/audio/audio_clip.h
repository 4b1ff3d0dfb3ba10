#pragma once

#include <memory>
#include <string>

struct Mix_Chunk;

namespace platform {

/// Frees a Mix_Chunk; the mixer must still be open.
struct MixChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
};

/// A loaded sound: its decoded samples (owned), its name and its length. Clips are owned by the
/// AudioDevice and live until it closes; everyone else holds plain pointers.
class AudioClip {
public:
    /// Takes ownership of `chunk`, which is null when there is no mixer to decode for.
    AudioClip(std::string name, float seconds, std::unique_ptr<Mix_Chunk, MixChunkDeleter> chunk);

    /// The file name without ".wav" ("getFish_1").
    const std::string& Name() const { return m_Name; }
    /// Length of one pass in seconds.
    float Duration() const { return m_Seconds; }
    /// The samples in the mixer's format, or null without a mixer. Owned by the clip.
    Mix_Chunk* Chunk() const { return m_Chunk.get(); }

private:
    std::string m_Name;
    float m_Seconds;
    std::unique_ptr<Mix_Chunk, MixChunkDeleter> m_Chunk;
};

}  // namespace platform
