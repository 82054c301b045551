// The demonstration receiver: the emulator plugged into a running copy of the program as a
// virtual device, for showing the program without the hardware and for the end-to-end tests of
// the Windows program. It is used only when the environment asks for it:
//
//   TALVARON_DEMO=1             attach the emulated receiver (any other value: no demonstration)
//   TALVARON_DEMO_ARRIVE_MS=n   it arrives n milliseconds after the start instead of at once
//   TALVARON_DEMO_LOG=file      every frame it receives is appended to file, one line per frame
//                               in the tools' text form ("b2 00 09 00 00 00")
//   TALVARON_DEMO_BATTERY=n     the mouse reports the raw battery reading n (1..254) every 5
//                               seconds instead of its slowly falling one
//
// Like the mouse, it reports its battery soon after it arrives and then every so often, a reading
// that slowly falls and recovers, so that the program shows a battery level.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "emulator/receiver_emulator.h"
#include "platform/application.h"
#include "platform/hid.h"

namespace talvaron {

struct DemoOptions {
    bool Enabled = false;
    Millis ArriveAfter = 0;
    std::filesystem::path FrameLog;  // empty: frames are not logged
    int BatteryReading = 0;          // 0: the mouse's own, slowly falling reading
};

// The interval of the reports of a reading given with TALVARON_DEMO_BATTERY.
inline constexpr Millis kDemoBatteryPeriod = 5000;

// The value of an environment variable as UTF-8, or nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// Reads the demonstration variables. False with a message naming the variable when one of them
// is set to something unusable; the options then stay disabled.
bool ReadDemoOptions(const EnvironmentLookup& lookup, DemoOptions& options, std::string& error);

class DemoReceiver {
public:
    // Plugs the emulator, with the receiver identity the program looks for, into hid once
    // options.ArriveAfter has passed on app's clock (at once for 0).
    DemoReceiver(Application& app, HidDeviceController& hid, const DemoOptions& options, std::uint16_t vendorId,
                 std::uint16_t productId);
    ~DemoReceiver();
    DemoReceiver(const DemoReceiver&) = delete;
    DemoReceiver& operator=(const DemoReceiver&) = delete;

    // The first battery report this long after the arrival (the program has the receiver open by
    // then), the next ones at this interval; each reading one step lower, back to the top at the
    // bottom.
    static constexpr Millis kFirstBatteryAfter = 500;
    static constexpr Millis kBatteryInterval = 20000;
    static constexpr std::uint8_t kBatteryTop = 244;
    static constexpr std::uint8_t kBatteryBottom = 224;

    ReceiverEmulator& Emulator() { return emulator_; }
    bool Arrived() const { return emulator_.Plugged(); }
    // Why the frame log cannot be written; empty while it can (or when there is none).
    const std::string& LogError() const { return logError_; }

private:
    void Arrive();
    void ReportBattery();
    void Log(const ReceivedFrame& frame);

    Application& app_;
    HidDeviceController& hid_;
    ReceiverEmulator emulator_;
    std::filesystem::path logPath_;
    std::ofstream log_;
    std::string logError_;
    std::uint64_t arrival_ = 0;
    std::uint64_t battery_ = 0;  // the next battery report
    std::uint8_t reading_ = kBatteryTop;
    bool fixedReading_ = false;  // TALVARON_DEMO_BATTERY: the same reading every time
};

}  // namespace talvaron
