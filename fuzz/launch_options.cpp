// The command line: the input split at NUL bytes into arguments, and the clock start setting.
#include "app/launch_options.h"

#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/log/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    std::vector<std::string> args{"starfloe"};
    size_t start = 0;
    // The test is <= so that empty input still gives one empty argument. With "a", NUL, "b" (size
    // 3), the passes take 0 to 1 and 2 to 3, then start is 4 and the loop ends.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\0', start), text.size());
        args.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    // Pointers are taken only once args is complete, since growing the vector could move its
    // strings and leave them dangling.
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const ParseResult result = ParseLaunchOptions(static_cast<int>(args.size()), argv.data());
    const LaunchOptions& o = result.options;
    if (o.width < 64 || o.width > 8192 || o.height < 64 || o.height > 8192)
        fuzz::Fail("a window size outside 64..8192 was accepted");
    if (o.fixedDt < 0) fuzz::Fail("a negative frame time was accepted");
    for (const auto* shots : {&o.screenshots, &o.dumps}) {
        // Written as a negated >= so that NaN fails too.
        for (const TimedPath& shot : *shots)
            if (!(shot.seconds >= 0)) fuzz::Fail("a capture before the start was accepted");
    }
    ParseClockStart(text);
    return 0;
}
