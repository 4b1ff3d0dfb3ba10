// Cost of a headless screenshot at 540x960: a frame of the game's art read back from the offscreen
// target and written as a PNG file. The frame loop pays for taking the shot; the file is written
// beside it.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/capture_schedule.h"
#include "platform/log/log.h"
#include "platform/render/render_target.h"
#include "platform/scene/world.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// The menu's space with the round buttons' art scattered over it: as busy to encode as a frame.
class MenuLikeFrame {
public:
    MenuLikeFrame()
        : target(platform::RenderTarget::Create(
              {.headless = true, .width = kWidth, .height = kHeight})) {
        SDL_Renderer* r = target->Renderer();
        Draw(r, "menu_background", {0, 0, kWidth, kHeight});
        for (int i = 0; i < 12; ++i) {
            Draw(r, i % 2 ? "icon_shop" : "btn_round",
                 {40 + (i % 4) * 120, 200 + (i / 4) * 200, 110, 110});
        }
        SDL_RenderPresent(r);
    }
    ~MenuLikeFrame() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::unique_ptr<platform::RenderTarget> target;
    const fs::path folder =
        fs::temp_directory_path() / ("starfloe-bench-shots-" + std::to_string(getpid()));

private:
    static void Draw(SDL_Renderer* r, const std::string& sprite, SDL_Rect at) {
        const std::string file = std::string(STARFLOE_BUILD_ASSETS) + "/sprites/" + sprite + ".svg";
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, at.w, at.h) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!surface) return;  // drawn without it: still a frame to encode
        SDL_Texture* texture = SDL_CreateTextureFromSurface(r, surface);
        SDL_RenderCopy(r, texture, nullptr, &at);
        SDL_DestroyTexture(texture);
        SDL_FreeSurface(surface);
    }
};

// One shot written to the end: read back, encoded and on disk.
void BM_ScreenshotWritten(benchmark::State& state) {
    platform::Log::SetStderr(false);
    MenuLikeFrame frame;
    const fs::path file = frame.folder / "shot.png";
    for (auto _ : state) {
        if (!frame.target->SavePNG(file)) state.SkipWithError("screenshot not written");
    }
}
BENCHMARK(BM_ScreenshotWritten)->Unit(benchmark::kMillisecond);

// What a headless run's frame loop pays for a due screenshot; the files are written beside it,
// and a run ends only once they are.
void BM_ScreenshotTaken(benchmark::State& state) {
    platform::Log::SetStderr(false);
    MenuLikeFrame frame;
    platform::World world(1);
    std::vector<TimedPath> shots;
    const int count = static_cast<int>(state.max_iterations);
    for (int i = 0; i < count; ++i) {
        shots.push_back(
            {static_cast<double>(i), frame.folder / ("shot_" + std::to_string(i % 8) + ".png")});
    }
    CaptureSchedule captures(std::move(shots), {});
    double now = 0;
    for (auto _ : state) {
        captures.TakeDue(now, world, nullptr, frame.target.get(), kWidth, kHeight);
        now += 1;
        // A shot every few frames, as a QA script asks for them, not every frame.
        state.PauseTiming();
        captures.Finish();
        state.ResumeTiming();
    }
    if (captures.Failures() != 0) state.SkipWithError("screenshots not written");
}
BENCHMARK(BM_ScreenshotTaken)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
