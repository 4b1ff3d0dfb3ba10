/*
 * Follows log lines to the places they end up: in-memory captures, stderr and a log file. A
 * capture holds the bare text, while the other two add a prefix or a timestamp, so each test logs
 * a few lines and reads them back in the form expected there. The stderr switch and the open file
 * are process-wide, so a test that changes them sets them back. The last test writes from several
 * threads and checks that lines stay whole, complete and in order within their thread.
 */
#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_files.h"

namespace platform {
namespace {

using testsupport::QuietLog;
using testsupport::ReadFile;
using testsupport::TempDir;

TEST(Log, CaptureCollectsRawTextOfEveryLevel) {
    const QuietLog quiet;
    const LogCapture capture;
    Log::Info("one");
    Log::Warning("two");
    Log::Error("three");
    Log::Write(LogLevel::Warning, "four");
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_EQ(capture.Lines(LogLevel::Warning), (std::vector<std::string>{"two", "four"}));
    EXPECT_TRUE(capture.Contains("hre"));
    EXPECT_FALSE(capture.Contains("five"));
}

TEST(Log, EmbeddedLineBreaksBecomeSpaces) {
    const QuietLog quiet;
    const LogCapture capture;
    Log::Info("first\nsecond\r\nthird");
    ASSERT_EQ(capture.Lines().size(), 1u);
    // Each break character turns into one space of its own, so \r\n leaves two between "second"
    // and "third".
    EXPECT_EQ(capture.Lines()[0], "first second  third");
}

TEST(Log, CapturesNestAndOverlap) {
    const QuietLog quiet;
    LogCapture outer;
    Log::Info("before");
    {
        // Captures do not shadow one another: outer receives "during" as well, while these two
        // miss "before", which was logged before they existed.
        const LogCapture inner;
        const LogCapture second;
        Log::Info("during");
        EXPECT_EQ(inner.Lines(), std::vector<std::string>{"during"});
        EXPECT_EQ(second.Lines(), std::vector<std::string>{"during"});
    }
    Log::Info("after");
    EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"before", "during", "after"}));
    outer.Clear();
    EXPECT_TRUE(outer.Lines().empty());
}

TEST(Log, StderrLineHasPrefixAndLevel) {
    ::testing::internal::CaptureStderr();
    Log::Warning("low\nfuel");
    Log::Info("hello");
    Log::Error("boom");
    const std::string text = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(text,
              "[starfloe] warning: low fuel\n[starfloe] info: hello\n[starfloe] error: boom\n");
}

TEST(Log, StderrCanBeTurnedOff) {
    const LogCapture capture;
    ::testing::internal::CaptureStderr();
    Log::SetStderr(false);
    Log::Info("silent");
    // The switch is static and outlives this test, so it goes back on before the checks.
    Log::SetStderr(true);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(capture.Contains("silent"));
}

TEST(Log, FileGetsTimestampedLinesAndParentFoldersAreCreated) {
    const QuietLog quiet;
    const TempDir dir;
    const auto file = dir.path / "nested" / "folder" / "starfloe.log";
    ASSERT_TRUE(Log::OpenFile(file));
    Log::Warning("written\nto file");
    // Closing comes before the next log call; the exact length check below then shows that nothing
    // followed the first entry.
    Log::CloseFile();
    Log::Info("not in the file");
    const std::string text = ReadFile(file);
    // e.g. "2026-12-22 19:30:05.123 warning: written to file\n"
    ASSERT_EQ(text.size(), std::string("2026-12-22 19:30:05.123 ").size() +
                               std::string("warning: written to file\n").size())
        << text;
    // Offsets follow the sample above: the date fills 0 to 9, the time starts at 11, the
    // milliseconds at 20 and the level at 24.
    EXPECT_EQ(text.substr(4, 1), "-");
    EXPECT_EQ(text.substr(10, 1), " ");
    EXPECT_EQ(text.substr(19, 1), ".");
    EXPECT_EQ(text.substr(24), "warning: written to file\n");
}

TEST(Log, FileIsAppendedTo) {
    const QuietLog quiet;
    const TempDir dir;
    const auto file = dir.path / "starfloe.log";
    ASSERT_TRUE(Log::OpenFile(file));
    Log::Info("first run");
    ASSERT_TRUE(Log::OpenFile(file));  // replaces the open file
    Log::Info("second run");
    Log::CloseFile();
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("info: first run\n"), std::string::npos);
    EXPECT_NE(text.find("info: second run\n"), std::string::npos);
    // First and last match agree only if the text occurs once, so reopening has not repeated the
    // old line.
    EXPECT_EQ(text.find("first run"), text.rfind("first run"));
}

TEST(Log, OpenFileFailsWithAStderrLine) {
    const TempDir dir;
    dir.Write("plain-file", "x");
    ::testing::internal::CaptureStderr();
    // A regular file stands where a folder is needed, so the parent folders cannot be created.
    EXPECT_FALSE(Log::OpenFile(dir.path / "plain-file" / "sub" / "starfloe.log"));
    const std::string text = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("[starfloe] error: cannot open the log file"), std::string::npos) << text;
    EXPECT_NE(text.find("plain-file"), std::string::npos) << text;
}

TEST(LogThreaded, ConcurrentWritersKeepLinesWhole) {
    const QuietLog quiet;
    const TempDir dir;
    ASSERT_TRUE(Log::OpenFile(dir.path / "threads.log"));
    const LogCapture capture;
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &capture] {
            for (int i = 0; i < kLines; ++i) {
                Log::Info("thread " + std::to_string(t) + " line " + std::to_string(i));
                // True at i = 0, 50, 100 and 150, so the capture is read while others append. The
                // thread has just logged a line itself, so a match is certain.
                if (i % 50 == 0) {
                    EXPECT_TRUE(capture.Contains("thread"));
                }
            }
        });
    }
    // Captures may come and go while other threads write.
    for (int i = 0; i < 100; ++i) {
        const LogCapture shortLived;
        Log::Warning("main " + std::to_string(i));
    }
    for (auto& thread : threads) thread.join();
    Log::CloseFile();
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), size_t{kThreads * kLines + 100});
    // next[t] is the number thread t must show next. Threads may interleave freely, but the
    // numbers of one thread must run 0, 1, 2 without a gap.
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines) {
        if (line.rfind("main ", 0) == 0) continue;
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(i, next[t]++) << "lines of one thread stay in order";
    }
    std::istringstream file(ReadFile(dir.path / "threads.log"));
    int fileLines = 0;
    for (std::string line; std::getline(file, line); ++fileLines) {
        ASSERT_TRUE(line.find(" info: thread ") != std::string::npos ||
                    line.find(" warning: main ") != std::string::npos)
            << line;
    }
    EXPECT_EQ(fileLines, kThreads * kLines + 100);
}

}  // namespace
}  // namespace platform
