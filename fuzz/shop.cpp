// The designers' shop catalogue, shop.json.
#include "fuzz/fuzz_support.h"
#include "platform/log/log.h"
#include "shop/shop_catalogue.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Write stops the run if the file cannot be written, so Load never runs on a half-written
    // catalogue.
    ShopCatalogue::Load(fuzz::Scratch::Get().Write("data/shop.json", fuzz::Text(data, size)));
    return 0;
}
