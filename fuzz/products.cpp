// The designers' products.json, read by the in-app store component as the game creates it.
#include "fuzz/fuzz_support.h"
#include "monetisation/velo_in_app.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Write("data/products.json", fuzz::Text(data, size));
    platform::World world;
    world.Services().assets = scratch.Root();
    world.CreateObject("InApp").AddComponent<Velo_InApp>();
    return 0;
}
