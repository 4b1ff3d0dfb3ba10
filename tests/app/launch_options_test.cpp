/*
 * Runs tables of command lines through ParseLaunchOptions and compares the whole resulting
 * LaunchOptions with the defaults plus the row's own changes. Malformed rows must give one error
 * and leave the defaults untouched; a longer mixed command line then shows that errors collect in
 * order while the good flags around them still count. The example in the help text is fed to the
 * real script parser, so the two cannot drift apart. ParseClockStart is tested the same way, with
 * exact values for good text and nullopt for the rest.
 */
#include "app/launch_options.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/input/input_script.h"

namespace {

// Builds what main would receive: the program name first and a null pointer last. The pointers in
// argv point into the strings of args, so the name is inserted before they are taken; inserting
// later could move the strings and leave the pointers dangling.
ParseResult Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "starfloe");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    // The count comes from args, so the closing null is left out: {"--seed", "0"} gives a count of
    // 3 and four pointers.
    return ParseLaunchOptions(static_cast<int>(args.size()), argv.data());
}

void ExpectSame(const std::vector<TimedPath>& actual, const std::vector<TimedPath>& expected) {
    // Stops the indexing below from running past the shorter list. A fatal failure leaves only
    // this helper, so the caller goes on to its remaining fields.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_DOUBLE_EQ(actual[i].seconds, expected[i].seconds);
        EXPECT_EQ(actual[i].path, expected[i].path);
    }
}

// Every field, so that a flag which also touches another option is caught.
void ExpectSame(const LaunchOptions& actual, const LaunchOptions& expected) {
    EXPECT_EQ(actual.headless, expected.headless);
    EXPECT_DOUBLE_EQ(actual.fixedDt, expected.fixedDt);
    EXPECT_EQ(actual.seed, expected.seed);
    EXPECT_EQ(actual.dataDir, expected.dataDir);
    EXPECT_EQ(actual.sets, expected.sets);
    EXPECT_EQ(actual.script, expected.script);
    EXPECT_EQ(actual.quitAfter, expected.quitAfter);
    ExpectSame(actual.screenshots, expected.screenshots);
    ExpectSame(actual.dumps, expected.dumps);
    EXPECT_EQ(actual.width, expected.width);
    EXPECT_EQ(actual.height, expected.height);
    EXPECT_EQ(actual.logFile, expected.logFile);
    EXPECT_EQ(actual.help, expected.help);
}

// The change is applied to a fresh LaunchOptions, so whatever it does not touch must come out of
// the parser at its default.
struct GoodCase {
    std::vector<std::string> args;
    std::function<void(LaunchOptions&)> change;  // from the defaults
};

