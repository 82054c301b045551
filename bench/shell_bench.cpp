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
        benchmark::DoNotOptimize(copy.Program->Form1->Tray().Visible());
    }
}
BENCHMARK(BM_StartToTray)->Unit(benchmark::kMillisecond);

// A copy started hidden in the tray, with the receiver plugged in and its profile written.
struct TrayProgram {
    sim::SimWorld world;
    TForm1* form;
    // The main window as the desktop shows it, hidden between runs from outside the program so
    // that it keeps its pictures.
    void HideFromOutside() {
        for (Form* shown : world.SharedDesktop().VisibleWindows())
            if (shown == &form->MainWindow()) shown->Hide();
    }
    static sim::SimOptions Options(const std::filesystem::path& folder) {
        sim::SimOptions o;
        o.ProgramFolder = folder;
        o.KeepRunning = true;
        return o;
    }
    explicit TrayProgram(const std::filesystem::path& folder, Millis settle) : world(Options(folder)) {
        form = world.Start({"Hide"}).Program->Form1.get();
        world.Plug();
        world.Advance(settle);
    }
};

void BM_ShowConfigWindowWithReload(benchmark::State& state) {
    test::TempDir folder;
    test::AssembleProgramFolder(folder.path());
    TrayProgram tray(folder.path(), 300);
    TForm1& form = *tray.form;
    for (auto _ : state) {
        form.ShowConfigWindow(true, true);
        state.PauseTiming();
        tray.HideFromOutside();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowConfigWindowWithReload)->Unit(benchmark::kMillisecond);

// The first opening from the tray: the program started hidden, the receiver arrived and its
// profile was written; the tray's Config item shows the window, pictures decoded and drawn.
void BM_FirstOpeningFromTray(benchmark::State& state) {
    test::TempDir folder;
    test::AssembleProgramFolder(folder.path());
    for (auto _ : state) {
        state.PauseTiming();
        {
            TrayProgram tray(folder.path(), 5000);
            TForm1& form = *tray.form;
            if (form.MainWindow().Visible()) form.HideWindow();
            state.ResumeTiming();
            form.ShowConfigWindow(true, false);
            benchmark::DoNotOptimize(form.MainWindow().Visible());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstOpeningFromTray)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
