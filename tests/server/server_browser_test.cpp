// The web board in a real browser: headless Chromium loads it from the server on loopback, at a
// phone's width and a desktop's, runs its script, and shows the board in the game's colours.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/server/scratch_dir.h"
#include "tests/server/server_process.h"
#include "tests/server/web_board_server.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// A browser on a busy machine under a sanitizer build of the server may take its time.
constexpr auto kBrowserDeadline = 100s;

// Takes the first PATH entry that holds an executable named chromium, so PATH order decides
// between several. With PATH unset only /usr/bin is searched, and nullopt leaves SetUp to choose
// between a skip and a failure.
std::optional<std::string> FindChromium() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir) / "chromium";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

/// An 8-bit RGB or RGBA picture, as Chromium saves its screenshots.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;  ///< three bytes a pixel, row by row

    // Checks no bounds: x and y must lie inside the picture. At width 360, pixel (2, 1) starts at
    // byte (360 + 2) * 3 = 1086. The pointer goes stale if rgb is changed.
    const uint8_t* At(uint32_t x, uint32_t y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// The caller makes sure that four bytes follow `at`. Each goes through uint8_t first, because a
// signed char of 0x80 or more would spread its sign over the higher bytes. 00 00 01 68 gives 360.
uint32_t BigEndian(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c; ties go to
// a, then b. With 100, 50 and 60 the estimate is 90, the distances are 10, 40 and 30, and the
// result is 100. It works in int because the estimate can leave 0 to 255.
uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

/// Reads a non-interlaced 8-bit RGB(A) PNG; nullopt (with the reason) for anything else.
std::optional<Picture> ReadPng(const fs::path& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), {}};
    if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        why = "not a PNG";
        return std::nullopt;
    }
    Picture picture;
    int channels = 0;
    std::string packed;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, so it takes 12
    // bytes besides its data. The checksum is not compared.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = BigEndian(file, at);
        const std::string type = file.substr(at + 4, 4);
        // A chunk cut short ends the walk without an error here; the size check after unpacking
        // decides whether the data before it was enough.
        if (at + 12 + length > file.size()) break;
        const std::string data = file.substr(at + 8, length);
        if (type == "IHDR" && length >= 13) {
            picture.width = BigEndian(data, 0);
            picture.height = BigEndian(data, 4);
            const int depth = uint8_t(data[8]), colour = uint8_t(data[9]);
            // Colour type 2 is RGB and 6 is RGBA. Zero marks the others, which the next check
            // turns away.
            channels = colour == 2 ? 3 : colour == 6 ? 4 : 0;
            if (depth != 8 || channels == 0 || data[12] != 0) {
                why = "not 8-bit RGB(A) without interlace";
                return std::nullopt;
            }
        } else if (type == "IDAT") {
            // The IDAT chunks are pieces of one zlib stream, split at any byte, so they must be
            // joined in file order before unpacking.
            packed += data;
        }
        at += 12 + length;
    }
    const size_t stride = size_t(picture.width) * channels;
    // Each row has one filter byte ahead of its pixels: 360x800 in RGB unpacks to (1080 + 1) * 800
    // = 864,800 bytes.
    std::vector<uint8_t> raw((stride + 1) * picture.height);
    uLongf rawSize = raw.size();
    // Zero channels here means that no header chunk was seen. rawSize goes in as the room
    // available and comes back as the bytes written, so a stream that unpacks to too little is
    // refused as well.
    if (channels == 0 || raw.empty() ||
        uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                   packed.size()) != Z_OK ||
        rawSize != raw.size()) {
        why = "no picture data";
        return std::nullopt;
    }
    // Undo each row's filter against the row above, then keep the colour without its alpha.
    std::vector<uint8_t> previous(stride, 0), row(stride);
    picture.rgb.reserve(size_t(picture.width) * picture.height * 3);
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* line = &raw[y * (stride + 1) + 1];
        for (size_t i = 0; i < stride; ++i) {
            // The left neighbour is the same channel one pixel back, taken from the bytes already
            // restored in this row. The first pixel has none and uses 0, as the first row does for
            // the row above.
            const int left = i >= size_t(channels) ? row[i - channels] : 0;
            const int up = previous[i];
            const int corner = i >= size_t(channels) ? previous[i - channels] : 0;
            const int predicted = filter == 1   ? left
                                  : filter == 2 ? up
                                  : filter == 3 ? (left + up) / 2
                                  : filter == 4 ? Paeth(left, up, corner)
                                                : 0;
            // The sum wraps modulo 256, as the filters require: 200 + 100 is stored as 44.
            row[i] = uint8_t(line[i] + predicted);
        }
        for (size_t x = 0; x < picture.width; ++x) {
            picture.rgb.insert(picture.rgb.end(), &row[x * channels], &row[x * channels] + 3);
        }
        // The restored row becomes the row above for the next pass. The old buffer is reused
        // without clearing, since each byte is written before it is read as a left neighbour.
        std::swap(previous, row);
    }
    return picture;
}

struct Viewport {
    int width;
    int height;
    // GoogleTest finds this by argument lookup and prints a size such as 360x800 instead of the
    // struct's raw bytes.
    friend void PrintTo(const Viewport& size, std::ostream* out) {
        *out << size.width << "x" << size.height;
    }
};

