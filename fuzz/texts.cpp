// The designers' texts.json: every line the game shows.
#include "fuzz/fuzz_support.h"
#include "platform/log/log.h"
#include "ui/game_texts.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameTexts::Load(fuzz::Scratch::Get().Write("data/texts.json", fuzz::Text(data, size)));
    return 0;
}
