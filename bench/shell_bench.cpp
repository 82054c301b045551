// Start-up of the program to the tray (program folder ready) and one opening of the window with
// the profiles read again, on the in-memory desktop.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/main_form.h"
#include "scenarios/scenario_fixture.h"

namespace {

using namespace talvaron;

void BM_StartToTray(benchmark::State& state) {
    test::TempDir folder;
    test::AssembleProgramFolder(folder.path());
    {  // the first run writes config.ini and the profiles: keep it out of the figure
        sim::SimOptions o;
        o.ProgramFolder = folder.path();
        sim::SimWorld w(o);
        w.Start({});
    }
    for (auto _ : state) {
        sim::SimOptions o;
        o.ProgramFolder = folder.path();
        o.KeepRunning = true;
        sim::SimWorld w(o);
        sim::ProgramCopy& copy = w.Start({});
        benchmark::DoNotOptimize(copy.Program->Form1->CoolTrayIcon1.Visible());
    }
}
BENCHMARK(BM_StartToTray)->Unit(benchmark::kMillisecond);

void BM_ShowConfigWindowWithReload(benchmark::State& state) {
    test::TempDir folder;
    test::AssembleProgramFolder(folder.path());
    sim::SimOptions o;
    o.ProgramFolder = folder.path();
    o.KeepRunning = true;
    sim::SimWorld w(o);
    sim::ProgramCopy& copy = w.Start({"Hide"});
    w.Plug();
    w.Advance(300);
    TForm1& form = *copy.Program->Form1;
    for (auto _ : state) {
        form.ShowConfigWindow(true, true);
        state.PauseTiming();
        form.Window.Hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowConfigWindowWithReload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
