// The real binary headless against hostile data folders, scripts and capture paths: it starts,
// it ends, and its exit code tells a CI script what went wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/storage/key_value_store.h"
#include "platform/time/wall_clock.h"
#include "tests/platform/store_blocker.h"
#include "tests/support/game_process.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

using testsupport::RunGame;
using testsupport::RunResult;

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class HostileRun : public ::testing::Test {
protected:
    const testsupport::TempDir dir{"starfloe-hostile"};
    const fs::path data = dir.path / "data";

    RunResult Play(const std::string& flags) const {
        return RunGame("--headless --seed 7 --set clock.start=2026-12-22T19:30:05 --data-dir " +
                       data.string() + " " + flags);
    }
    void Store(const std::string& key, const std::string& text) const {
        fs::create_directories(data);
        platform::KeyValueStore::Open(data / "starfloe.db")->SetString(key, text);
    }
    std::string Stored(const std::string& key) const {
        return platform::KeyValueStore::Open(data / "starfloe.db")->GetString(key);
    }
};

// A profile that once crashed every start: the game starts, keeps the text, and the next start
// is an ordinary one.
TEST_F(HostileRun, AStoredProfileBeyondReadingIsNoBootLoop) {
    const std::string text = R"({"user_Name":"Pingu","user_Gold":1e400})";
    Store("skull", text);
    const RunResult first = Play("--quit-after 3");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(Count(first.output, "is unreadable"), 1u) << first.output;
    EXPECT_NE(first.output.find("Scene 1 loaded"), std::string::npos) << first.output;
    // The clock stands at the given start for the first frame.
    const std::string backup =
        Stored("skull_unreadable_" +
               std::to_string(platform::WallClock::ToTicks({2026, 12, 22, 19, 30, 5, 0})));
    EXPECT_EQ(backup, text);
    EXPECT_NE(Stored("skull").find(R"("user_Gold":1000,)"), std::string::npos);

    const RunResult second = Play("--quit-after 3");
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(second.output.find("is unreadable"), std::string::npos) << second.output;
}

// Another program holds the whole store while the game starts: the game comes up on a new profile,
// the player is told on screen that progress cannot be saved, and the stored profile is left as
// it was.
TEST_F(HostileRun, AStoreHeldByAnotherProgramIsPlayedBesideAndKeepsItsProfile) {
    const std::string text = R"({"user_Name":"Pingu","user_Gold":4321})";
    Store("skull", text);
    const fs::path dump = dir.path / "menu.json";
    RunResult run;
    {
        const testsupport::StoreBlocker blocker(data / "starfloe.db", "BEGIN EXCLUSIVE");
        run = Play("--quit-after 4 --dump-ui 3.5:" + dump.string());
    }
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, "is held by another program"), 1u) << run.output;
    EXPECT_EQ(Count(run.output, "stored profile cannot be read"), 1u) << run.output;
    EXPECT_EQ(Stored("skull"), text);

    const auto texts = nlohmann::json::parse(
        testsupport::ReadFile(fs::path(STARFLOE_SOURCE_DIR) / "assets/data/texts.json"));
    const std::string notice = texts["save.locked"]["en"];
    const auto shown = nlohmann::json::parse(testsupport::ReadFile(dump));
    EXPECT_EQ(shown["scene"], 1);
    size_t notices = 0;
    for (const auto& object : shown["objects"]) notices += object.value("text", "") == notice;
    EXPECT_EQ(notices, 1u);
}

TEST_F(HostileRun, ABadSettingsFileInTheDataFolderIsSkippedWithOneLine) {
    for (const std::string& text :
         {std::string(R"({"frame_rate": 1e400})"),
          "{\"frame_rate\": " + std::string(50'000, '[') + std::string(50'000, ']') + "}"}) {
        fs::create_directories(data);
        dir.Write("data/settings.json", text);
        const RunResult run = Play("--quit-after 3");
        EXPECT_EQ(run.exitCode, 0) << run.output.substr(0, 2000);
        EXPECT_EQ(Count(run.output, (data / "settings.json").string()), 1u)
            << run.output.substr(0, 2000);
        EXPECT_LT(run.output.size(), 20'000u);  // no value printed whole
    }
}

// A scripted run whose script cannot be read stops as a bad flag does, at once, instead of
// blocking on a FIFO or reading a device until the memory is gone.
TEST_F(HostileRun, AScriptThatIsNoRegularFileStopsTheRunWithExitCode2) {
    const fs::path fifo = dir.path / "script.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& script : {fifo, fs::path("/dev/zero"), dir.path, dir.path / "none.txt"}) {
        SCOPED_TRACE(script.string());
        const RunResult run = Play("--script " + script.string() + " --quit-after 3");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("--script: " + script.string() + ": "), std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("Scene 1 loaded"), std::string::npos) << run.output;
    }
}

TEST_F(HostileRun, TextThatIsNotUtf8IsDroppedAndTheRunEnds) {
    const fs::path script =
        dir.Write("script.txt", "0.5 text " + std::string(64, '\x80') + "\n1.0 text ok\xBF\n");
    const RunResult run = Play("--script " + script.string() + " --quit-after 3");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(script.string() + ":2: dropped 1 byte"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Quitting"), std::string::npos) << run.output;
}

TEST_F(HostileRun, CapturesMakeTheirFoldersAndAFailedOneFailsTheRun) {
    // A regular file where a folder should be: nothing can be written under it.
    const fs::path blocker = dir.Write("blocker", "");
    struct Case {
        const char* name;
        std::string flag;
        fs::path file;
        int exitCode;
    };
    const std::vector<Case> cases{
        {"screenshot in new folders", "--screenshot 2.5:", dir.path / "a" / "b" / "menu.png", 0},
        {"dump in new folders", "--dump-ui 2.5:", dir.path / "c" / "d" / "menu.json", 0},
        {"screenshot under a file", "--screenshot 2.5:", blocker / "menu.png", 1},
        {"dump under a file", "--dump-ui 2.5:", blocker / "menu.json", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = Play(c.flag + c.file.string() + " --quit-after 3");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_EQ(fs::is_regular_file(c.file), c.exitCode == 0);
        EXPECT_EQ(run.output.find("not written") != std::string::npos, c.exitCode != 0)
            << run.output;
    }
}

}  // namespace
