/*
 * Turns the command line into a ParseResult, and holds the help text and the parser of the fixed
 * start time. ParseLaunchOptions walks the arguments, finds each name in kFlags and passes a
 * flag's value to ApplyValue, which picks a parser by the Flag. The parsers give an empty optional
 * for bad text, and an option is written only once its whole value has passed, so an error leaves
 * the option as it was. Errors pile up as text lines while parsing goes on. No state is kept
 * between calls.
 */
#include "app/launch_options.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>

namespace {

// A new flag needs a value here, a row in kFlags, a case in ApplyValue and its lines in the help
// text.
enum class Flag {
    Headless,
    FixedDt,
    Seed,
    DataDir,
    Set,
    Script,
    QuitAfter,
    Screenshot,
    DumpUi,
    Size,
    Log,
    Help
};

// The argument text is also what error lines show as the expected form of the value.
struct FlagInfo {
    std::string_view name;
    std::string_view argument;  // empty for a switch
    Flag flag;
};

// ParseLaunchOptions takes a switch other than Headless as a call for help, so a third row with an
// empty argument needs a branch of its own there.
constexpr std::array kFlags{
    FlagInfo{"--headless", "", Flag::Headless},
    FlagInfo{"--fixed-dt", "SECONDS", Flag::FixedDt},
    FlagInfo{"--seed", "N", Flag::Seed},
    FlagInfo{"--data-dir", "DIR", Flag::DataDir},
    FlagInfo{"--set", "KEY=VALUE", Flag::Set},
    FlagInfo{"--script", "FILE", Flag::Script},
    FlagInfo{"--quit-after", "SECONDS", Flag::QuitAfter},
    FlagInfo{"--screenshot", "SECONDS:PATH.png", Flag::Screenshot},
    FlagInfo{"--dump-ui", "SECONDS:PATH.json", Flag::DumpUi},
    FlagInfo{"--size", "WIDTHxHEIGHT", Flag::Size},
    FlagInfo{"--log", "FILE", Flag::Log},
    FlagInfo{"--help", "", Flag::Help},
};

// Both limits of a side are allowed values. ParseSize builds its message from the constants, but
// the help text spells out 64 and 8192.
constexpr int kMinSide = 64;
// A frame shorter than this would take a day of frames to reach the first menu.
constexpr double kMinFixedDt = 1e-4;
// The message in ApplyValue and the help text repeat 0.0001 and 1 as plain text; change them
// together.
constexpr double kMaxFixedDt = 1;
// A QA run longer than a day of game time is a typo, not a test.
constexpr double kMaxGameSeconds = 86'400;
constexpr int kMaxSide = 8192;

// The match is exact and case-sensitive. The pointer goes into the constant table, so it stays
// valid; null means an unknown name.
const FlagInfo* FindFlag(std::string_view name) {
    for (const FlagInfo& info : kFlags) {
        if (info.name == name) return &info;
    }
    return nullptr;
}

// The quotes make an empty value or a stray space visible in an error line.
std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The whole text must be the number: "1.5s" or " 2" would hide a typo.
template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    if (text.empty()) return std::nullopt;
    T value{};
    const char* end = text.data() + text.size();
    // from_chars ignores the locale and takes no leading space or '+'. For an unsigned type it
    // takes no '-' either, so "-1" fails as a seed instead of wrapping round to 4294967295.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // A number too big for T sets ec; left-over text leaves ptr short of the end, as "540px" does
    // at the 'p'.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    // from_chars reads "inf" and "nan" as numbers. A NaN would slip through the range checks of
    // the callers, because every < and > with it is false.
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

// Both 0 and 86400 are allowed. "-0" passes the range test, since -0.0 is not less than 0, and
// adding 0.0 then turns it into a plain 0.
std::optional<double> ParseSeconds(std::string_view text) {
    const std::optional<double> value = ParseWhole<double>(text);
    if (!value || *value < 0 || *value > kMaxGameSeconds) return std::nullopt;
    return *value + 0.0;  // "-0" counts as the start, not as a negative time
}

// The limit in this text is a copy of kMaxGameSeconds and has to follow it.
std::string SecondsError(std::string_view flag, std::string_view text) {
    return std::string(flag) + ": " + Quoted(text) +
           " is not a number of seconds from 0 to 86400 (a day of game time)";
}

// Only the text is lowered, so the suffix must be given in lower case: "menu.PNG" ends with
// ".png". Letters outside ASCII are compared as they are.
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    text.remove_prefix(text.size() - suffix.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// SECONDS:PATH, split at the first ':' so that the path itself may hold more of them.
std::optional<TimedPath> ParseTimedPath(const FlagInfo& flag, std::string_view value,
                                        std::string_view extension,
                                        std::vector<std::string>& errors) {
    const std::string flagName(flag.name);
    const size_t colon = value.find(':');
    if (colon == std::string_view::npos) {
        errors.push_back(flagName + ": " + Quoted(value) + " is not " + std::string(flag.argument) +
                         ", e.g. " + flagName + " 3.5:out/menu" + std::string(extension));
        return std::nullopt;
    }
    const std::string_view secondsText = value.substr(0, colon);
    const std::string_view pathText = value.substr(colon + 1);
    const std::optional<double> seconds = ParseSeconds(secondsText);
    if (!seconds) {
        errors.push_back(SecondsError(flag.name, secondsText) + " (in " + Quoted(value) + ")");
        return std::nullopt;
    }
    // Only the last part of the path is tested, and it must be longer than the extension:
    // "out/.png" has the file name ".png", 4 characters against 4, and is refused. So is "out/",
    // whose file name is empty.
    const std::string fileName = std::filesystem::path(pathText).filename().string();
    if (fileName.size() <= extension.size() || !EndsWithNoCase(fileName, extension)) {
        errors.push_back(flagName + ": " + Quoted(pathText) + " (in " + Quoted(value) +
                         ") is not a file name ending in " + std::string(extension));
        return std::nullopt;
    }
    // Only the spelling has been checked; nothing here touches the disk.
    return TimedPath{*seconds, std::filesystem::path(pathText)};
}

// Carries both sides together, so that a bad height cannot leave a new width behind.
struct Size {
    int width = 0;
    int height = 0;
};

// The first 'x' or 'X' splits the text: "540x960" gives 540 and 960. In "540x960x2" the height
// would be "960x2", which ParseWhole refuses.
std::optional<Size> ParseSize(std::string_view value, std::vector<std::string>& errors) {
    const size_t x = value.find_first_of("xX");
    // Without the npos test x + 1 would wrap round to 0, and a plain "500" would be read as 500 by
    // 500.
    const std::optional<int> width =
        x == std::string_view::npos ? std::nullopt : ParseWhole<int>(value.substr(0, x));
    const std::optional<int> height =
        x == std::string_view::npos ? std::nullopt : ParseWhole<int>(value.substr(x + 1));
    if (!width || !height) {
        errors.push_back("--size: " + Quoted(value) + " is not WIDTHxHEIGHT, e.g. 540x960");
        return std::nullopt;
    }
    // Tested after the form, so that "63x960" is reported as out of range and not as badly
    // written.
    if (*width < kMinSide || *width > kMaxSide || *height < kMinSide || *height > kMaxSide) {
        errors.push_back("--size: " + Quoted(value) + " is out of range: each side is " +
                         std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) + " pixels");
        return std::nullopt;
    }
    return Size{*width, *height};
}

// Reads the value of one flag into the options; a bad value is reported and changes nothing.
void ApplyValue(const FlagInfo& flag, std::string_view value, ParseResult& result) {
    LaunchOptions& options = result.options;
    std::vector<std::string>& errors = result.errors;
    const std::string flagName(flag.name);
    // Reached by "--data-dir=" or by an empty argument after the flag. Refusing it for every flag
    // matters for the paths, where an empty one means that the flag was not given.
    if (value.empty()) {
        errors.push_back(flagName + ": missing its value " + std::string(flag.argument));
        return;
    }
    // There is no default case, so a compiler that warns about enum switches can point out a Flag
    // that was left out.
    switch (flag.flag) {
        case Flag::FixedDt: {
            // A typed 0 is refused although it is the field's default: in LaunchOptions 0 stands
            // for "not given", and ParseLaunchOptions relies on that.
            const std::optional<double> dt = ParseWhole<double>(value);
            if (!dt) {
                errors.push_back(flagName + ": " + Quoted(value) + " is not a number of seconds");
            } else if (*dt < kMinFixedDt || *dt > kMaxFixedDt) {
                errors.push_back(flagName + ": " + Quoted(value) +
                                 " is out of range: a frame is 0.0001 to 1 second");
            } else {
                options.fixedDt = *dt;
            }
            break;
        }
        case Flag::Seed:
            // Read straight into 32 bits, so 4294967296 overflows and lands in the error branch.
            if (const std::optional<uint32_t> seed = ParseWhole<uint32_t>(value)) {
                options.seed = *seed;
            } else {
                errors.push_back(flagName + ": " + Quoted(value) +
                                 " is not a whole number from 0 to 4294967295");
            }
            break;
        case Flag::DataDir:
            // A repeated flag replaces the earlier value here, as for the other single options;
            // --set, --screenshot and --dump-ui add to their lists.
            options.dataDir = std::filesystem::path(value);
            break;
        case Flag::Set: {
            // The first '=' ends the key, so the value may hold more of them. "clock.start=" is
            // accepted with an empty value, while "=30" has no key and is refused. Whether the key
            // exists is not checked here.
            const size_t eq = value.find('=');
            if (eq == std::string_view::npos || eq == 0) {
                errors.push_back(flagName + ": " + Quoted(value) +
                                 " is not KEY=VALUE, e.g. --set frame_rate=30");
            } else {
                options.sets.emplace_back(value);
            }
            break;
        }
        case Flag::Script:
            options.script = std::filesystem::path(value);
            break;
        case Flag::QuitAfter:
            if (const std::optional<double> seconds = ParseSeconds(value)) {
                options.quitAfter = *seconds;
            } else {
                errors.push_back(SecondsError(flag.name, value));
            }
            break;
        case Flag::Screenshot:
            // No else branch is needed: ParseTimedPath has already added the error. The same goes
            // for the UI dump and the size below.
            if (auto shot = ParseTimedPath(flag, value, ".png", errors)) {
                options.screenshots.push_back(std::move(*shot));
            }
            break;
        case Flag::DumpUi:
            if (auto dump = ParseTimedPath(flag, value, ".json", errors)) {
                options.dumps.push_back(std::move(*dump));
            }
            break;
        case Flag::Size:
            if (const std::optional<Size> size = ParseSize(value, errors)) {
                options.width = size->width;
                options.height = size->height;
            }
            break;
        case Flag::Log:
            options.logFile = std::filesystem::path(value);
            break;
        // ParseLaunchOptions handles the switches itself and does not pass them on; they are
        // listed to keep the switch complete.
        case Flag::Headless:
        case Flag::Help:
            break;  // switches take no value
    }
}

// The month must be 1 to 12, because it indexes the table. 2024 and 2000 are leap years, 1900 is
// not: it divides by 100 but not by 400.
int DaysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[static_cast<size_t>(month - 1)];
}

}  // namespace

