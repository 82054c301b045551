/*
 * Drives a ReceiverEmulator through a HidDeviceController and checks its echoes, the mouse state
 * it keeps and the faults it can be told to make. A Bench plugs the emulator in, claims the device
 * and stamps each incoming report with the simulated time. Echoes wait for the application's
 * clock, so the tests write first and call RunUntilIdle before they look at the reports.
 */
#include <gtest/gtest.h>

#include "emulator/receiver_emulator.h"

namespace talvaron {
namespace {

struct Bench {
    Application app;
    HidDeviceController hid{app};
    std::vector<std::pair<Millis, std::vector<std::uint8_t>>> reports;
    HidDevicePtr device;
    ReceiverEmulator mouse{app};

    Bench() {
        // The identity is set before PlugInto, which presents the device to the controller.
        mouse.Config.Identity = ReceiverIdentity(1, 2);
        hid.OnDeviceData = [this](HidDevice&, std::uint8_t id, const std::uint8_t* d, std::size_t n) {
            // The id is put back in front, so index 1 of a stored report is the opcode.
            std::vector<std::uint8_t> r{id};
            r.insert(r.end(), d, d + n);
            reports.emplace_back(app.Now(), r);
        };
        mouse.PlugInto(hid);
        device = hid.CheckOutByCallback([](HidDevice&) { return true; });
    }
    bool Write(std::vector<std::uint8_t> r) { return device->Write(r) == HidWriteResult::Written; }
};

TEST(ReceiverEmulator, EchoesAfterLatencyKeepsMouseStateAndConfirmsAPass) {
    Bench b;
    EXPECT_EQ(b.device->Caps().UsagePage, 0xF1F2);
    b.mouse.Config.EchoLatency = 40;
    b.mouse.Config.Confirm = ConfirmKind::ByDpiReport;
    EXPECT_TRUE(b.Write({5, 0x31, 4, 0x0C, 0x20, 0, 0}));
    // Level 2 is written last, which makes it the active one.
    for (std::uint8_t lvl : {0, 1, 3, 4, 5, 2}) EXPECT_TRUE(b.Write({5, 0xB2, lvl, 9, 0, 0, lvl}));
    // Three frames at offsets 0, 4 and 8 carry four bytes each, giving button 7 its 12 bytes.
    EXPECT_TRUE(b.Write({5, 0x51, 0, 7, 1, 0x5B, 1}));
    EXPECT_TRUE(b.Write({5, 0x51, 4, 0, 0, 0, 0}));
    EXPECT_TRUE(b.Write({5, 0x51, 8, 0x1F, 0, 0, 0}));
    EXPECT_TRUE(b.Write({5, 0x52, 0x80, 0, 0, 0, 0}));
    EXPECT_FALSE(b.Write({5, 0x31}));  // wrong length
    EXPECT_FALSE(b.Write({4, 0x31, 0, 0, 0, 0, 0}));
    EXPECT_EQ(b.mouse.MalformedWrites, 2);
    b.app.RunUntilIdle();
    // Eleven accepted writes give eleven echoes, and the confirmation makes twelve. It comes at
    // index 7, after the rate echo and six level echoes.
    ASSERT_EQ(b.reports.size(), 12u);
    EXPECT_EQ(b.reports[0], (std::pair<Millis, std::vector<std::uint8_t>>{40, {5, 0x31, 0, 0, 0, 0}}));
    EXPECT_EQ(b.reports[7].second, (std::vector<std::uint8_t>{5, 0x76, 2, 0, 0, 0}));  // confirmation by level
    EXPECT_EQ(b.mouse.Mouse.ReportRate, 4);
    EXPECT_EQ(b.mouse.Mouse.ActiveDpiLevel, 2);
    EXPECT_EQ(b.mouse.Mouse.DpiLevels[3], (std::array<std::uint8_t, 4>{9, 0, 0, 3}));
    EXPECT_EQ(b.mouse.Mouse.Buttons[7].Data.size(), 12u);
    EXPECT_EQ(b.mouse.Frames.size(), 11u);
}

TEST(ReceiverEmulator, FaultsOnDemand) {
    Bench b;
    // Writes are counted from 0: the first gets no echo, the second a wrong one, and the third
    // fails without being recorded. That leaves one report and two frames.
    b.mouse.Faults.NoEchoAt = 0;
    b.mouse.Faults.WrongEchoAt = 1;
    b.mouse.Faults.WrongOpcode = 0x99;
    b.mouse.Faults.FailWriteAt = 2;
    b.mouse.Faults.UnplugAfter = 3;
    for (int i = 0; i < 3; ++i) b.Write({5, 0xB2, 0, 0, 0, 0, 0});
    b.app.RunUntilIdle();
    ASSERT_EQ(b.reports.size(), 1u);
    EXPECT_EQ(b.reports[0].second[1], 0x99);
    EXPECT_EQ(b.mouse.Frames.size(), 2u);
    // This write is still accepted, and the receiver is gone right after it.
    EXPECT_TRUE(b.Write({5, 0xB2, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(b.mouse.Plugged());
    EXPECT_FALSE(b.device->PluggedIn());
    b.mouse.SendBattery(200);  // nothing arrives from an unplugged receiver
    b.app.RunUntilIdle();
    EXPECT_EQ(b.reports.size(), 1u);
}

}  // namespace
}  // namespace talvaron
