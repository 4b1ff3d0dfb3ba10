#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/application.h"
#include "app/launch_options.h"
#include "platform/log/log.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Big blocks (textures, rasterized art, frames) get pages of their own that go back to the
    // system when freed; otherwise the heap keeps the most it ever held, and a long session
    // creeps up run after run.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
    ParseResult parsed = ParseLaunchOptions(argc, argv);
    if (parsed.options.help) {
        std::fputs(LaunchOptionsHelp().c_str(), stdout);
        return 0;
    }
    for (const std::string& error : parsed.errors) platform::Log::Error(error);
    // A scripted run with a bad flag would test the wrong thing: stop it. A player's game
    // starts anyway, with the defaults.
    if (!parsed.Ok() && parsed.options.headless) {
        std::fputs("Run with --help for the flags.\n", stderr);
        return 2;
    }
    Application app(std::move(parsed.options));
    return app.Run();
}
