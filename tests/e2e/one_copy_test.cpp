// Two games on one data folder: the one started first keeps it, a second one is turned away
// before it reads or writes anything, and a game that was killed leaves the folder free.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage/key_value_store.h"
#include "tests/support/game_process.h"
#include "tests/support/headless_game.h"

// Runs one game in the background while another is started on the same data folder, then compares
// outputs, exit codes and the stored profile. BackgroundGame owns its child process: Wait and
// WaitFor collect it when it ends and then forget its id, so the destructor kills only a child
// that has not been collected. OneCopy builds one argument list for both ways of starting, passed
// as separate words to posix_spawn or quoted by Words for RunGame. A test must see the first game
// loaded before it relies on the folder being taken.
extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Moves on by one character after a hit, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A game running beside the test, its output going to a file; killed if the test leaves early.
class BackgroundGame {
public:
    BackgroundGame(const std::vector<std::string>& args, fs::path output)
        : m_Output(std::move(output)) {
        std::vector<std::string> words{STARFLOE_BINARY};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv points into the strings of words, so pointers are taken only after the list is
        // complete; a later insert could move them. The list must end with a null pointer.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions run in the child in the order added: output is opened on 1 first, then 2 is
        // made a copy of it. The other way round, errors would miss the file.
        posix_spawn_file_actions_addopen(&actions, 1, m_Output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // posix_spawn returns an error number on failure and may leave the id unspecified, so it
        // is set back to -1.
        if (::posix_spawn(&m_Pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_Pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundGame() {
        if (m_Pid > 0) {
            ::kill(m_Pid, SIGKILL);
            // Collecting the killed child leaves no zombie and makes sure the game is gone before
            // the test goes on to clean up.
            Wait();
        }
    }
    // A copy would hold the same process id, and both destructors would try to kill it.
    BackgroundGame(const BackgroundGame&) = delete;
    BackgroundGame& operator=(const BackgroundGame&) = delete;

    bool Started() const { return m_Pid > 0; }
    std::string Output() const { return testsupport::ReadFile(m_Output); }

    // Polls until `done` holds; false once the game has ended or the deadline passed.
    template <typename Done>
    bool WaitFor(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            int status = 0;
            // With WNOHANG, waitpid gives 0 while the game runs. Anything else means it has ended
            // and been collected, or cannot be waited for, so the id must not be used again.
            if (m_Pid <= 0 || ::waitpid(m_Pid, &status, WNOHANG) != 0) {
                m_Pid = -1;
                // Asks once more, because the game may have met the condition between the last
                // check and its exit.
                return done();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void Signal(int signal) const { ::kill(m_Pid, signal); }
    // The raw wait status.
    int Wait() {
        int status = 0;
        if (m_Pid > 0) ::waitpid(m_Pid, &status, 0);
        m_Pid = -1;
        return status;
    }

private:
    fs::path m_Output;
    // Above 0 only while there is a child to collect; -1 before a successful start and after the
    // end has been seen.
    pid_t m_Pid = -1;
};

class OneCopy : public testsupport::HeadlessGame {
protected:
    // dir belongs to the base class, so it is built before this path is derived from it.
    const fs::path data = dir.path / "data";

    std::vector<std::string> Game(std::vector<std::string> extra) const {
        std::vector<std::string> args{"--headless",
                                      "--seed",
                                      "3",
                                      "--size",
                                      "540x960",
                                      "--set",
                                      "clock.start=2026-12-22 19:30:05",
                                      "--data-dir",
                                      data.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    static std::string Words(const std::vector<std::string>& args) {
        std::string line;
        // Single quotes keep the start time, which contains a space, together as one argument.
        for (const std::string& arg : args) line += " '" + arg + "'";
        return line;
    }
    json StoredProfile() const {
        auto store = platform::KeyValueStore::Open(data / "starfloe.db");
        // Parsing without exceptions gives a value that is not an object when the text is bad, so
        // callers check is_object() first.
        return json::parse(store->GetString("skull"), nullptr, false);
    }
    bool Loaded(const BackgroundGame& game) const {
        return game.Output().find("Scene 1 loaded") != std::string::npos;
    }
};

}  // namespace

TEST_F(OneCopy, ASecondCopyIsTurnedAwayWhileTheFirstPlaysOnAndSaves) {
    // A short first run supplies the chest's place on screen and the profile to compare with
    // later.
    testsupport::RunGame(Words(
        Game({"--quit-after", "5.9", "--dump-ui", "5.8:" + (dir.path / "menu.json").string()})));
    const std::optional<json> chest = Find(Load("menu.json"), "TreasureChest/btnChest");
    ASSERT_TRUE(chest.has_value());
    const json before = StoredProfile();
    ASSERT_TRUE(before.is_object());

    // The first copy opens the chest at 6 s and plays on until it is told to stop.
    const fs::path script = dir.Write("script.txt", TapLine(6.0, *chest));
    const fs::path paid = dir.path / "paid.json";
    // The quit time is far off, so the game ends only when signalled. Its dump at 7.0 comes one
    // second after the chest tap.
    BackgroundGame first(Game({"--script", script.string(), "--quit-after", "80000", "--dump-ui",
                               "7.0:" + paid.string()}),
                         dir.path / "first.txt");
    ASSERT_TRUE(first.Started());
    // Waiting for the menus makes sure this copy has the folder before the second one starts.
    ASSERT_TRUE(first.WaitFor([&] { return Loaded(first); })) << first.Output();

    const testsupport::RunResult second = testsupport::RunGame(Words(Game({"--quit-after", "3"})));
    EXPECT_EQ(second.exitCode, 2) << second.output;
    EXPECT_EQ(Count(second.output, "already running on the data folder " + data.string()), 1u)
        << second.output;
    EXPECT_EQ(second.output.find("Scene 1 loaded"), std::string::npos) << second.output;

    // The first copy was not disturbed: it pays, and its quit save keeps the rewards.
    ASSERT_TRUE(first.WaitFor([&] { return fs::exists(paid); })) << first.Output();
    first.Signal(SIGTERM);
    const int status = first.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << first.Output();
    EXPECT_EQ(first.Output().find("already running"), std::string::npos);
    const json after = StoredProfile();
    ASSERT_TRUE(after.is_object());
    // The chest may pay in either currency, so only the sum must rise: 0 gold and 5 diamonds would
    // pass.
    const int gold = after["user_Gold"].get<int>() - before["user_Gold"].get<int>();
    const int diamonds = after["user_Diamond"].get<int>() - before["user_Diamond"].get<int>();
    EXPECT_GT(gold + diamonds, 0) << after.dump();
    // The data folder's log is the first copy's alone.
    EXPECT_EQ(testsupport::ReadFile(data / "starfloe.log").find("already running"),
              std::string::npos);
}

TEST_F(OneCopy, AGameKilledDeadLeavesTheFolderFreeForTheNextStart) {
    {
        BackgroundGame killed(Game({"--quit-after", "80000"}), dir.path / "killed.txt");
        ASSERT_TRUE(killed.Started());
        ASSERT_TRUE(killed.WaitFor([&] { return Loaded(killed); })) << killed.Output();
        killed.Signal(SIGKILL);
        const int status = killed.Wait();
        // Confirms that the game died of SIGKILL, which cannot be caught, so no quit code could
        // release the folder.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
    // The lock file outlives the killed game, so its mere presence must not turn the next start
    // away.
    ASSERT_TRUE(fs::exists(data / "starfloe.lock"));
    const testsupport::RunResult next = testsupport::RunGame(Words(Game({"--quit-after", "3"})));
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_NE(next.output.find("Scene 1 loaded"), std::string::npos) << next.output;
    EXPECT_EQ(next.output.find("already running"), std::string::npos) << next.output;
}
