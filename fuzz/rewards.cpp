// The designers' rewards.json.
#include "fuzz/fuzz_support.h"
#include "platform/log/log.h"
#include "rewards/reward_data.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file is truncated on each write, so a short input leaves no tail of a longer one before
    // it.
    RewardData::Load(fuzz::Scratch::Get().Write("data/rewards.json", fuzz::Text(data, size)));
    return 0;
}