TEST(LaunchOptions, FlagsInBothFormsSetTheirOptions) {
    const std::vector<GoodCase> cases = {
        {{}, [](LaunchOptions&) {}},
        {{"--headless"},
         [](LaunchOptions& o) {
             o.headless = true;
             // Headless alone also picks a fixed step of 1/60 second.
             o.fixedDt = 1.0 / 60.0;
         }},
        {{"--headless", "--fixed-dt", "0.02"},
         [](LaunchOptions& o) {
             o.headless = true;
             // An explicit step wins over the one that --headless would pick.
             o.fixedDt = 0.02;
         }},
        {{"--fixed-dt=0.5"}, [](LaunchOptions& o) { o.fixedDt = 0.5; }},
        {{"--fixed-dt", "1"}, [](LaunchOptions& o) { o.fixedDt = 1; }},
        {{"--seed", "0"}, [](LaunchOptions& o) { o.seed = 0; }},
        {{"--seed=4294967295"}, [](LaunchOptions& o) { o.seed = 4294967295u; }},
        {{"--data-dir", "/tmp/profile one"},
         [](LaunchOptions& o) { o.dataDir = "/tmp/profile one"; }},
        {{"--data-dir=a=b"}, [](LaunchOptions& o) { o.dataDir = "a=b"; }},
        {{"--set", "frame_rate=0", "--set=server.base_url=http://x/?a=1", "--set", "name="},
         [](LaunchOptions& o) {
             // Repeated --set flags add up in the order given, whichever form they use. Only the
             // first '=' after the flag name ends it, so the later ones stay in the value. An
             // empty value is accepted ("name="), an empty key is not ("=60" is among the
             // malformed rows).
             o.sets = {"frame_rate=0", "server.base_url=http://x/?a=1", "name="};
         }},
        {{"--script", "menu.txt"}, [](LaunchOptions& o) { o.script = "menu.txt"; }},
        {{"--quit-after=0"}, [](LaunchOptions& o) { o.quitAfter = 0; }},
        {{"--quit-after", "60.5"}, [](LaunchOptions& o) { o.quitAfter = 60.5; }},
        {{"--screenshot", "1.5:out/a.png", "--screenshot=2:C:/shots/b:c.PNG"},
         [](LaunchOptions& o) {
             // The time ends at the first colon and the rest is the path, colons included:
             // "2:C:/shots/b:c.PNG" gives 2 and "C:/shots/b:c.PNG". The extension is matched
             // without regard to case.
             o.screenshots = {{1.5, "out/a.png"}, {2, "C:/shots/b:c.PNG"}};
         }},
        {{"--dump-ui", "0:ui.json", "--dump-ui=3:ui3.json"},
         [](LaunchOptions& o) {
             o.dumps = {{0, "ui.json"}, {3, "ui3.json"}};
         }},
        {{"--size", "720x1280"},
         [](LaunchOptions& o) {
             o.width = 720;
             o.height = 1280;
         }},
        {{"--size=64X8192"},
         [](LaunchOptions& o) {
             // Both limits are inclusive: 64 and 8192 pass here, while 63 and 8193 are refused in
             // the malformed table. A capital X separates the numbers as well.
             o.width = 64;
             o.height = 8192;
         }},
        {{"--log", "run.log"}, [](LaunchOptions& o) { o.logFile = "run.log"; }},
        {{"-h"}, [](LaunchOptions& o) { o.help = true; }},
        {{"--help"}, [](LaunchOptions& o) { o.help = true; }},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ParseResult result = Parse(c.args);
        // Not fatal, so the options are still compared and the output shows both the errors and
        // the fields that differ.
        EXPECT_TRUE(result.Ok()) << ::testing::PrintToString(result.errors);
        LaunchOptions expected;
        c.change(expected);
        ExpectSame(result.options, expected);
    }
}

struct BadCase {
    std::vector<std::string> args;
    std::string error;  // must appear in the one error
};

