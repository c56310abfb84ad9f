// One step of the Lines and Blink savers on a 1920 x 1080 canvas: the
// drawing alone, without presenting it, in both colour models; and what the
// window's side takes to collect the dirty rectangles a step leaves. One step
// of Splines (its four curves), and one curve alone with the number of
// straight lines it is drawn with. The desktop savers Puzzle (one move, cells
// of 8, 60 and 120, with the moves a second its pauses allow), Rain and
// Blurred (one step of drops or spots) on a canvas holding a picture.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/random.h"
#include "saver/animation.h"
#include "saver/canvas.h"
#include "saver/splines_saver.h"

namespace quillo {
namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;

std::unique_ptr<Animation> started(int number, Canvas& canvas, std::uint16_t puzzlePartSize) {
    SaverContext context;
    context.settings.puzzlePartSize = puzzlePartSize;
    context.screenWidth = canvas.width();
    context.screenHeight = canvas.height();
    context.deepColour = canvas.deepColour();
    auto animation = findAnimation(number)->make();
    animation->start(canvas, context);
    return animation;
}

void step(benchmark::State& state, int number, bool deep, bool takeDirty, std::uint16_t puzzlePartSize = 6) {
    seedRandom(1);
    Canvas canvas(Width, Height, deep);
    // A picture of the screen, as the desktop savers start from.
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(Width) * Height);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFFu;
    canvas.load(picture.data(), Width, Height);
    auto animation = started(number, canvas, puzzlePartSize);
    std::chrono::microseconds pauses{0};
    for (auto _ : state) {
        const std::chrono::microseconds pause = animation->step(canvas);
        pauses += pause;
        benchmark::DoNotOptimize(pause);
        if (takeDirty) benchmark::DoNotOptimize(canvas.takeDirty());
    }
    animation->end();
    // The steps a second that the pauses allow.
    if (pauses.count() > 0)
        state.counters["steps_per_s"] = static_cast<double>(state.iterations()) * 1e6 / static_cast<double>(pauses.count());
}

void LinesSaverStep(benchmark::State& state) { step(state, 3, state.range(0) != 0, false); }
void BlinkSaverStep(benchmark::State& state) { step(state, 4, state.range(0) != 0, false); }
void LinesSaverStepAndDirty(benchmark::State& state) { step(state, 3, true, true); }
void BlinkSaverStepAndDirty(benchmark::State& state) { step(state, 4, true, true); }
void BlackSaverStep(benchmark::State& state) { step(state, 1, true, true); }
// The argument is puzzlePartSize: 2 for cells of 8, 6 for 60, 9 for 120.
void PuzzleSaverMove(benchmark::State& state) { step(state, 7, true, true, static_cast<std::uint16_t>(state.range(0))); }
void RainSaverStep(benchmark::State& state) { step(state, 8, true, true); }
void BlurredSaverStep(benchmark::State& state) { step(state, 13, true, true); }

void SplinesSaverStep(benchmark::State& state) { step(state, 12, true, false); }
void SplinesSaverStepAndDirty(benchmark::State& state) { step(state, 12, true, true); }

// Curves with all four points anywhere on the screen, as the saver's are.
void SplinesCurve(benchmark::State& state) {
    seedRandom(1);
    Canvas canvas(Width, Height, true);
    std::vector<std::array<CurvePoint, 4>> curves(1024);
    double lines = 0;
    for (auto& c : curves) {
        for (CurvePoint& p : c) p = {randomValue() % Width, randomValue() % Height};
        lines += bezierLines(c[0], c[1], c[2], c[3]);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& c = curves[next++ % curves.size()];
        drawBezier(canvas, c[0], c[1], c[2], c[3], static_cast<int>(next % 112));
    }
    state.counters["lines"] = lines / static_cast<double>(curves.size());
}

BENCHMARK(LinesSaverStep)->ArgName("deep")->Arg(1)->Arg(0);
BENCHMARK(BlinkSaverStep)->ArgName("deep")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(LinesSaverStepAndDirty);
BENCHMARK(BlinkSaverStepAndDirty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlackSaverStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(SplinesSaverStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(SplinesSaverStepAndDirty)->Unit(benchmark::kMicrosecond);
BENCHMARK(SplinesCurve)->Unit(benchmark::kMicrosecond);
BENCHMARK(PuzzleSaverMove)->ArgName("part")->Arg(2)->Arg(6)->Arg(9)->Unit(benchmark::kMicrosecond);
BENCHMARK(RainSaverStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlurredSaverStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillo

BENCHMARK_MAIN();
