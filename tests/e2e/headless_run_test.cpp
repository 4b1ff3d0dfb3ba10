// Runs the real binary headless, as QA and CI do, and reads back what it left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/storage/key_value_store.h"
#include "tests/support/game_process.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadFile;

using testsupport::RunGame;
using testsupport::RunResult;

// Starts the real binary as a separate process and judges it by its exit code, its captured output
// and the files it leaves in a temporary folder. Most tests go through RunGame, which returns once
// the game has ended; the signal test forks by hand because it must act while the game runs.
// Common supplies the flags that fix the seed and the clock, and StoredProfile reads the saved
// record afterwards. Whether two runs share progress depends only on whether they are given the
// same data folder.
class HeadlessRun : public ::testing::Test {
protected:
    const testsupport::TempDir dir{"starfloe-e2e"};
    std::string Common(const fs::path& data) const {
        // The start time is written with a T so that it holds no space and needs no quotes on a
        // command line. Callers append further flags, each beginning with its own space.
        return "--headless --seed 7 --set clock.start=2026-12-22T19:30:05 --data-dir " +
               data.string();
    }
    std::string StoredProfile(const fs::path& data) const {
        // The store is opened anew on each call, so the text is what the last finished run left on
        // disk.
        auto store = platform::KeyValueStore::Open(data / "starfloe.db");
        return store->GetString("skull");
    }
};

}  // namespace

TEST_F(HeadlessRun, TwoRunsOnOneDataFolderKeepTheProfile) {
    const fs::path data = dir.path / "data";
    // Both captures are due at 2.6, before the run quits at 3, so the files exist when it ends.
    RunResult first = RunGame(Common(data) +
                              " --quit-after 3 --dump-ui 2.6:" + (dir.path / "menu.json").string() +
                              " --screenshot 2.6:" + (dir.path / "menu.png").string());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::string written = StoredProfile(data);
    ASSERT_FALSE(written.empty()) << first.output;
    // rfind with position 0 can match only at the very start, so this checks a prefix: 0 means the
    // record begins with this text.
    EXPECT_EQ(
        written.rfind(R"({"saved":false,"merged":false,"versionCode":0,"user_Name":"Penguin",)", 0),
        0u)
        << written;  // written again on quit, after the second check read it back
    // Day 22, 19:30:05 is the clock.start given in Common, not the time about three seconds later
    // when the game quits.
    EXPECT_NE(
        written.find(R"("timer":{"timeRemaining":4,"day":22,"hour":19,"minute":30,"second":5})"),
        std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path / "menu.png"));
    EXPECT_TRUE(fs::exists(data / "starfloe.log"));

    const auto dump = nlohmann::json::parse(ReadFile(dir.path / "menu.json"));
    EXPECT_EQ(dump["scene"], 1);
    bool sawVersion = false;
    bool sawProfile = false;
    // value() with a default lets objects that lack a name or text pass through without throwing.
    for (const auto& o : dump["objects"]) {
        if (o.value("name", "") == "txtVersion") {
            sawVersion = o.value("text", "").rfind("Version: ", 0) == 0;
        }
        sawProfile |= o.value("name", "") == "UserProfile";
    }
    EXPECT_TRUE(sawVersion);
    EXPECT_TRUE(sawProfile);

    // Progress made elsewhere in the first run is what the second one starts from.
    {
        // The inner block closes this store before the second game opens the same file.
        auto store = platform::KeyValueStore::Open(data / "starfloe.db");
        std::string text = store->GetString("skull");
        // The 16 is the length of "user_Gold":1000 with its quotes. If that text is absent, find
        // gives npos and replace throws, which fails the test.
        text.replace(text.find("\"user_Gold\":1000"), 16, "\"user_Gold\":4242");
        store->SetString("skull", text);
    }
    RunResult second = RunGame(Common(data) + " --quit-after 1");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // The trailing comma ends the number, so 42420 would not match.
    EXPECT_NE(StoredProfile(data).find("\"user_Gold\":4242,"), std::string::npos);
}

