#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/wall_clock.h"

/// A file to write at a moment of game time (a screenshot or a UI dump).
struct TimedPath {
    /// Seconds of game time from the start, 0 or more.
    double seconds = 0;
    /// Where the file goes.
    std::filesystem::path path;
};

/// What the command line asked for; every field has the value used when its flag is absent.
struct LaunchOptions {
    /// No window and no sound device (--headless).
    bool headless = false;
    /// Seconds per frame; 0 = real time (windowed default), 1/60 when headless and not given.
    double fixedDt = 0;
    /// Seed of the game's random numbers (--seed N, 0..4294967295); empty = the game picks.
    std::optional<uint32_t> seed;
    /// Where the profile, settings and log live; empty = the user's data folder.
    std::filesystem::path dataDir;
    /// The raw "key=value" of every --set, in order (each has '=' and a non-empty key).
    std::vector<std::string> sets;
    /// The timed input script to play (--script FILE); empty = none.
    std::filesystem::path script;
    /// Quit through the normal quit path after this many seconds of game time.
    std::optional<double> quitAfter;
    /// Screenshots to take (--screenshot SECONDS:PATH.png), in the order given.
    std::vector<TimedPath> screenshots;
    /// UI dumps to write (--dump-ui SECONDS:PATH.json), in the order given.
    std::vector<TimedPath> dumps;
    /// Width of the window or offscreen target in pixels (--size, 64..8192).
    int width = 540;
    /// Height of the window or offscreen target in pixels (--size, 64..8192).
    int height = 960;
    /// Log file to write instead of the one in the data folder; empty = the data folder's.
    std::filesystem::path logFile;
    /// --help or -h was given: print LaunchOptionsHelp() and quit.
    bool help = false;
};

/// The options read from the command line and what was wrong with it.
struct ParseResult {
    /// The options; a flag that had an error keeps its default.
    LaunchOptions options;
    /// One line per bad argument, naming the flag and the value, e.g.
    /// "--fixed-dt: 'abc' is not a number of seconds".
    std::vector<std::string> errors;
    /// True when every argument was understood.
    bool Ok() const { return errors.empty(); }
};

/// Reads the flags ("--flag value" or "--flag=value"; argv[0] is the program); an unknown or
/// malformed flag adds an error and leaves its option at the default, and parsing goes on.
ParseResult ParseLaunchOptions(int argc, const char* const* argv);

/// The --help text: every flag with its argument, meaning, default, and an example of a script
/// file.
std::string LaunchOptionsHelp();

/// The wall-clock time a QA run starts from (the `clock.start` setting): the whole text is a date
/// and a time of day, "2026-12-22 19:30:05" or "2026-12-22T19:30:05", of a real day; anything
/// else gives nothing.
std::optional<platform::TimeOfDay> ParseClockStart(std::string_view text);
