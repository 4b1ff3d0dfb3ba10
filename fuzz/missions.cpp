// The designers' missions.json.
#include "fuzz/fuzz_support.h"
#include "missions/mission_table.h"
#include "platform/log/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Write replaces the last input's file and closes it before giving its path, so Load sees only
    // this input's bytes.
    MissionTable::Load(fuzz::Scratch::Get().Write("data/missions.json", fuzz::Text(data, size)));
    return 0;
}
