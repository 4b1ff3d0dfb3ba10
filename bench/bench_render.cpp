// Cost of drawing: rasterizing the sprites at start-up, a label whose text changes every frame
// (the score), and whole frames of sprites drawn offscreen in software as headless runs do.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"
#include "platform/time/random.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;

// Times three layers of drawing on a software renderer over a plain surface: filling a sprite
// cache from nothing, making and copying one new label per iteration, and drawing a whole world of
// sprites. The sprite benchmarks read their art through SpriteFolder, which must outlive the cache
// or render system using its path. Counters beside the times tell how much was rasterized or kept,
// so that a change in caching can be told from a change in drawing speed.
const char* const RegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const BoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The game's own sprites when the build has copied any, else a made-up set of similar shapes.
class SpriteFolder {
public:
    SpriteFolder() {
        const fs::path built = fs::path(STARFLOE_BUILD_ASSETS) / "sprites";
        std::error_code ec;
        // With the error code, a missing build folder gives an empty loop instead of an exception,
        // and the made-up set is used.
        for (const auto& entry : fs::directory_iterator(built, ec)) {
            if (entry.path().extension() == ".svg") {
                path = built;
                // One SVG is enough to choose the build's folder. m_Made stays empty, which tells
                // the destructor that there is nothing to delete.
                return;
            }
        }
        m_Made = fs::temp_directory_path() / ("starfloe-bench-sprites-" + std::to_string(getpid()));
        fs::create_directories(m_Made);
        for (int i = 0; i < 12; ++i) {
            // Sizes run from 80 x 120 at i = 0 to 300 x 65 at i = 11, so the shapes go from tall
            // to wide. The stream is a temporary, closed and flushed at the end of the statement,
            // before a cache reads the folder.
            std::ofstream(m_Made / ("shape_" + std::to_string(i) + ".svg"))
                << "<svg xmlns='http://www.w3.org/2000/svg' width='" << 80 + 20 * i << "' height='"
                << 120 - 5 * i << "' viewBox='0 0 100 100'>"
                << "<defs><radialGradient id='g'><stop offset='0' stop-color='#fff'/>"
                << "<stop offset='1' stop-color='#3af'/></radialGradient></defs>"
                << "<circle cx='50' cy='50' r='45' fill='url(#g)' stroke='#024' stroke-width='4'/>"
                << "<path d='M20 60 Q50 " << 10 + 5 * i << " 80 60 T90 80' fill='none' "
                << "stroke='#f80' stroke-width='6'/></svg>";
        }
        path = m_Made;
    }
    ~SpriteFolder() {
        std::error_code ec;
        if (!m_Made.empty()) fs::remove_all(m_Made, ec);
    }
    fs::path path;

private:
    fs::path m_Made;
};

struct Offscreen {
    Offscreen(int width, int height)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888),
                  &SDL_FreeSurface),
          renderer(SDL_CreateSoftwareRenderer(surface.get()), &SDL_DestroyRenderer) {}
    // The order of these two members matters: the renderer is created from the surface, and being
    // declared second it is destroyed first.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface;
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer;
};

