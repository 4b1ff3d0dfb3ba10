// The designers' fish.json, read when the pickups' templates are made.
#include "fuzz/fuzz_support.h"
#include "hazards/pickup_builders.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    return 0;
}

// Every input overwrites the same scratch file and gets a World of its own, so a crash replays
// from its one input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Write("data/fish.json", fuzz::Text(data, size));
    platform::World world;
    // Must come before the registration, which finds data/fish.json through this root.
    world.Services().assets = scratch.Root();
    RegisterPickupTemplates(world);
    return 0;
}
