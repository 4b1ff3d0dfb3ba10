// Plays the real game in a real X window under Xvfb: the window, its input and what it shows,
// which every headless run leaves out. The tap goes in through XTEST (xdotool), so it takes the
// same way as a player's mouse: X server, SDL's x11 driver, the event queue the game polls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::ReadFile;

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
// Polls for what the game leaves behind; generous, so that a loaded CI machine only waits longer.
constexpr auto kDeadline = std::chrono::seconds(90);

std::optional<fs::path> OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

bool PollUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        ::usleep(50 * 1000);  // a poll interval, not a wait for anything
    }
    return done();
}

uint32_t BigEndian32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// How many colours a sample of the screen holds, read from the XWD file that Xvfb keeps its
// framebuffer in; nothing when the file is not a whole 32-bit picture of the expected size.
std::optional<size_t> ScreenColours(const fs::path& file) {
    const std::string xwd = ReadFile(file);
    if (xwd.size() < 100) return std::nullopt;
    const uint32_t headerSize = BigEndian32(xwd, 0);
    const uint32_t width = BigEndian32(xwd, 16);
    const uint32_t height = BigEndian32(xwd, 20);
    const uint32_t byteOrder = BigEndian32(xwd, 28);
    const uint32_t bitsPerPixel = BigEndian32(xwd, 44);
    const uint32_t bytesPerLine = BigEndian32(xwd, 48);
    const uint32_t colourMasks = BigEndian32(xwd, 52) | BigEndian32(xwd, 56) | BigEndian32(xwd, 60);
    const uint32_t colourEntries = BigEndian32(xwd, 76);
    const uint64_t pixels = uint64_t{headerSize} + uint64_t{colourEntries} * 12;
    if (bitsPerPixel != 32 || width != kWidth || height != kHeight ||
        pixels + uint64_t{bytesPerLine} * height > xwd.size()) {
        return std::nullopt;
    }
    std::set<uint32_t> colours;
    for (uint32_t y = 0; y < height; y += 4) {
        for (uint32_t x = 0; x < width; x += 4) {
            const size_t at = pixels + size_t{y} * bytesPerLine + size_t{x} * 4;
            uint32_t v = 0;
            for (size_t i = 0; i < 4; ++i) {
                const uint32_t byte = static_cast<unsigned char>(xwd[at + i]);
                v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            colours.insert(v & colourMasks);
        }
    }
    return colours.size();
}

// The game in its own X server: xvfb-run starts Xvfb with the screen kept in a file, then a
// small script that tells us the display and the game's pid and becomes the game.
class WindowE2e : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"xvfb-run", "xdotool"}) {
            if (OnPath(tool)) continue;
            const char* required = std::getenv("STARFLOE_REQUIRE_XVFB");
            if (required && std::string(required) == "1") {
                FAIL() << tool << " is not installed and STARFLOE_REQUIRE_XVFB=1 (scripts/deps.sh)";
            }
            GTEST_SKIP() << tool << " is not installed: the window path is not tested here";
        }
    }
    void TearDown() override {
        if (m_Runner <= 0) return;
        ::kill(-m_Runner, SIGKILL);  // the runner's group: xvfb-run, Xvfb and the game
        ::waitpid(m_Runner, nullptr, 0);
    }

    void Start(const std::string& gameArgs) {
        fs::create_directories(dir.path / "fb");
        const std::string d = dir.path.string();
        const auto at = [&](const char* name) { return "'" + d + "/" + name + "'"; };
        // Each file appears whole (written aside, then moved), so a poll never reads half of it.
        // The leak check is off for this child: X's client libraries (D-Bus, the GL driver) keep
        // memory to the end that is not ours to free; the headless runs check the game's own.
        const fs::path inside =
            dir.Write("inside.sh",
                      "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > " + at("x.tmp") +
                          " && mv " + at("x.tmp") + " " + at("x.txt") + "\n" + "echo $$ > " +
                          at("pid.tmp") + " && mv " + at("pid.tmp") + " " + at("pid.txt") + "\n" +
                          "exec env -u SDL_VIDEODRIVER "
                          "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" '" +
                          STARFLOE_BINARY + "' " + gameArgs + "\n");
        const std::string server = "-screen 0 " + std::to_string(kWidth) + "x" +
                                   std::to_string(kHeight) + "x24 -fbdir " + d + "/fb";
        const std::string output = d + "/out.txt";
        const std::string serverLog = d + "/xvfb.txt";
        // Two runs starting at once may pick the same free display; the one that lost tries again.
        for (int attempt = 0; attempt < 3 && !fs::exists(dir.path / "x.txt"); ++attempt) {
            Launch(inside, server, output, serverLog);
            PollUntil([&] { return fs::exists(dir.path / "x.txt") || !Running(); });
        }
        ASSERT_TRUE(fs::exists(dir.path / "x.txt")) << "xvfb-run did not start\n"
                                                    << Output() << ReadFile(serverLog);
    }
    void Launch(const fs::path& inside, const std::string& server, const std::string& output,
                const std::string& serverLog) {
        m_Runner = ::fork();
        ASSERT_GE(m_Runner, 0);
        if (m_Runner == 0) {
            ::setpgid(0, 0);
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                ::dup2(out, 1);
                ::dup2(out, 2);
            }
            ::execlp("xvfb-run", "xvfb-run", "-a", "-e", serverLog.c_str(), "-s", server.c_str(),
                     "sh", inside.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(m_Runner, m_Runner);  // either side may get there first
    }
    bool Running() {
        if (m_Runner <= 0) return false;
        int status = 0;
        if (::waitpid(m_Runner, &status, WNOHANG) == 0) return true;
        m_Status = status;
        m_Runner = 0;
        return false;
    }
    // Polls for `done` while the game runs; false, with the reason added, when it ended first.
    bool WhileRunning(const char* what, const std::function<bool()>& done) {
        bool ended = false;
        const bool ok = PollUntil([&] {
            if (done()) return true;
            ended = !Running();
            return ended;
        });
        if (ok && !ended) return true;
        ADD_FAILURE() << (ended ? "the game ended before " : "timed out waiting for ") << what
                      << "\n"
                      << Output() << ReadFile(dir.path / "xvfb.txt");
        return false;
    }
    std::string Output() const { return ReadFile(dir.path / "out.txt"); }
    // Runs xdotool on the game's display and says whether it succeeded.
    bool XdoTool(const std::string& args) const {
        std::stringstream x(ReadFile(dir.path / "x.txt"));
        std::string display, authority;
        std::getline(x, display);
        std::getline(x, authority);
        const std::string command =
            "DISPLAY='" + display + "' XAUTHORITY='" + authority + "' xdotool " + args + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return false;
        std::string said;
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) said.append(buffer, n);
        const int status = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << said;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    const testsupport::TempDir dir{"starfloe-window"};
    pid_t m_Runner = 0;
    int m_Status = -1;
};

}  // namespace

