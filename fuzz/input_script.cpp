// A QA input script: whatever the file holds, the events come sorted, at no negative time, and
// a text event carries only whole UTF-8 characters.
#include "platform/input/input_script.h"

#include <cmath>

#include "fuzz/fuzz_support.h"
#include "platform/log/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    const platform::InputScript script = platform::ParseInputScript(text, "fuzz.txt");
    double last = 0;
    for (const platform::ScriptEvent& event : script.events) {
        if (!(event.time >= last) || !std::isfinite(event.time)) fuzz::Fail("events out of order");
        last = event.time;
        if (event.kind == platform::ScriptEvent::Kind::Text &&
            platform::WholeUtf8(event.text) != event.text)
            fuzz::Fail("a text event holds bytes that are not whole UTF-8 characters");
    }
    size_t dropped = 0;
    const std::string whole = platform::WholeUtf8(text, &dropped);
    if (whole.size() + dropped > text.size()) fuzz::Fail("whole characters grew the text");
    if (platform::WholeUtf8(whole) != whole) fuzz::Fail("whole characters are not whole");
    // The file path too, which refuses what is not a small regular file before reading it.
    platform::LoadInputScript(fuzz::Scratch::Get().Write("script.txt", text));
    return 0;
}
