// The artists' art_outlines.json, read against the real sprites when the obstacles are made.
#include "fuzz/fuzz_support.h"
#include "hazards/obstacle_builders.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    const fuzz::Scratch& scratch = fuzz::Scratch::Get();
    std::error_code ec;
    // Made once, as the scratch folder lasts for the whole process: the real sprites then stand
    // beside the data folder, as they do under the assets folder.
    std::filesystem::create_directory_symlink(
        std::filesystem::path(STARFLOE_SOURCE_DIR) / "assets" / "sprites",
        scratch.Root() / "sprites", ec);
    if (ec) fuzz::Fail("cannot link the sprites");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::Scratch& scratch = fuzz::Scratch::Get();
    scratch.Write("data/art_outlines.json", fuzz::Text(data, size));
    platform::World world;
    // Must come before the registration, which then finds both the outlines just written and the
    // linked sprites under one root.
    world.Services().assets = scratch.Root();
    RegisterObstacleTemplates(world);
    return 0;
}
