#pragma once

// Filters and the effects applied to a whole sound after its voices are mixed.

#include "tools/synth/sound.h"

namespace synth {

/// One-pole low-pass coefficient for a cutoff in Hz.
double OnePole(double hz);

/// Seconds after the input stops until the echo has died away (-80 dB).
double EchoTail(const Echo& e);
/// Feedback delay: each repeat `feedback` times the one before, darkened by the low-pass.
void ApplyEcho(const Echo& e, Audio& audio);

/// Seconds after the input stops until the reverb has died away (-80 dB).
double ReverbTail(const Reverb& r);
/// A small Schroeder room (four damped combs, two all-passes), wider tunings on the right.
void ApplyReverb(const Reverb& r, Audio& audio);

}  // namespace synth
