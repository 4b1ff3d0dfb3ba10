#pragma once

// Level meters for matching the sounds to each other: K-weighted loudness (BS.1770, in LUFS) and
// the true peak between samples. A mono sound is measured as the game plays it, on both speakers,
// so that effects and the stereo music read on one scale.

#include "tools/synth/sound.h"

namespace synth {

/// Loudness window, seconds: about how long the ear takes to judge a sound's level.
inline constexpr double kLoudnessWindow = 0.4;

/// Loudest `kLoudnessWindow` of a one-shot (silence around it), in LUFS; -200 for silence.
double MomentaryMax(const Audio& audio);
/// Gated loudness of a loop over all its passes (the windows run across the seam), in LUFS.
double LoopLoudness(const Audio& audio);
/// `MomentaryMax` for a one-shot, `LoopLoudness` for a loop.
double Loudness(const Audio& audio, bool loop);
/// Largest absolute value of the signal between and at the samples (4x oversampled), linear.
/// A loop's seam counts as well.
double TruePeak(const Audio& audio, bool loop);

}  // namespace synth