ParseResult ParseLaunchOptions(int argc, const char* const* argv) {
    ParseResult result;
    LaunchOptions& options = result.options;
    // Starts at 1 to pass over the program's name. The index moves one further when a flag takes
    // the next argument as its value.
    for (int i = 1; argv != nullptr && i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        const std::string_view arg = argv[i];
        // Handled before the table, whose names all start with "--"; the next test would report it
        // as unknown.
        if (arg == "-h") {
            options.help = true;
            continue;
        }
        // Sorts out what cannot be a long flag: "-x" is reported as an unknown flag, while
        // "menu.txt", "-", "--" and an empty argument are unexpected arguments.
        if (arg.size() <= 2 || !arg.starts_with("--")) {
            if (arg.size() > 1 && arg.starts_with("-") && arg != "--") {
                result.errors.push_back("unknown flag " + Quoted(arg) + "; see --help");
            } else {
                result.errors.push_back("unexpected argument " + Quoted(arg) +
                                        "; every value follows its flag, see --help");
            }
            continue;
        }
        // Without an '=' this is npos, and substr then gives the whole argument as the name.
        const size_t eq = arg.find('=');
        const std::string_view name = arg.substr(0, eq);
        const FlagInfo* flag = FindFlag(name);
        if (flag == nullptr) {
            result.errors.push_back("unknown flag " + Quoted(name) + "; see --help");
            continue;
        }
        if (flag->argument.empty()) {
            // Even "--headless=1" is an error, and the switch stays off.
            if (eq != std::string_view::npos) {
                result.errors.push_back(std::string(name) + " takes no value");
            } else if (flag->flag == Flag::Headless) {
                options.headless = true;
            } else {
                options.help = true;
            }
            continue;
        }
        // This form takes any text as the value. The separate form below refuses only a next
        // argument with two dashes, so "--seed -5" still reaches ApplyValue and is reported as a
        // bad number.
        if (eq != std::string_view::npos) {
            ApplyValue(*flag, arg.substr(eq + 1), result);
        } else if (i + 1 < argc && argv[i + 1] != nullptr &&
                   !std::string_view(argv[i + 1]).starts_with("--")) {
            // A following flag is not taken as the value: "--script --headless" is a slip.
            ApplyValue(*flag, argv[++i], result);
        } else {
            // The next argument is not used up, so the loop goes on to read it as a flag:
            // "--script --headless" reports the missing file and still turns headless on.
            result.errors.push_back(std::string(name) + ": missing its value " +
                                    std::string(flag->argument));
        }
    }
    // Done after the loop so that the order of --headless and --fixed-dt does not matter. A
    // --fixed-dt that was refused also ends up at 1/60 here.
    if (options.headless && options.fixedDt == 0) options.fixedDt = 1.0 / 60.0;
    return result;
}