class ServerBrowser : public ::testing::TestWithParam<Viewport> {
protected:
    // Both the skip and the failure return from here and keep the test body from running, so
    // Browse can dereference m_Chromium without a check.
    void SetUp() override {
        m_Chromium = FindChromium();
        if (!m_Chromium) {
            if (const char* skip = std::getenv("STARFLOE_SKIP_BROWSER");
                skip && skip == std::string("1")) {
                GTEST_SKIP() << "no chromium, and STARFLOE_SKIP_BROWSER=1";
            }
            FAIL() << "chromium is not installed (bash scripts/deps.sh installs it; "
                      "STARFLOE_SKIP_BROWSER=1 skips this test)";
        }
        // The players are added out of score order, so the board has to sort them. Their names
        // cover markup, a wide unbroken word and letters of several bytes.
        m_Server.AddPlayer("Pingu", 845);
        m_Server.AddPlayer("<b>Bold</b> & co", 12345);
        m_Server.AddPlayer("WWWWWWWWWWWWWWWWWWWWWWWW", 9000);
        m_Server.AddPlayer("Nguyễn Thị Minh Khai", 700);
    }

    /// Runs the browser on the board at this test's size; returns its output on stdout.
    std::string Browse(std::vector<std::string> what) {
        // Each run has its own profile, so nothing cached by one reaches the next. It is declared
        // before the browser and therefore outlives it.
        const ScratchDir profile("sf-chromium");
        std::vector<std::string> args = {
            "--headless",
            "--no-sandbox",
            "--disable-gpu",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--mute-audio",
            "--user-data-dir=" + profile.Path().string(),
            "--window-size=" + std::to_string(GetParam().width) + "," +
                std::to_string(GetParam().height),
        };
        args.insert(args.end(), what.begin(), what.end());
        args.push_back(m_Server.BaseUrl() + "/");
        ServerProcess browser(args, *m_Chromium);
        const std::optional<int> code = browser.WaitExit(kBrowserDeadline);
        // An empty optional is not equal to 0, so a run without an exit code fails too. The check
        // is not fatal: the caller still gets the output.
        EXPECT_EQ(code, 0) << browser.Transcript();
        std::string out;
        for (const std::string& line : browser.StdoutLines()) out += line + "\n";
        return out;
    }

    std::optional<std::string> m_Chromium;
    WebBoardServer m_Server;
};

TEST_P(ServerBrowser, ShowsTheRowsInOrderAndKeepsThemFresh) {
    // Virtual time runs the page's 30 s refresh at once: the rows read are the script's own.
    const std::string dom = Browse({"--virtual-time-budget=31000", "--dump-dom"});
    // The dump writes the page back as HTML, so a name shown as plain text appears here with its
    // markup escaped.
    const std::vector<BoardRow> expected = {
        {"1", "&lt;b&gt;Bold&lt;/b&gt; &amp; co", "12,345 m"},
        {"2", "WWWWWWWWWWWWWWWWWWWWWWWW", "9,000 m"},
        {"3", "Pingu", "845 m"},
        {"4", "Nguyễn Thị Minh Khai", "700 m"},
    };
    EXPECT_EQ(BoardRows(dom), expected) << dom;
    EXPECT_NE(dom.find(R"(class="status live")"), std::string::npos)
        << "the script did not refresh the board\n"
        << dom;
    // A name inserted as HTML would have left a real bold element in the dump.
    EXPECT_EQ(dom.find("<b>"), std::string::npos);
}

TEST_P(ServerBrowser, DrawsTheBoardInTheGamesColours) {
    const ScratchDir shots("sf-shot");
    const fs::path shot = shots.Path() / "board.png";
    // The output is not needed, as the picture goes to the file. If no file was written, ReadPng
    // sees empty contents and reports "not a PNG".
    Browse({"--screenshot=" + shot.string()});
    std::string why;
    const std::optional<Picture> picture = ReadPng(shot, why);
    ASSERT_TRUE(picture) << why;
    EXPECT_EQ(picture->width, uint32_t(GetParam().width));
    EXPECT_EQ(picture->height, uint32_t(GetParam().height));

    std::set<uint32_t> colours;
    size_t gold = 0;
    for (uint32_t y = 0; y < picture->height; ++y) {
        for (uint32_t x = 0; x < picture->width; ++x) {
            const uint8_t* p = picture->At(x, y);
            // Packs a pixel into one number to count distinct colours: (255, 200, 60) becomes
            // 0xFFC83C.
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            // The upper limit on blue keeps white text out of the count.
            if (p[0] > 220 && p[1] > 170 && p[2] < 130) ++gold;  // titles and distances
        }
    }
    EXPECT_GE(colours.size(), 200u) << "a blank or unstyled page";
    EXPECT_GE(gold, 500u) << "no gold titles or distances";
    // The corner is deep space, not a browser's white page.
    const uint8_t* corner = picture->At(0, picture->height - 1);
    // White would add up to 765. The sum alone would let a dark grey through, so blue must also
    // exceed green.
    EXPECT_LT(corner[0] + corner[1] + corner[2], 200);
    EXPECT_GT(corner[2], corner[1]);
}

// With the prefix empty, the size alone tells the instances apart, as in
// ShowsTheRowsInOrderAndKeepsThemFresh/360x800.
INSTANTIATE_TEST_SUITE_P(, ServerBrowser,
                         ::testing::Values(Viewport{360, 800}, Viewport{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace servertest
