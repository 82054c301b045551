// One change of the screen's dpi while the main window shows (the window moved to a monitor of
// another scale): every skin of the shown windows resamples its pictures for the new dpi and draws
// its controls again, on the in-memory desktop.
#include <benchmark/benchmark.h>

#include "platform/headless/desktop_model.h"
#include "scenarios/scenario_fixture.h"

namespace {

using namespace talvaron;

void BM_DpiChange(benchmark::State& state) {
    test::TempDir folder;
    test::AssembleProgramFolder(folder.path());
    sim::SimOptions o;
    o.ProgramFolder = folder.path();
    o.KeepRunning = true;
    sim::SimWorld world(o);
    // The window open on the button page, the DPI page drawn once before.
    if (world.RunText("start\nplug\nwait 300\nclick main \"DPI Page\"\nclick main \"Button Page\"\n") != 0)
        state.SkipWithError("the window did not open");
    const int dpi = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SetScreenDpi(world.SharedDesktop(), dpi);
        state.PauseTiming();
        SetScreenDpi(world.SharedDesktop(), kBaseDpi);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DpiChange)->Arg(120)->Arg(144)->Arg(192)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
