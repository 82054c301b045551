// A full profile write against a zero-latency emulated receiver on the real clock: how long it
// takes next to the protocol's own minimum (its 100 ms settles), and how much CPU it uses while
// it waits (the waits must sleep, not spin).
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "device/profile_table.h"
#include "harness/link_harness.h"
#include "emulator/receiver_emulator.h"

namespace talvaron {
namespace {

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// A zero-latency emulated receiver, plugged in and claimed, on the real clock.
struct Rig {
    Application app{ClockKind::Real};
    HidDeviceController hid{app};
    ProfileTable table;
    LinkValues values;
    RecordingHost host;
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<ReceiverEmulator> mouse;

    Rig() {
        ResetProfiles(table, -1);
        values.VendorId = 1;
        values.ProductId = 2;
        link = std::make_unique<DeviceLink>(app, hid, table, values.Env(), host);
        EmulatorConfig config;
        config.Identity = ReceiverIdentity(1, 2);
        mouse = std::make_unique<ReceiverEmulator>(app, config);
        mouse->PlugInto(hid);
        hid.Enumerate();
    }
};

// The buttons, lighting and levels of one write (the first pass, before the resend cycle).
void BM_FullProfileWrite(benchmark::State& state) {
    double cpu = 0, wall = 0, minimum = 0;
    for (auto _ : state) {
        Rig rig;
        Application& app = rig.app;
        DeviceLink& link = *rig.link;
        ReceiverEmulator& mouse = *rig.mouse;

        const double c0 = CpuSeconds();
        const Millis t0 = app.Now();
        bool ok = link.ApplyToDevice(true);
        const Millis t1 = app.Now();
        const double c1 = CpuSeconds();
        if (!ok) state.SkipWithError("write failed");
        int settles = 0;
        for (const auto& f : mouse.Frames) settles += NeedsSettle(f.Frame[0]) ? 1 : 0;
        wall += static_cast<double>(t1 - t0);
        minimum += static_cast<double>(settles * kSettleTime);
        cpu += (c1 - c0) * 1000.0;
        state.SetIterationTime(static_cast<double>(t1 - t0) / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["wall_ms"] = wall / n;
    state.counters["settle_min_ms"] = minimum / n;
    state.counters["overhead_ms"] = (wall - minimum) / n;
    state.counters["cpu_ms"] = cpu / n;
    state.counters["cpu_fraction"] = wall > 0 ? cpu / wall : 0;
}
BENCHMARK(BM_FullProfileWrite)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The whole confirmed cycle: write, 2000 ms resend tick, final lighting command.
void BM_ConfirmedCycle(benchmark::State& state) {
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        Rig rig;
        Application& app = rig.app;
        DeviceLink& link = *rig.link;
        const double c0 = CpuSeconds();
        const Millis t0 = app.Now();
        if (WriteProfileAndConfirm(app, link, 10000) != WriteOutcome::Confirmed) state.SkipWithError("not confirmed");
        const Millis t1 = app.Now();
        cpu += (CpuSeconds() - c0) * 1000.0;
        wall += static_cast<double>(t1 - t0);
        state.SetIterationTime(static_cast<double>(t1 - t0) / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["wall_ms"] = wall / n;
    state.counters["cpu_ms"] = cpu / n;
    state.counters["cpu_fraction"] = wall > 0 ? cpu / wall : 0;
}
BENCHMARK(BM_ConfirmedCycle)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvaron

BENCHMARK_MAIN();
