// A device link on the virtual clock with an emulated receiver plugged in.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/profile_table.h"
#include "harness/link_harness.h"
#include "emulator/receiver_emulator.h"

namespace talvaron {

// A state the link reaches only through its own operations, set up directly for a test.
struct DeviceLinkTestAccess {
    static TransportState& Transport(DeviceLink& link) { return link.transport_; }
    static ResendState& Resend(DeviceLink& link) { return link.resend_; }
    static BatteryState& Battery(DeviceLink& link) { return link.battery_; }
};

}  // namespace talvaron

namespace talvaron::test {

inline constexpr std::uint16_t kVid = 0x25A7;
inline constexpr std::uint16_t kPid = 0xFA61;

inline EmulatorConfig ReceiverConfig(Millis latency = 0) {
    EmulatorConfig c;
    c.Identity = ReceiverIdentity(kVid, kPid);
    c.EchoLatency = latency;
    return c;
}

class LinkTest : public ::testing::Test {
protected:
    LinkTest() {
        ResetProfiles(table, -1);
        values.VendorId = kVid;
        values.ProductId = kPid;
        values.ShowOnArrival = true;
    }

    // Plugs the emulator in and lets the start-up enumeration open it.
    void Connect() {
        mouse.PlugInto(hid);
        hid.Enumerate();
        app.ProcessMessages();
        ASSERT_TRUE(link.IsOpen());
        mouse.Frames.clear();
        host.Calls.clear();
    }

    std::vector<CommandFrame> Sent() const {
        std::vector<CommandFrame> v;
        for (const auto& f : mouse.Frames) v.push_back(f.Frame);
        return v;
    }

    // Input report from the receiver (report id 5).
    void Report(std::uint8_t kind, std::uint8_t value) {
        mouse.SendReport(kind, value);
        app.ProcessMessages();
    }

    Application app{ClockKind::Virtual};
    HidDeviceController hid{app};
    ProfileTable table;
    LinkValues values;
    RecordingHost host;
    DeviceLink link{app, hid, table, values.Env(), host};
    ReceiverEmulator mouse{app, ReceiverConfig()};
};

}  // namespace talvaron::test
