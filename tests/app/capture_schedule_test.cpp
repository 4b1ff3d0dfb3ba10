/*
 * Paints known frames into a headless render target, hands them to a capture schedule, and
 * compares the files it writes with the pixels read straight from the target. Both sides go
 * through the same conversion to plain RGB bytes, so they can be compared byte for byte. Finish
 * comes before any look at the files or the failure count, because writing may still be going on
 * when TakeDue returns.
 */
#include "app/capture_schedule.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/render/render_target.h"
#include "platform/scene/world.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A small offscreen frame in which every pixel has a colour of its own.
class CaptureScheduleTest : public ::testing::Test {
protected:
    // With seed 0 red tells the column (63 * 4 = 252) and green the row (47 * 5 = 235), so no two
    // pixels match. A larger seed wraps in the Uint8 cast but shifts all values alike, which keeps
    // them distinct.
    void DrawFrame(int seed) {
        SDL_Renderer* r = target->Renderer();
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                SDL_SetRenderDrawColor(r, static_cast<Uint8>(x * 4 + seed),
                                       static_cast<Uint8>(y * 5 + seed),
                                       static_cast<Uint8>((x * y + seed * 7) & 0xff), 255);
                SDL_RenderDrawPoint(r, x, y);
            }
        }
    }
    // Red, green and blue of every pixel, as drawn or as read back from a file.
    static std::vector<uint8_t> Rgb(SDL_Surface* surface) {
        std::vector<uint8_t> rgb;
        // A file that could not be loaded gives an empty vector, which can never equal a drawn
        // frame.
        if (!surface) return rgb;
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
        for (int y = 0; converted && y < converted->h; ++y) {
            // Rows may be padded up to `pitch`, so just the first w * 3 bytes are kept, 192 for a
            // 64 pixel row.
            const auto* row = static_cast<const uint8_t*>(converted->pixels) + y * converted->pitch;
            rgb.insert(rgb.end(), row, row + converted->w * 3);
        }
        SDL_FreeSurface(converted);
        return rgb;
    }
    std::vector<uint8_t> Drawn() const { return Rgb(target->ReadFrame().get()); }
    static std::vector<uint8_t> Written(const fs::path& file) {
        platform::FramePixels loaded(IMG_Load(file.string().c_str()));
        return Rgb(loaded.get());
    }
    void Take(CaptureSchedule& captures, double now, const platform::RenderTarget* on) {
        captures.TakeDue(now, world, nullptr, on, kWidth, kHeight);
    }

    const testsupport::QuietLog quiet;
    const testsupport::TempDir dir;
    std::unique_ptr<platform::RenderTarget> target =
        platform::RenderTarget::Create({.headless = true, .width = kWidth, .height = kHeight});
    platform::World world{1};
};

TEST_F(CaptureScheduleTest, EachFileHoldsExactlyTheFrameOfItsMoment) {
    // More shots in one frame than may wait for the writer, then one of the next frame.
    std::vector<TimedPath> shots;
    for (int i = 0; i < 5; ++i)
        shots.push_back({0, dir.path / "a" / ("first_" + std::to_string(i) + ".png")});
    shots.push_back({1, dir.path / "a" / "b" / "second.png"});
    CaptureSchedule captures(shots, {});

    DrawFrame(0);
    const std::vector<uint8_t> first = Drawn();
    Take(captures, 0, target.get());
    // The next frame is drawn while the first one's files may still be written.
    DrawFrame(40);
    const std::vector<uint8_t> second = Drawn();
    // If both frames looked alike, a file holding the wrong one would pass unnoticed.
    ASSERT_NE(first, second);
    Take(captures, 1, target.get());
    captures.Finish();

    EXPECT_EQ(captures.Failures(), 0);
    for (const TimedPath& shot : shots) {
        SCOPED_TRACE(shot.path.string());
        EXPECT_EQ(Written(shot.path), shot.seconds == 0 ? first : second);
    }
}

TEST_F(CaptureScheduleTest, AShotThatCannotBeWrittenIsLoggedAndCounted) {
    // A plain file stands where the shot's folder would have to be, so that folder cannot be
    // created.
    const fs::path blocker = dir.Write("blocker", "a file where a folder should be");
    struct Case {
        const char* name;
        fs::path file;
        bool withTarget;
    };
    const Case cases[] = {
        {"under a file", blocker / "shot.png", true},
        {"nothing drawn", dir.path / "shot.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::LogCapture log;
        {
            // The failing shot comes first, so "fine.png" also shows whether one failure stops the
            // shots after it.
            CaptureSchedule captures({{0.5, c.file}, {0.5, dir.path / "fine.png"}}, {});
            Take(captures, 0.4, target.get());
            captures.Finish();
            EXPECT_EQ(captures.Failures(), 0) << "taken before its time";
            Take(captures, 0.5, c.withTarget ? target.get() : nullptr);
            captures.Finish();
            // With a target just the blocked file fails; without one there is no frame for either
            // shot, so both count.
            EXPECT_EQ(captures.Failures(), c.withTarget ? 1 : 2);
        }
        EXPECT_TRUE(log.Contains("Screenshot " + c.file.string() + " not written"));
        EXPECT_EQ(fs::exists(dir.path / "fine.png"), c.withTarget);
        // Left in place, the first case's file would make the second case find one it must not
        // have.
        fs::remove(dir.path / "fine.png");
    }
}

}  // namespace