TEST_F(WindowE2e, GoTappedInTheWindowStartsTheRunAndTheWindowShowsIt) {
    const fs::path menuDump = dir.path / "menu.json";
    // Fixed steps, so that at 5.8 s of game time the menu is up as in the headless runs.
    Start("--seed 3 --fixed-dt 0.0166667 --size " + std::to_string(kWidth) + "x" +
          std::to_string(kHeight) + " --data-dir '" + (dir.path / "data").string() +
          "' --dump-ui 5.8:'" + menuDump.string() + "'");
    ASSERT_FALSE(HasFatalFailure());

    std::optional<json> go;
    ASSERT_TRUE(WhileRunning("the main menu", [&] {
        const json menu = json::parse(ReadFile(menuDump), nullptr, false);
        if (!menu.is_object()) return false;  // not written yet, or not whole yet
        for (const json& o : menu["objects"]) {
            if (o.value("name", "") == "btnGo") go = o;
        }
        return true;
    }));
    ASSERT_TRUE(go.has_value()) << ReadFile(menuDump);
    EXPECT_TRUE(go->value("interactable", false));
    EXPECT_NE(Output().find("First frame drawn"), std::string::npos) << Output();

    const json& r = (*go)["rect"];
    const int x = static_cast<int>(r[0].get<double>() + r[2].get<double>() / 2);
    const int y = static_cast<int>(r[1].get<double>() + r[3].get<double>() / 2);
    ASSERT_TRUE(XdoTool("search --onlyvisible --name '^Starfloe$' mousemove --window %1 " +
                        std::to_string(x) + " " + std::to_string(y) + " click 1"));
    ASSERT_TRUE(WhileRunning("the run scene after the tap on Go",
                             [&] { return Output().find("Scene 2 loaded") != std::string::npos; }));

    // The window has the screen to itself. What it shows now is a picture, not a cleared or
    // never-presented screen.
    size_t colours = 0;
    EXPECT_TRUE(WhileRunning("a drawn frame on the screen",
                             [&] {
                                 colours =
                                     ScreenColours(dir.path / "fb" / "Xvfb_screen0").value_or(0);
                                 return colours >= 64;
                             }))
        << colours << " colours";

    // A stop from outside quits through the game's own quit path, and xvfb-run passes its code on.
    const pid_t game = std::atoi(ReadFile(dir.path / "pid.txt").c_str());
    ASSERT_GT(game, 0);
    ::kill(game, SIGTERM);
    PollUntil([&] { return !Running(); });
    ASSERT_EQ(m_Runner, 0) << "still running after SIGTERM\n" << Output();
    EXPECT_TRUE(WIFEXITED(m_Status) && WEXITSTATUS(m_Status) == 0) << Output();
    EXPECT_NE(Output().find("Quitting"), std::string::npos) << Output();
}
