// The designers' waves.json.
#include "fuzz/fuzz_support.h"
#include "hazards/wave_data.h"
#include "platform/log/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto waves = wave_data::Parse(fuzz::Text(data, size), "waves.json");
    // The game keeps the waves whose obstacles it knows; a file of none must still give waves.
    const auto kept = wave_data::KeepKnownTemplates(
        waves, [](std::string_view name) { return name.starts_with("Meteorite"); }, "waves.json");
    if (kept.empty()) fuzz::Fail("no waves left to play");
    return 0;
}