// A raw string, printed with its line breaks and spaces exactly as they stand. The ranges and
// defaults in it are typed by hand, so a change to a limit above or to a default in LaunchOptions
// has to be repeated here.
std::string LaunchOptionsHelp() {
    return R"(Usage: starfloe [FLAGS]

Plays Starfloe in a window. With --headless the same game runs without a window or sound, at a
fixed time step, driven by a script of timed input, for tests, QA and benchmarks. A flag's value
is given as "--flag VALUE" or "--flag=VALUE" (use the second form for a value starting with --).

Flags:
  --headless              No window and no sound device. Frames are drawn only when a
                          screenshot needs them; everything else runs as in a window.
                          Default: a window.
  --fixed-dt SECONDS      Game time per frame, 0.0001 to 1, e.g. 0.02.
                          Default: real time in a window, 1/60 when headless.
  --seed N                Seed of the game's random numbers, 0 to 4294967295.
                          Default: 1 when headless, a new seed each run in a window.
  --data-dir DIR          Folder of the profile, the settings file and the log.
                          One game at a time holds it: a second game started on
                          the same folder says so and ends (exit code 2).
                          Default: the user's data folder.
  --set KEY=VALUE         Overrides one setting, e.g. --set frame_rate=0 (0 = uncapped).
                          The value is read as JSON when it is valid JSON, else as text.
                          Repeatable; a later one wins. Default: the settings files.
  --script FILE           Plays the timed input in FILE (see below), a regular file of at
                          most 4 MB. Default: none.
  --quit-after SECONDS    Quits through the normal quit path after SECONDS of game time,
                          at most 86400 (a day).
                          Default: runs until the window is closed or the process stopped.
  --screenshot SECONDS:PATH.png
                          Saves the frame at SECONDS of game time (0 to 86400) as a PNG.
                          Repeatable. The time ends at the first ':', so the path may hold
                          more. Missing folders of PATH are made.
  --dump-ui SECONDS:PATH.json
                          Writes every active object under the canvas and the cameras at
                          SECONDS as JSON: name, path, components, rectangle on screen in
                          pixels, text, sprite name, interactable flag. Repeatable.
  --size WIDTHxHEIGHT     Window or offscreen target in pixels, each side 64 to 8192.
                          Default: 540x960.
  --log FILE              Writes the log to FILE as well as to standard error.
                          Default: starfloe.log in the data folder.
  -h, --help              Prints this text and quits.

A bad flag is reported and changes nothing. With --headless any bad flag, or a
script file that cannot be used, stops the run (exit code 2); a game in a window
starts anyway. A run whose screenshot or UI dump cannot be written ends with
exit code 1.

Script file (--script):
  One event a line: a time in seconds of game time from the start, a verb, its arguments.
  Coordinates are pixels of the window (or offscreen target) with the origin at the top left,
  the same space as the rectangles of --dump-ui. Lines may come in any order; events at the
  same time keep their order. Blank lines are ignored and '#' starts a comment, except on a
  text line: its text is the rest of the line after "text ", spaces and '#' included.
  A bad line is reported with its number and skipped; the rest of the script still plays.

    TIME tap X Y          press and release at one point
    TIME down X Y         pointer (finger or mouse) down
    TIME move X Y         pointer moves while down
    TIME up X Y           pointer up
    TIME key NAME         a key press: escape (the back key), back, return, space, a, ...
    TIME text TEXT        types TEXT into the focused input field

  Example:
    4.50 tap 540 1500      # press and release at one point
    5.00 down 540 1500     # pointer (finger) down
    5.10 move 700 1400     # pointer moves while down
    5.60 up 700 1400
    9.00 key escape        # the back key
    # typed into the focused input field (no comment after text: it would be typed too)
    12.0 text Pingu

Example run:
  starfloe --headless --seed 7 --script menu.txt --screenshot 5:out/menu.png \
           --dump-ui 5:out/menu.json --quit-after 6
)";
}

