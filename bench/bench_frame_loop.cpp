// Cost of the frame loop itself: what every frame pays before the game does any work.
#include <benchmark/benchmark.h>

#include "platform/scene/world.h"

namespace {

// Times World::RunFrame on worlds filled before the timed loop, once with components that have an
// empty body and once with coroutines that suspend again after each resume. Both benchmarks report
// items per second, an item being one object in one frame.
class Idle : public platform::Component {};

class Ticking : public platform::Component {
public:
    platform::Task Loop() {
        while (true) co_await platform::NextFrame{};
    }
    platform::Task Waiting() {
        while (true) co_await platform::WaitSeconds{0.25};
    }
};

void BM_FrameWithIdleComponents(benchmark::State& state) {
    platform::World world;
    for (int i = 0; i < state.range(0); ++i) {
        world.CreateObject("idle").AddComponent<Idle>();
    }
    for (auto _ : state) world.RunFrame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(1000);

void BM_FrameWithRunningTasks(benchmark::State& state) {
    platform::World world;
    for (int i = 0; i < state.range(0); ++i) {
        auto& t = world.CreateObject("task").AddComponent<Ticking>();
        // Odd objects resume every frame and even ones wait 0.25 s, about 15 frames at 1/60, so
        // 100 objects give 50 tasks of each kind.
        t.StartTask(i % 2 ? t.Loop() : t.Waiting());
    }
    for (auto _ : state) world.RunFrame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithRunningTasks)->Arg(100);

}  // namespace
