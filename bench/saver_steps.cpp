// One step of the Lines and Blink savers on a 1920 x 1080 canvas: the
// drawing alone, without presenting it, in both colour models; and what the
// window's side takes to collect the dirty rectangles a step leaves.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/random.h"
#include "saver/animation.h"
#include "saver/canvas.h"

namespace quillo {
namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

std::unique_ptr<Animation> started(int number, Canvas& canvas) {
    SaverContext context;
    context.screenWidth = canvas.width();
    context.screenHeight = canvas.height();
    context.deepColour = canvas.deepColour();
    auto animation = findAnimation(number)->make();
    animation->start(canvas, context);
    return animation;
}

void step(benchmark::State& state, int number, bool deep, bool takeDirty) {
    seedRandom(1);
    Canvas canvas(Width, Height, deep);
    auto animation = started(number, canvas);
    for (auto _ : state) {
        benchmark::DoNotOptimize(animation->step(canvas));
        if (takeDirty) benchmark::DoNotOptimize(canvas.takeDirty());
    }
    animation->end();
}

void LinesSaverStep(benchmark::State& state) { step(state, 3, state.range(0) != 0, false); }
void BlinkSaverStep(benchmark::State& state) { step(state, 4, state.range(0) != 0, false); }
void LinesSaverStepAndDirty(benchmark::State& state) { step(state, 3, true, true); }
void BlinkSaverStepAndDirty(benchmark::State& state) { step(state, 4, true, true); }
void BlackSaverStep(benchmark::State& state) { step(state, 1, true, true); }

BENCHMARK(LinesSaverStep)->ArgName("deep")->Arg(1)->Arg(0);
BENCHMARK(BlinkSaverStep)->ArgName("deep")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(LinesSaverStepAndDirty);
BENCHMARK(BlinkSaverStepAndDirty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlackSaverStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillo

BENCHMARK_MAIN();