// Reads six numbers from the front of the text, cutting off each one and the separator after it.
// "2026-12-22 19:30:05" fills n with 2026, 12, 22, 19, 30 and 5. Months and smaller parts may have
// a single digit, so "2026-2-3 4:05:06" is read too.
std::optional<platform::TimeOfDay> ParseClockStart(std::string_view text) {
    // Year, month, day, hour, minute, second; the date and the time of day are apart by a space
    // (as people write it) or a 'T' (ISO 8601).
    constexpr std::array<std::string_view, 5> kSeparators{"-", "-", " T", ":", ":"};
    std::array<int, 6> n{};
    for (size_t i = 0; i < n.size(); ++i) {
        // A digit too many stays in the text and fails the next test: in "2026-123" the '3' stands
        // where a '-' must be.
        const size_t maxDigits = i == 0 ? 4 : 2;
        size_t digits = 0;
        // Digits are counted by hand because from_chars would accept a minus sign for an int.
        while (digits < text.size() && digits < maxDigits && text[digits] >= '0' &&
               text[digits] <= '9') {
            ++digits;
        }
        if (digits == 0 || (i == 0 && digits < 4)) return std::nullopt;
        // The result needs no check: one to four digits are a valid number and fit in an int.
        std::from_chars(text.data(), text.data() + digits, n[i]);
        text.remove_prefix(digits);
        // There are five separators for six numbers; after the seconds the text must be at its
        // end, which is tested below.
        if (i < kSeparators.size()) {
            if (text.empty() || kSeparators[i].find(text.front()) == std::string_view::npos) {
                return std::nullopt;
            }
            text.remove_prefix(1);
        }
    }
    const auto [year, month, day, hour, minute, second] = n;
    // The order matters: the month is checked before DaysInMonth uses it as an index. 2026-02-29
    // is refused and 2024-02-29 passes; a leap second, 60, is refused.
    if (!text.empty() || year < 1 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    return platform::TimeOfDay{year, month, day, hour, minute, second, 0};
}