// The art is drawn for a 1080 x 1920 screen: 100 % is its own size, 50 % a 540 x 960 screen.
void BM_RasterizeSpritesAtStartUp(benchmark::State& state) {
    const SpriteFolder folder;
    Offscreen target(1080, 1920);
    const float scale = static_cast<float>(state.range(0)) / 100;
    int sprites = 0;
    for (auto _ : state) {
        // A new cache in each iteration makes every sprite start unrasterized; one kept across
        // iterations could answer from what it holds. Building and destroying the cache are
        // therefore timed too.
        SpriteCache cache(target.renderer.get(), folder.path);
        for (const std::string& name : cache.Names()) {
            const auto size = cache.NaturalSize(name).value_or(Vector2{100, 100});
            // The cast drops fractions: a natural size of 300 x 65 is asked for as 150 x 32 at 50
            // %.
            benchmark::DoNotOptimize(cache.Get(name, static_cast<int>(size.x * scale),
                                               static_cast<int>(size.y * scale)));
        }
        // Each iteration does the same work, so the last cache's count stands for all of them when
        // the items are totalled.
        sprites = cache.RasterizeCount();
    }
    state.counters["sprites"] = sprites;
    state.SetItemsProcessed(state.iterations() * sprites);
}
BENCHMARK(BM_RasterizeSpritesAtStartUp)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_LabelChangingEveryFrame(benchmark::State& state) {
    Offscreen target(540, 960);
    TextCache texts(target.renderer.get(), RegularFont, BoldFont);
    int score = 0;
    for (auto _ : state) {
        texts.BeginFrame();
        // The rising score makes each text new, so no earlier label's texture can be reused.
        const auto label = texts.Get("Score " + std::to_string(score++), 48, Color::White(), true);
        const SDL_Rect dst{10, 10, label.width, label.height};
        SDL_RenderCopy(target.renderer.get(), label.texture, nullptr, &dst);
    }
    // Read after the loop, this shows what the cache still holds after as many different labels as
    // there were iterations.
    state.counters["cachedKB"] = static_cast<double>(texts.TextureBytes()) / 1024;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LabelChangingEveryFrame)->Unit(benchmark::kMicrosecond);

void BM_FrameOf200Sprites(benchmark::State& state) {
    Log::SetStderr(false);
    const SpriteFolder folder;
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    // The folder and the target are declared before the world, so they outlive the render system
    // that draws with them.
    Offscreen target(width, height);
    World world(7);
    auto& render = world.AddSystem(std::make_unique<RenderSystem>(
        world, RenderSystem::Def{target.renderer.get(), folder.path, RegularFont, BoldFont}));
    world.CreateObject("Main Camera").AddComponent<Camera>();
    const auto names = render.Sprites().Names();
    // The fixed seed gives the same scene in each run and at both sizes. Adding, removing or
    // reordering a Range call below shifts the later values, and the times no longer compare with
    // earlier ones.
    Random random(11);
    for (int i = 0; i < 200; ++i) {
        auto& s = world.CreateObject("sprite").AddComponent<SpriteRenderer>();
        // The names are dealt out in turn: with 12 of them, the first 8 are used 17 times and the
        // other 4 16 times.
        s.sprite = names[static_cast<size_t>(i) % names.size()];
        s.size = Vector2{random.Range(0.3f, 1.5f), random.Range(0.3f, 1.5f)};
        s.sortingOrder = random.Range(0, 4);
        Transform& t = s.GetTransform();
        // The positions span 5.6 by 10 units, close to the 9:16 shape of both targets.
        t.localPosition = {random.Range(-2.8f, 2.8f), random.Range(-5.0f, 5.0f), 0};
        // A quarter turned, as hazards and pickups spin, and a quarter fading in or out; the rest
        // upright and opaque. In software a faded or turned sprite costs two to three times more.
        if (i % 4 == 0) t.localEulerAngles = {0, 0, random.Range(0.0f, 360.0f)};
        // Remainders 0 and 1 never meet, so 50 sprites are turned, 50 faded and 100 plain, and
        // none is both turned and faded.
        if (i % 4 == 1) s.color = Color{1, 1, 1, random.Range(0.3f, 0.9f)};
    }
    render.DrawNow();  // warm: every sprite rasterized once
    const int warmRasters = render.Sprites().RasterizeCount();
    // The world is never stepped here, so the scene stands still and only drawing is timed.
    for (auto _ : state) render.DrawNow();
    // Zero means that the timed frames found every sprite already rasterized.
    state.counters["rasterizedWhileRunning"] = render.Sprites().RasterizeCount() - warmRasters;
    state.SetItemsProcessed(state.iterations() * 200);
    // The switch belongs to the whole process, so it is turned back on for the benchmarks that
    // follow.
    Log::SetStderr(true);
}
BENCHMARK(BM_FrameOf200Sprites)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond);

}  // namespace
