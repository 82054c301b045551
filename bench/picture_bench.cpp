// Blur of a window-sized picture: the running sums make its cost independent of the radius.
#include <benchmark/benchmark.h>

#include <random>

#include "skin/picture_ops.h"

namespace {

talvaron::Bitmap Noise(int w, int h) {
    talvaron::Bitmap b(w, h);
    // The fixed seed gives the same noise in each run, so timings of different runs compare like
    // with like.
    std::mt19937 random(42);
    for (auto& v : b.pixels) v = static_cast<std::uint8_t>(random());
    return b;
}

void BlurWindow(benchmark::State& state) {
    const talvaron::Bitmap source = Noise(800, 600);
    talvaron::Bitmap picture = source;
    for (auto _ : state) {
        state.PauseTiming();
        // The blur works in place, so each pass starts again from the untouched noise; without
        // this copy, later passes would blur an already blurred picture. The copy is kept out of
        // the timing.
        picture.pixels = source.pixels;
        state.ResumeTiming();
        talvaron::BlurPicture(picture, static_cast<int>(state.range(0)), 0);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    // One item is one pixel, 480000 per pass, so the rates for the three radii can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(BlurWindow)->Arg(1)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond);

void StretchWindowHalf(benchmark::State& state) {
    const talvaron::Bitmap source = Noise(800, 600);
    talvaron::Bitmap target(400, 300);
    for (auto _ : state) {
        talvaron::StretchCopy(target, {0, 0, 400, 300}, source, {0, 0, 800, 600});
        benchmark::DoNotOptimize(target.pixels.data());
    }
}
BENCHMARK(StretchWindowHalf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
