// The run: one busy frame (update, physics and drawing offscreen), the heap allocations of a
// warm frame, and a whole minute of headless play without drawing.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "bench/bench_game.h"

// Every heap allocation of the program is counted, so that a frame's can be read off.
namespace {
std::atomic<long> g_Allocations{0};
}  // namespace

// GCC sees the free() of memory from this operator new once both are inlined, and warns of a
// mismatch that is none: they are the pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using benchgame::kFrame;

// The game from start-up to a run in progress, optionally drawing offscreen.
class RunWorld : public benchgame::Game {
public:
    RunWorld(int width, int height, bool draw, bool interpolate = true)
        : Game(width, height, draw ? benchgame::Output::Offscreen : benchgame::Output::None,
               interpolate) {
        ToRun();
    }
};

// Args: width, height, 1 for a busy screen (0: the run as it starts, for comparison), and 1 to
// draw what the physics steps move between its step states (0: the reference without).
void BM_RunFrame(benchmark::State& state) {
    RunWorld run(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true,
                 state.range(3) != 0);
    run.Untouchable();
    if (state.range(2)) run.Busy();
    run.render->DrawNow();  // the art is rasterized once, before timing
    int frames = 0;
    for (auto _ : state) {
        run.Frames(1);
        run.render->DrawNow();
        if (++frames % 240 == 0) {
            state.PauseTiming();
            if (state.range(2)) run.Busy();  // the fallen ones come back
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RunFrame)
    ->Args({540, 960, 0, 1})
    ->Args({540, 960, 1, 0})
    ->Args({540, 960, 1, 1})
    ->Args({1080, 1920, 1, 1})
    ->Unit(benchmark::kMillisecond);

// Arg: 1 while a finger drags the penguin to and fro, 0 with no input.
void BM_WarmRunFrameAllocations(benchmark::State& state) {
    const bool drag = state.range(0) != 0;
    RunWorld run(540, 960, false);
    run.Untouchable();
    run.Busy();
    if (drag) {
        run.input->BeginFrame();
        testsupport::MouseEvent(*run.input, SDL_MOUSEBUTTONDOWN, 270, 760);
        run.world.RunFrame(kFrame);
    }
    run.Frames(120);
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        run.input->BeginFrame();
        if (drag)
            testsupport::MouseEvent(*run.input, SDL_MOUSEMOTION,
                                    100 + static_cast<int>(frames * 7 % 340), 760);
        const long before = g_Allocations.load();
        run.world.RunFrame(kFrame);
        allocations += g_Allocations.load() - before;
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_WarmRunFrameAllocations)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A minute of play as a headless run makes it: no drawing, a finger sweeping side to side.
void BM_MinuteOfHeadlessPlay(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<RunWorld>(540, 960, false);
        run->Untouchable();
        state.ResumeTiming();
        for (int frame = 0; frame < 3600; ++frame) {
            run->input->BeginFrame();
            testsupport::MouseEvent(*run->input, frame == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEMOTION,
                                    100 + (frame * 7) % 340, 760);
            run->world.RunFrame(kFrame);
        }
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MinuteOfHeadlessPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
