// Script files that are not what a tester writes: bytes that are not text, files that never end or
// never open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/input/input_script.h"
#include "tests/support/test_files.h"

namespace {

using platform::InputScript;
using platform::kMaxScriptBytes;
using platform::LoadInputScript;
using platform::WholeUtf8;
using testsupport::TempDir;

// Each row gives raw bytes, the text that should survive, and how many bytes, not characters, were
// dropped.
TEST(HostileScript, OnlyWholeUtf8CharactersAreKept) {
    struct Case {
        const char* name;
        std::string text;
        std::string kept;
        size_t dropped;
    };
    // Overlong forms spell a character in more bytes than it needs: C0 AF and E0 80 AF both decode
    // to "/", which is the single byte 2F. ED A0 80 would be U+D800, a surrogate, and F4 90 80 80
    // would be U+110000, one past the last code point. The literal after \xBF is split because "a"
    // is a hex digit and would join the escape. The NUL row passes a length, as a plain C string
    // would end at the NUL.
    const std::vector<Case> cases{
        {"ascii", "Pingu 42", "Pingu 42", 0},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xA7",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x90\xA7", 0},
        {"lone continuation bytes", std::string(32, '\x80'), "", 32},
        {"continuation bytes around a letter",
         "\xBF"
         "a\x80\x80",
         "a", 3},
        {"overlong slash", "\xC0\xAF/", "/", 2},
        {"overlong three bytes", "\xE0\x80\xAF!", "!", 3},
        {"surrogate", "\xED\xA0\x80x", "x", 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80y", "y", 4},
        {"cut short at the end", "ok\xE2\x82", "ok", 2},
        {"a lead byte before a letter", "\xC3z", "z", 1},
        {"NUL, which a text event cannot carry", std::string("a\0b", 3), "ab", 1},
        {"bytes no character starts with", "\xF8\xFF\xFE", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects 99, so a count that is left unset fails the check.
        size_t dropped = 99;
        EXPECT_EQ(WholeUtf8(c.text, &dropped), c.kept);
        EXPECT_EQ(dropped, c.dropped);
    }
}

TEST(HostileScript, TextLinesKeepTheirCharactersAndSayWhatWasDropped) {
    // The first line loses two stray bytes but still types the rest, so it gives both an event and
    // an error. The second has nothing left and gives just an error, and the third shows that
    // reading goes on.
    const InputScript script = platform::ParseInputScript(
        "1.0 text P\xC3\xA9ngu\x80\x80\n"
        "2.0 text " +
            std::string(40, '\x80') + "\n3.0 text fine\n",
        "s.txt");
    ASSERT_EQ(script.events.size(), 2u);
    EXPECT_EQ(script.events[0].text, "P\xC3\xA9ngu");
    EXPECT_EQ(script.events[1].text, "fine");
    EXPECT_EQ(script.errors,
              (std::vector<std::string>{"s.txt:1: dropped 2 bytes of the text that are not UTF-8",
                                        "s.txt:2: text has nothing to type that is UTF-8"}));
}

// A bad token is quoted in its error, but only its start: a script may be megabytes of one line.
TEST(HostileScript, ErrorLinesQuoteOnlyTheStartOfABadToken) {
    // A token that looks like a number until its last character, a million digits in.
    const InputScript script = platform::ParseInputScript(std::string(1'000'000, '7') + "x tap");
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_LE(script.errors[0].size(), 120u) << script.errors[0];
}

TEST(HostileScript, OnlyRegularFilesOfAFewMegabytesAreRead) {
    const TempDir dir;
    const std::filesystem::path fifo = dir.path / "fifo";
    // Opening a FIFO for reading blocks until a writer comes, so a loader that opened first and
    // checked later would hang here. /dev/zero below opens at once but has no end.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse files: the size is what counts, not what is on the disk.
    const std::filesystem::path large = dir.Write("large.txt", "0.5 tap 1 1\n");
    // One byte over the limit and, below, exactly on it; resize_file fills the added length with
    // zeros.
    std::filesystem::resize_file(large, kMaxScriptBytes + 1);
    const std::filesystem::path limit = dir.Write("limit.txt", "0.5 tap 1 1\n");
    std::filesystem::resize_file(limit, kMaxScriptBytes);

    struct Case {
        std::filesystem::path file;
        const char* why;
    };
    const std::vector<Case> refused{
        {fifo, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {large, "larger than 4 MB"},
        {dir.path, "is a folder"},
        {dir.path / "missing.txt", "no such script file"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.file.string());
        const InputScript script = LoadInputScript(c.file);
        EXPECT_FALSE(script.fileUsable);
        EXPECT_TRUE(script.events.empty());
        ASSERT_EQ(script.errors.size(), 1u);
        // Each refusal gives one error that starts with the path, so the reader knows which file
        // was meant.
        EXPECT_TRUE(script.errors[0].starts_with(c.file.string() + ": ")) << script.errors[0];
        EXPECT_NE(script.errors[0].find(c.why), std::string::npos) << script.errors[0];
    }

    // The largest file read: its tap plays; the zeros after it are one bad line.
    const InputScript read = LoadInputScript(limit);
    EXPECT_TRUE(read.fileUsable);
    EXPECT_EQ(read.events.size(), 1u);
    EXPECT_EQ(read.errors.size(), 1u);
}

}  // namespace