TEST(LaunchOptions, MalformedFlagGivesOneErrorAndKeepsTheDefault) {
    // Several rows sit just outside a limit: 4294967296 is one more than a 32-bit seed can hold,
    // and 1e400 is too large for a double. For a timed path the message quotes only the part that
    // failed, so "abc:x.png" names 'abc' and "1:x.jpg" names 'x.jpg', but "shot.png", having no
    // colon, is quoted whole. A value such as "-1" is still taken as the flag's value and refused
    // there, not reported as an unknown flag.
    const std::vector<BadCase> cases = {
        {{"--fixed-dt", "abc"}, "--fixed-dt: 'abc'"},
        {{"--fixed-dt=0"}, "--fixed-dt: '0'"},
        {{"--fixed-dt", "1.5"}, "--fixed-dt: '1.5'"},
        {{"--fixed-dt", "-0.1"}, "--fixed-dt: '-0.1'"},
        {{"--fixed-dt", "nan"}, "--fixed-dt: 'nan'"},
        {{"--fixed-dt", "inf"}, "--fixed-dt: 'inf'"},
        {{"--fixed-dt", "0.02s"}, "--fixed-dt: '0.02s'"},
        {{"--seed", "-1"}, "--seed: '-1'"},
        {{"--seed", "4294967296"}, "--seed: '4294967296'"},
        {{"--seed", "1.5"}, "--seed: '1.5'"},
        {{"--seed=0x10"}, "--seed: '0x10'"},
        {{"--seed="}, "--seed: missing"},
        {{"--seed"}, "--seed: missing"},
        {{"--data-dir="}, "--data-dir: missing"},
        {{"--quit-after", "-1"}, "--quit-after: '-1'"},
        {{"--quit-after", "1e400"}, "--quit-after: '1e400'"},
        {{"--screenshot", "shot.png"}, "--screenshot: 'shot.png'"},
        {{"--screenshot", "abc:x.png"}, "--screenshot: 'abc'"},
        {{"--screenshot", "-1:x.png"}, "--screenshot: '-1'"},
        {{"--screenshot", "1:x.jpg"}, "--screenshot: 'x.jpg'"},
        {{"--screenshot", "1:out/.png"}, "--screenshot: 'out/.png'"},
        {{"--screenshot", "1:"}, "--screenshot: ''"},
        {{"--dump-ui", "1:ui.png"}, "--dump-ui: 'ui.png'"},
        {{"--size", "540"}, "--size: '540'"},
        {{"--size", "540x"}, "--size: '540x'"},
        {{"--size", "x960"}, "--size: 'x960'"},
        {{"--size", "540x960x2"}, "--size: '540x960x2'"},
        {{"--size", "63x960"}, "--size: '63x960'"},
        {{"--size", "540x8193"}, "--size: '540x8193'"},
        {{"--size", "-540x960"}, "--size: '-540x960'"},
        {{"--set", "frame_rate"}, "--set: 'frame_rate'"},
        {{"--set", "=60"}, "--set: '=60'"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--help=1"}, "--help takes no value"},
        {{"--bogus=1"}, "unknown flag '--bogus'"},
        {{"-x"}, "unknown flag '-x'"},
        {{"menu.txt"}, "unexpected argument 'menu.txt'"},
        {{"--"}, "unexpected argument '--'"},
        {{"-"}, "unexpected argument '-'"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ParseResult result = Parse(c.args);
        // Must be fatal, since the next line reads errors[0]. Demanding exactly one also catches a
        // bad value that is reported and then read again as a stray argument.
        ASSERT_EQ(result.errors.size(), 1u) << ::testing::PrintToString(result.errors);
        EXPECT_NE(result.errors[0].find(c.error), std::string::npos) << result.errors[0];
        // Nothing of a half-good value may stick: "540x8193" must not leave a width of 540 behind.
        ExpectSame(result.options, LaunchOptions{});
    }
}

TEST(LaunchOptions, ParsingGoesOnAfterAnError) {
    // Six mistakes are mixed with three good settings. --script is followed by another flag and
    // --size by nothing, so both lack a value for different reasons.
    const ParseResult result =
        Parse({"--seed", "x", "--headless", "--fixed-dt", "2", "--script", "--log", "a.log",
               "stray", "--screenshot", "1:a.png", "--screenshot", "b.png", "--size"});
    // Errors are expected in command-line order, and the count guards the indexes 0 to 5 used
    // below.
    ASSERT_EQ(result.errors.size(), 6u) << ::testing::PrintToString(result.errors);
    EXPECT_FALSE(result.Ok());
    EXPECT_TRUE(result.errors[0].starts_with("--seed:"));
    EXPECT_TRUE(result.errors[1].starts_with("--fixed-dt:"));
    EXPECT_TRUE(result.errors[2].starts_with("--script: missing"));
    EXPECT_TRUE(result.errors[3].starts_with("unexpected argument 'stray'"));
    EXPECT_TRUE(result.errors[4].starts_with("--screenshot: 'b.png'"));
    EXPECT_TRUE(result.errors[5].starts_with("--size: missing"));

    LaunchOptions expected;
    expected.headless = true;
    expected.fixedDt = 1.0 / 60.0;  // the bad --fixed-dt leaves the headless default
    expected.logFile = "a.log";     // not swallowed as the value of --script
    // The good screenshot survives although a later --screenshot fails.
    expected.screenshots = {{1, "a.png"}};
    ExpectSame(result.options, expected);
}

TEST(LaunchOptions, NoArgumentVectorGivesTheDefaults) {
    // With a count of zero there is not even a program name, so argv must not be read at all.
    const ParseResult result = ParseLaunchOptions(0, nullptr);
    EXPECT_TRUE(result.Ok());
    ExpectSame(result.options, LaunchOptions{});
}

TEST(LaunchOptions, HelpDocumentsEveryFlagAndAScriptThatParses) {
    const std::string help = LaunchOptionsHelp();
    EXPECT_TRUE(help.starts_with("Usage: starfloe"));
    for (const char* flag :
         {"--headless", "--fixed-dt SECONDS", "--seed N", "--data-dir DIR", "--set KEY=VALUE",
          "--script FILE", "--quit-after SECONDS", "--screenshot SECONDS:PATH.png",
          "--dump-ui SECONDS:PATH.json", "--size WIDTHxHEIGHT", "--log FILE", "-h, --help"}) {
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
    }

    // The example script in the help must be one the game accepts as written.
    const std::string marker = "  Example:\n";
    const size_t begin = help.find(marker);
    // Without this check, npos would enter the offset arithmetic below.
    ASSERT_NE(begin, std::string::npos);
    const size_t end = help.find("\n\n", begin);
    // Takes the text after the marker up to the first blank line. The marker is 11 characters
    // long, so with begin at 100 and end at 300 the example starts at 111 and runs for 189. If no
    // blank line follows, end is npos and substr stops at the end of the help.
    const std::string example = help.substr(begin + marker.size(), end - begin - marker.size());
    const platform::InputScript script = platform::ParseInputScript(example, "help");
    EXPECT_TRUE(script.errors.empty()) << ::testing::PrintToString(script.errors);
    // Fatal because back() on an empty vector is undefined.
    ASSERT_EQ(script.events.size(), 6u);
    EXPECT_EQ(script.events.back().kind, platform::ScriptEvent::Kind::Text);
    EXPECT_EQ(script.events.back().text, "Pingu");
}

TEST(ClockStart, TakesTheDateWithASpaceOrATBeforeTheTime) {
    const platform::TimeOfDay readme{2026, 12, 22, 19, 30, 5, 0};
    EXPECT_EQ(ParseClockStart("2026-12-22 19:30:05"), readme);
    EXPECT_EQ(ParseClockStart("2026-12-22T19:30:05"), readme);
    // 2028 is a leap year, so 29 February exists; the same day in 2026 is refused in the next
    // test.
    EXPECT_EQ(ParseClockStart("2028-02-29 00:00:00"), (platform::TimeOfDay{2028, 2, 29}));
    // Month, day and hour may be a single digit, unlike the year, which the refused rows
    // "26-12-22" and "20261-12-22" hold to four.
    EXPECT_EQ(ParseClockStart("2026-1-5T9:05:00"), (platform::TimeOfDay{2026, 1, 5, 9, 5}));
}

TEST(ClockStart, AnythingButAWholeRealDateAndTimeGivesNothing) {
    for (const char* text : {"",
                             "2026-12-22",
                             "2026-12-22 19:30",
                             "19:30:05",
                             "2026-12-22  19:30:05",
                             "2026-12-22t19:30:05",
                             "2026-12-22_19:30:05",
                             " 2026-12-22 19:30:05",
                             "2026-12-22 19:30:05 ",
                             "2026-12-22 19:30:05Z",
                             "2026-12-22 19:30:05.5",
                             "26-12-22 19:30:05",
                             "20261-12-22 19:30:05",
                             "2026/12/22 19:30:05",
                             "2026-13-01 00:00:00",
                             "2026-00-01 00:00:00",
                             "2026-02-29 00:00:00",
                             "2026-04-31 00:00:00",
                             "2026-12-00 00:00:00",
                             "2026-12-22 24:00:00",
                             "2026-12-22 19:60:05",
                             "2026-12-22 19:30:60",
                             "2026-12-22 -1:30:05",
                             "0000-01-01 00:00:00",
                             "tomorrow"}) {
        // Nothing is trimmed, rounded or carried over: a trailing space, a fraction of a second,
        // hour 24 and second 60 each refuse the whole text.
        EXPECT_EQ(ParseClockStart(text), std::nullopt) << "'" << text << "'";
    }
}

}  // namespace