TEST_F(HeadlessRun, SameFlagsGiveTheSameDumpsAndProfile) {
    std::string dumps[2];
    std::string profiles[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path data = dir.path / ("data" + std::to_string(i));
        const fs::path dump = dir.path / ("dump" + std::to_string(i) + ".json");
        // The two runs differ only in their data folder and dump path, so neither can start from
        // the other's profile, and any difference in the texts comes from the game itself.
        RunResult run = RunGame(Common(data) + " --quit-after 2.7 --dump-ui 2.6:" + dump.string());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        dumps[i] = ReadFile(dump);
        profiles[i] = StoredProfile(data);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_EQ(profiles[0], profiles[1]);
}

TEST_F(HeadlessRun, TheClockStartsWhereTheReadmeSaysAndABadStartIsReportedOnce) {
    const fs::path data = dir.path / "data";
    // This start time contains a space, so the whole flag is quoted, in the --set=value form.
    RunResult run = RunGame(
        "--headless --quit-after 1 '--set=clock.start=2026-11-03 07:08:09' "
        "--data-dir " +
        data.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The numbers are stored without leading zeros: 07:08:09 becomes 7, 8 and 9.
    EXPECT_NE(StoredProfile(data).find(R"("day":3,"hour":7,"minute":8,"second":9})"),
              std::string::npos)
        << StoredProfile(data);

    // November has 30 days, so the 31st is well formed but no real date. The run must still end
    // with 0.
    run = RunGame("--headless --quit-after 1 --set clock.start=2026-11-31T07:08:09 --data-dir " +
                  (dir.path / "other").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    size_t lines = 0;
    // Counts lines, not mentions: after a hit the search resumes at the next newline. On a last
    // line without a newline, that position is npos and the loop ends.
    for (size_t at = run.output.find("clock.start"); at != std::string::npos;
         at = run.output.find("clock.start", run.output.find('\n', at))) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << run.output;
}

TEST_F(HeadlessRun, BadFlagsStopAScriptedRunWithAClearMessage) {
    // Two separate mistakes, a time that is no number and an unknown flag. Both must be named, so
    // reporting cannot stop at the first.
    RunResult run = RunGame("--headless --quit-after soon --bogus");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("--quit-after"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--bogus"), std::string::npos) << run.output;

    RunResult help = RunGame("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* flag :
         {"--headless", "--fixed-dt", "--seed", "--data-dir", "--set", "--script", "--quit-after",
          "--screenshot", "--dump-ui", "--size", "--log"}) {
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
    }
}

TEST_F(HeadlessRun, UnusableDataFolderAndCorruptStoreStillStart) {
    // A file where the data folder should be: the game starts with nothing kept.
    const fs::path blocked = dir.Write("blocked", "not a folder");
    // The parent of "sub" is a regular file, so the folder cannot be created.
    RunResult run = RunGame("--headless --quit-after 0.5 --data-dir " + (blocked / "sub").string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Data folder"), std::string::npos) << run.output;

    // A store that is not a database is moved aside, never overwritten; a broken settings
    // file is reported and the defaults are used.
    const fs::path data = dir.path / "data";
    fs::create_directories(data);
    dir.Write("data/starfloe.db", "garbage that is not sqlite at all, and long enough");
    // The JSON breaks off after the comma, so it cannot be parsed.
    dir.Write("data/settings.json", "{\"frame_rate\": 60,");
    run = RunGame(Common(data) + " --quit-after 0.5");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("settings.json"), std::string::npos) << run.output;
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(data)) {
        kept |= entry.path().filename().string().find("corrupt") != std::string::npos;
    }
    EXPECT_TRUE(kept);
    // A profile can be read again, so a working store has taken the place of the garbage.
    EXPECT_FALSE(StoredProfile(data).empty());
}

TEST_F(HeadlessRun, TerminationSignalQuitsThroughTheQuitHooks) {
    const fs::path data = dir.path / "data";
    const std::string command = std::string(STARFLOE_BINARY) + " " + Common(data) + " 2>&1";
    // The game runs until told to stop; read its log until the menus are up, then stop it.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child sends both output streams into the pipe. Because of "exec" the shell becomes the
    // game, so pid names the game itself and SIGTERM reaches it. _exit(127) runs only if execl
    // fails.
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // With the parent's write end closed, read returns 0 once the game is gone; an open copy here
    // would keep the loops waiting forever.
    std::string output;
    char buffer[512];
    bool menus = false;
    while (!menus) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
        // The search covers all output so far, since the message may be split between two reads.
        menus = output.find("Scene 1 loaded") != std::string::npos;
    }
    ASSERT_TRUE(menus) << output;
    ::kill(pid, SIGTERM);
    // Reading to the end before waitpid keeps the game from blocking on a full pipe while it logs
    // its exit.
    while (true) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A game that simply died of SIGTERM would fail WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("Quitting"), std::string::npos) << output;
    // Only the quit save writes the record after the second check read it back.
    EXPECT_EQ(StoredProfile(data).rfind(R"({"saved":false,)", 0), 0u);
}

// With no display and no driver asked for, a windowed start says what to do and stops, instead
// of playing on where nobody can see it; asking for a driver still works.
TEST_F(HeadlessRun, NoDisplayStopsWithOneLineUnlessADriverIsAskedFor) {
    // Keeps an unset variable apart from an empty one and copies the text, as later changes to the
    // environment may invalidate getenv's pointer.
    const auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    std::optional<std::string> before[3];
    for (int i = 0; i < 3; ++i) {
        before[i] = saved(names[i]);
        ::unsetenv(names[i]);
    }
    const std::string data = (dir.path / "data").string();
    const RunResult plain = RunGame("--data-dir " + data + " --quit-after 1");
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    const RunResult asked = RunGame("--data-dir " + data + " --quit-after 1");
    // The environment is restored before any check, because GTEST_SKIP returns from the test and
    // later tests share this process.
    for (int i = 0; i < 3; ++i) {
        if (before[i]) {
            ::setenv(names[i], before[i]->c_str(), 1);
        } else {
            ::unsetenv(names[i]);
        }
    }
    if (plain.output.find("No display") == std::string::npos) {
        GTEST_SKIP() << "this machine shows windows without X or Wayland (a console display)";
    }
    EXPECT_NE(plain.exitCode, 0);
    EXPECT_NE(plain.output.find("--headless"), std::string::npos) << plain.output;
    EXPECT_EQ(plain.output.find("First frame drawn"), std::string::npos) << plain.output;
    EXPECT_EQ(asked.exitCode, 0) << asked.output;
    EXPECT_NE(asked.output.find("First frame drawn"), std::string::npos) << asked.output;
}
