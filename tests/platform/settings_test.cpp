/*
 * Checks how Settings layers values from JSON files, key=value arguments and direct Set calls, and
 * how its typed getters convert a stored value or return the caller's fallback. Each test builds
 * its own Settings, so no value carries over from one test to the next. File tests write JSON into
 * a TempDir and pass the result to MergeFile. Warnings are counted through LogCapture, so the
 * point where a capture is created decides which calls it covers.
 */
#include "platform/settings/settings.h"

#include <gtest/gtest.h>

#include "platform/log/log.h"
#include "tests/support/test_files.h"

namespace platform {
namespace {

using testsupport::QuietLog;
using testsupport::TempDir;

TEST(Settings, LayersOverrideInOrder) {
    const TempDir dir;
    Settings settings;
    // Call order sets precedence: frame_rate starts at 60 and user.json replaces it with 30, while
    // volume appears in no later layer and stays 0.75.
    ASSERT_TRUE(settings.MergeFile(dir.Write("assets.json", R"({
        "server.base_url": "https://example.com/api",
        "frame_rate": 60,
        "ads.fill": true,
        "volume": 0.75
    })"),
                                   true));
    ASSERT_TRUE(settings.MergeFile(dir.Write("user.json", R"({"frame_rate": 30})"), false));
    ASSERT_TRUE(settings.SetFromArgument("server.base_url=http://localhost:8080"));
    EXPECT_EQ(settings.GetString("server.base_url"), "http://localhost:8080");
    EXPECT_EQ(settings.GetInt("frame_rate"), 30);
    EXPECT_TRUE(settings.GetBool("ads.fill"));
    EXPECT_DOUBLE_EQ(settings.GetDouble("volume"), 0.75);
    EXPECT_TRUE(settings.Has("volume"));
    EXPECT_FALSE(settings.Has("missing"));
    EXPECT_EQ(settings.GetString("missing", "x"), "x");
    EXPECT_EQ(settings.GetInt("missing", 7), 7);
}

TEST(Settings, NestedObjectsAreFlattened) {
    const TempDir dir;
    Settings settings;
    // Nested names are joined with dots, so server, timeout, seconds is read back as
    // server.timeout.seconds.
    ASSERT_TRUE(settings.MergeFile(
        dir.Write("s.json", R"({"server": {"base_url": "u", "timeout": {"seconds": 10}}})"), true));
    EXPECT_EQ(settings.GetString("server.base_url"), "u");
    EXPECT_EQ(settings.GetInt("server.timeout.seconds"), 10);
}

TEST(Settings, MissingFileIsSilentUnlessRequired) {
    const QuietLog quiet;
    const TempDir dir;
    Settings settings;
    {
        // This capture lives in its own scope, so the warning count further down belongs to the
        // required merge alone.
        const LogCapture capture;
        EXPECT_FALSE(settings.MergeFile(dir.path / "none.json", false));
        EXPECT_TRUE(capture.Lines().empty());
    }
    const LogCapture capture;
    EXPECT_FALSE(settings.MergeFile(dir.path / "none.json", true));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(capture.Contains("none.json"));
}

TEST(Settings, MalformedOrNonObjectFileKeepsEarlierValues) {
    const QuietLog quiet;
    const TempDir dir;
    Settings settings;
    settings.Set("frame_rate", 60);
    // The truncated object holds a readable frame_rate of 30 before it breaks off, so finding 60
    // afterwards shows that a failed merge applies nothing. A bad file is reported even when it is
    // optional.
    for (const char* text : {R"({"frame_rate": 30,)", "[1, 2]", "42", ""}) {
        const LogCapture capture;
        EXPECT_FALSE(settings.MergeFile(dir.Write("bad.json", text), false)) << text;
        // Must be an ASSERT, because the next check indexes the first captured line.
        ASSERT_EQ(capture.Lines().size(), 1u) << text;
        EXPECT_TRUE(capture.Contains("bad.json")) << capture.Lines()[0];
        EXPECT_EQ(settings.GetInt("frame_rate"), 60);
    }
}

TEST(Settings, CommentsInFilesAreAllowed) {
    const TempDir dir;
    Settings settings;
    EXPECT_TRUE(
        settings.MergeFile(dir.Write("c.json", "{\n// frames\n\"fps\": 0 /* uncapped */}"), true));
    // The fallback of 60 differs from the stored 0, which proves that zero counts as a value and
    // not as a missing key.
    EXPECT_EQ(settings.GetInt("fps", 60), 0);
}

TEST(Settings, ArgumentsParseJsonOrTakeText) {
    const QuietLog quiet;
    Settings settings;
    EXPECT_TRUE(settings.SetFromArgument("fps=0"));
    EXPECT_TRUE(settings.SetFromArgument("ratio=0.5"));
    EXPECT_TRUE(settings.SetFromArgument("ads.fill=false"));
    EXPECT_TRUE(settings.SetFromArgument("name=Pingu"));
    // The inner quotes are part of the JSON, so this stays the string 42 instead of becoming a
    // number.
    EXPECT_TRUE(settings.SetFromArgument("quoted=\"42\""));
    // Only the first equals sign separates key from value; the later ones remain in the URL.
    EXPECT_TRUE(settings.SetFromArgument("url=http://a.b/c?x=1&y=2"));
    EXPECT_TRUE(settings.SetFromArgument("empty="));
    EXPECT_EQ(settings.GetValue("fps"), nlohmann::json(0));
    EXPECT_DOUBLE_EQ(settings.GetDouble("ratio"), 0.5);
    EXPECT_FALSE(settings.GetBool("ads.fill", true));
    EXPECT_EQ(settings.GetString("name"), "Pingu");
    EXPECT_EQ(settings.GetValue("quoted"), nlohmann::json("42"));
    EXPECT_EQ(settings.GetString("url"), "http://a.b/c?x=1&y=2");
    // An empty value is stored as an empty string, so the key exists and the fallback x is not
    // used.
    EXPECT_TRUE(settings.Has("empty"));
    EXPECT_EQ(settings.GetString("empty", "x"), "");

    // Started after the accepted arguments, so the two lines come from the rejected ones: no
    // equals sign, and an empty key.
    const LogCapture capture;
    EXPECT_FALSE(settings.SetFromArgument("no-equals"));
    EXPECT_FALSE(settings.SetFromArgument("=value"));
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(Settings, WrongTypesFallBackAndTextNumbersAreAccepted) {
    const QuietLog quiet;
    Settings settings;
    settings.Set("text60", "60");
    settings.Set("text2.5", " 2.5 ");
    settings.Set("textTrue", "true");
    settings.Set("text0", "0");
    settings.Set("word", "sixty");
    settings.Set("float", 2.5);
    settings.Set("whole", 3.0);
    settings.Set("one", 1);
    settings.Set("two", 2);
    settings.Set("list", nlohmann::json::array({1, 2}));
    settings.Set("huge", nlohmann::json(18446744073709551615ull));

    EXPECT_EQ(settings.GetInt("text60"), 60);
    EXPECT_DOUBLE_EQ(settings.GetDouble("text60"), 60);
    EXPECT_DOUBLE_EQ(settings.GetDouble("text2.5"), 2.5);
    // Text with a fraction is not cut down to 2; GetInt returns the fallback, although GetDouble
    // accepts the same text, spaces included.
    EXPECT_EQ(settings.GetInt("text2.5", -1), -1);
    EXPECT_TRUE(settings.GetBool("textTrue"));
    EXPECT_FALSE(settings.GetBool("text0", true));
    EXPECT_TRUE(settings.GetBool("one"));
    EXPECT_FALSE(settings.GetBool("two", false));
    EXPECT_EQ(settings.GetInt("word", 5), 5);
    EXPECT_EQ(settings.GetInt("float", 5), 5);
    EXPECT_EQ(settings.GetInt("whole", 5), 3);
    // The stored value is the largest unsigned 64-bit number, which must give the fallback and not
    // a wrapped result.
    EXPECT_EQ(settings.GetInt("huge", 5), 5);
    EXPECT_EQ(settings.GetString("list", "f"), "f");
    EXPECT_EQ(settings.GetString("one"), "1");  // `--set id=123` stays usable as text
    EXPECT_EQ(settings.GetString("textTrue"), "true");
    // Asking with both fallbacks shows the answer comes from the caller, not from the text.
    EXPECT_FALSE(settings.GetBool("word", false));
    EXPECT_TRUE(settings.GetBool("word", true));

    const LogCapture capture;
    // Uses a key not read before, since warnings are limited per key.
    settings.Set("bad", "x");
    settings.GetInt("bad");
    settings.GetInt("bad");
    EXPECT_EQ(capture.Lines().size(), 1u) << "one warning per key";
}

}  // namespace
}  // namespace platform
