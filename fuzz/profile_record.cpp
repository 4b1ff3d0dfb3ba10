// The stored profile as the game reads it at start-up: any text, then a save and a read again
// must give the same stored text, or a player's progress drifts from start to start.
#include "app/profile_data.h"
#include "fuzz/fuzz_support.h"
#include "platform/log/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const std::optional<ProfileData> read =
        ProfileData::CreateFromJson(fuzz::Text(data, size), &error);
    if (!read) {
        if (error.empty()) fuzz::Fail("an unreadable profile came without a reason");
        return 0;
    }
    const std::string saved = read->SaveToString();
    const std::optional<ProfileData> again = ProfileData::CreateFromJson(saved, &error);
    if (!again) fuzz::Fail("a saved profile cannot be read back");
    if (again->SaveToString() != saved) fuzz::Fail("a saved profile reads back different");
    return 0;
}
