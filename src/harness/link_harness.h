// A device link that stands on its own: the settings values it reads, and a host that records
// what the link asked of the window instead of having one. Used by talvaronctl, the tests and
// the benchmarks, where there is no main form.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/profile_table.h"
#include "emulator/receiver_emulator.h"

namespace talvaron {

struct LinkValues {
    bool AppStarted = true;
    bool ShowOnArrival = false;
    std::int32_t VendorId = 0;
    std::int32_t ProductId = 0;
    std::int32_t DpiIndicator = 0;
    int BatteryEmpty = 212;
    int BatteryFull = 255;
    std::int32_t BatteryValidMin = 0;
    std::int32_t BatteryValidMax = 249;
    std::int32_t LastDeviceDpi = -1;

    LinkEnvironment Env() {
        return LinkEnvironment{AppStarted,   ShowOnArrival,   VendorId,        ProductId,      DpiIndicator,
                               BatteryEmpty, BatteryFull,     BatteryValidMin, BatteryValidMax, LastDeviceDpi};
    }
};

// Records every call as a short line ("presence", "show 1 1", "lock 1", "gauge 20 230",
// "picture BatteryState2.bmp", ...). The battery display exists when BatteryDisplay is true.
class RecordingHost : public DeviceLinkHost {
public:
    std::vector<std::string> Calls;
    bool BatteryDisplay = true;
    bool SaveChoiceSucceeds = true;
    int GaugeThreshold = -1;
    int GaugeValue = -2;
    std::string Picture;
    int BatteryChanges = 0;  // calls of BatteryChanged
    // Runs inside LockUserInterface(true), for tests that act while a write is under way.
    std::function<void()> OnLock;

    void UpdatePresenceUi() override { Calls.push_back("presence"); }
    void ShowConfigWindow(bool visible, bool reload) override {
        Calls.push_back("show " + std::to_string(visible) + " " + std::to_string(reload));
    }
    void CloseMainWindow() override { Calls.push_back("close"); }
    void LockUserInterface(bool locked) override {
        Calls.push_back("lock " + std::to_string(locked));
        if (locked && OnLock) OnLock();
    }
    bool SaveProfileChoice() override {
        Calls.push_back("save choice");
        return SaveChoiceSucceeds;
    }
    void ApplyPointerSettings() override { Calls.push_back("pointer"); }
    void SaveAllProfiles() override { Calls.push_back("save profiles"); }
    void SaveDeviceDpi(int level) override { Calls.push_back("save dpi " + std::to_string(level)); }
    void RefreshDpiPage() override { Calls.push_back("dpi page"); }
    bool BatteryDisplayExists() override { return BatteryDisplay; }
    void SetBatteryGauge(int thresholdPercent, int value) override {
        GaugeThreshold = thresholdPercent;
        GaugeValue = value;
    }
    void ShowBatteryPicture(const std::string& file) override { Picture = file; }
    void BatteryChanged() override { ++BatteryChanges; }
    std::vector<std::u16string> DebugLines;
    void DebugLine(const std::u16string& line) override { DebugLines.push_back(line); }
};

// A link of its own to an emulated receiver: the factory profiles, the settings values that name
// the receiver's identity, a recording host, the link, and the receiver, not yet plugged in.
struct EmulatedLink {
    EmulatedLink(Application& app, HidDeviceController& hid, std::uint16_t vendorId, std::uint16_t productId);
    ProfileTable Table;
    LinkValues Values;
    RecordingHost Host;
    DeviceLink Link;
    ReceiverEmulator Mouse;
};

enum class WriteOutcome {
    Confirmed,      // written, confirmed by the mouse, and the final lighting acknowledged
    NoReceiver,     // no receiver open, or it went away during the write
    CommandFailed,  // a command was not acknowledged (Transport.LastCommand tells which)
    NotConfirmed,   // the mouse echoed everything but did not confirm within the limit
};

// Writes the displayed profile (ApplyToDevice) and runs the message loop until the confirmation
// cycle has ended or `limit` milliseconds have passed.
WriteOutcome WriteProfileAndConfirm(Application& app, DeviceLink& link, Millis limit);

const char* Describe(WriteOutcome outcome);

}  // namespace talvaron
