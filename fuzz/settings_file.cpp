// The data folder's settings.json and a --set argument, then the reads the game makes of them.
#include "fuzz/fuzz_support.h"
#include "platform/log/log.h"
#include "platform/settings/settings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    platform::Settings settings;
    settings.MergeFile(fuzz::Scratch::Get().Write("data/settings.json", text), true);
    settings.SetFromArgument(text);
    for (const char* key : {"server.base_url", "net.timeout_seconds", "clock.start", "ads.sim.fill",
                            "store.sim.outcome", ""}) {
        settings.GetString(key);
        settings.GetInt(key);
        settings.GetDouble(key);
        settings.GetBool(key);
    }
    return 0;
}
