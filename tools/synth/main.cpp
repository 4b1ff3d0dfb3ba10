// Build-time tool: synthesizes the game's sound effects and music loops from sounds.json.

#include <iostream>

#include "synth.h"

int main(int argc, char** argv) {
    return synth::Run(argc, argv, std::cout, std::cerr);
}
