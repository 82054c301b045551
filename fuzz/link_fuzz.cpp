// The device link during a profile write and its confirmation cycle, over the emulated receiver
// on the virtual clock: input reports of any kind and length arrive at any moment between the
// commands, the receiver may misbehave, be pulled out and come back, and the user may ask for
// another write while the cycle runs. Whatever happens, the write ends, the window is unlocked
// again and the cycle stops within a bounded virtual time.
#include <fuzzer/FuzzedDataProvider.h>

#include "device/device_link.h"
#include "device/device_profile.h"
#include "harness/link_harness.h"
#include "emulator/receiver_emulator.h"
#include "fuzz_support.h"

using namespace talvaron;

namespace {

constexpr std::uint16_t kVid = 0x25A7, kPid = 0xFA61;

enum Event : std::uint8_t { kReport, kReceiverReport, kUnplug, kPlug, kApply, kEventCount };

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SeedMode([](const std::filesystem::path& folder) {
        // Quiet writes with each way of confirming, then one with reports during the write.
        for (std::uint8_t confirm = 0; confirm < 2; ++confirm)
            fuzz::WriteBytesTo(folder / ("quiet" + std::to_string(confirm)), fuzz::Bytes{0, 5, confirm, 0, 1, 0, 0, 0});
        fuzz::WriteBytesTo(folder / "reports",
                           fuzz::Bytes{1, 10, 0, 0, 1, 0, 0, 0, kReceiverReport, 0, 40, 0x76, 2, kReceiverReport, 1, 200,
                                       0x75, 0, kReport, 2, 10, 3, 5, 0x62, 0, kApply, 20, 0, kUnplug, 30, 0, kPlug, 40, 0});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Application app{ClockKind::Virtual};
    HidDeviceController hid{app};
    EmulatedLink harness{app, hid, kVid, kPid};
    ProfileTable& table = harness.Table;
    LinkValues& values = harness.Values;
    RecordingHost& host = harness.Host;
    DeviceLink& link = harness.Link;
    ReceiverEmulator& mouse = harness.Mouse;

    const bool makeCurrent = in.ConsumeBool();
    mouse.Config.EchoLatency = in.ConsumeIntegralInRange<Millis>(0, 40);
    mouse.Config.Confirm = in.ConsumeBool() ? ConfirmKind::ByDpiReport : ConfirmKind::ByConfirmReport;
    mouse.Config.ConfirmDelay = in.ConsumeIntegralInRange<Millis>(0, 3000);
    mouse.Config.ConfirmFromPass = in.ConsumeIntegralInRange<int>(1, 3);
    values.DpiIndicator = in.ConsumeIntegralInRange<int>(0, 1);
    table.DisplayedProfile = in.ConsumeIntegralInRange<int>(0, 4);
    table.CurrentProfile = in.ConsumeIntegralInRange<int>(0, 4);
    // One fault of the receiver at one command.
    const int faultAt = in.ConsumeIntegralInRange<int>(0, 120);
    switch (in.ConsumeIntegralInRange<int>(0, 6)) {
    case 1: mouse.Faults.NoEchoAt = faultAt; break;
    case 2:
        mouse.Faults.LateEchoAt = faultAt;
        mouse.Faults.LateBy = in.ConsumeIntegralInRange<Millis>(0, 5000);
        break;
    case 3:
        mouse.Faults.WrongEchoAt = faultAt;
        mouse.Faults.WrongOpcode = in.ConsumeIntegral<std::uint8_t>();
        break;
    case 4: mouse.Faults.FailWriteAt = faultAt; break;
    case 5: mouse.Faults.UnplugAfter = faultAt; break;
    default: break;
    }
    // A profile of any contents, as a hand-made file may hold.
    if (in.ConsumeBool()) {
        auto bytes = BytesOf(table.Displayed());
        const auto given = in.ConsumeBytes<std::uint8_t>(bytes.size());
        std::copy(given.begin(), given.end(), bytes.begin());
    }

    mouse.PlugInto(hid);
    hid.Enumerate();
    app.ProcessMessages();
    if (!link.IsOpen()) std::abort();

    // The events, each at its own virtual time from the start of the write.
    Millis at = 0;
    for (int n = 0; n < 48 && in.remaining_bytes() > 0; ++n) {
        const auto event = static_cast<Event>(in.ConsumeIntegralInRange<int>(0, kEventCount - 1));
        at += in.ConsumeIntegralInRange<Millis>(0, 400);
        std::function<void()> action;
        switch (event) {
        case kReport:  // any report id, any length
            action = [&mouse, report = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 9))] {
                mouse.SendRaw(report);
            };
            break;
        case kReceiverReport: {
            const std::uint8_t kind = in.ConsumeIntegral<std::uint8_t>(), value = in.ConsumeIntegral<std::uint8_t>();
            action = [&mouse, kind, value] { mouse.SendReport(kind, value); };
            break;
        }
        case kUnplug: action = [&mouse] { mouse.Unplug(); }; break;
        case kPlug:
            action = [&mouse, &hid] {
                if (!mouse.Plugged()) mouse.PlugInto(hid);
            };
            break;
        case kApply:  // the user clicks Apply; a locked window takes no clicks
            action = [&link, &table, makeCurrent] {
                if (!table.ProfilesBusy) link.ApplyToDevice(makeCurrent);
            };
            break;
        default: break;
        }
        app.Schedule(at, std::move(action));
    }

    link.ApplyToDevice(makeCurrent);
    // Every event has happened, the last write has had time for its passes and confirmation.
    app.AdvanceBy(at + 2 * kAckTimeout + 3000 + 6 * kResendInterval);

    if (std::getenv("TALVARON_FUZZ_TRACE")) {
        for (const std::string& call : host.Calls) std::fprintf(stderr, "host: %s\n", call.c_str());
        for (const auto& f : mouse.Frames)
            std::fprintf(stderr, "frame at %lld: %02X %02X\n", static_cast<long long>(f.At), f.Frame[0], f.Frame[1]);
        std::fprintf(stderr, "open %d plugged %d last %02X\n", link.IsOpen(), mouse.Plugged(), link.Transport().LastCommand[0]);
    }
    FUZZ_CHECK(!table.ProfilesBusy);
    // A command that failed may stay marked as unanswered (a late echo still clears it); what must
    // not be left is a running acknowledgement wait.
    FUZZ_CHECK(!link.AckTimerRunning());
    FUZZ_CHECK(!link.ResendCycleRunning());
    FUZZ_CHECK(!link.ResendTickSending() && !link.Resend().ApplyHeldBack);
    int locks = 0;
    for (const std::string& call : host.Calls) {
        if (call == "lock 1") ++locks;
        if (call == "lock 0") --locks;
        FUZZ_CHECK(locks == 0 || locks == 1);  // never locked twice over
    }
    FUZZ_CHECK(locks == 0);
    return 0;
}
