/*
 * A sound clip takes over its decoded samples and hands them back to SDL_mixer when it is
 * destroyed.
 */
#include "platform/audio/audio_clip.h"

#include <SDL_mixer.h>

#include <utility>

namespace platform {

void MixChunkDeleter::operator()(Mix_Chunk* chunk) const {
    Mix_FreeChunk(chunk);
}

AudioClip::AudioClip(std::string name, float seconds,
                     std::unique_ptr<Mix_Chunk, MixChunkDeleter> chunk)
    : m_Name(std::move(name)), m_Seconds(seconds), m_Chunk(std::move(chunk)) {}

}  // namespace platform
