#pragma once

// The synth tool, which the build runs to make the game's sounds from assets/audio/sounds.json.

#include <ostream>

namespace synth {

/// `synth SOUNDS.json OUT_DIR [--report]`: returns the exit code; each error is one line on `err`.
int Run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace synth
