// The link to the mouse: the state of the transport, the resend cycle and the battery display, and DeviceLink, which owns the link's timers and carries out
// the transport (transport.cpp), the command set (command_set.cpp) and the interpretation of the
// mouse's reports (device_reports.cpp).
//
// Everything runs on the user-interface thread. What the link needs from the rest of the
// program (the window, the settings files, the profile files, the system's pointer settings)
// it asks of a DeviceLinkHost, which the main form implements.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "device/profile_table.h"
#include "platform/application.h"
#include "platform/hid.h"
#include "records/wire_format.h"

namespace talvaron {

// ---------------------------------------------------------------------------------------------
// Timing of the link (the wire format itself is in records/wire_format.h).

inline constexpr Millis kAckTimeout = 3000;
inline constexpr Millis kSettleTime = 100;
inline constexpr Millis kResendInterval = 2000;
inline constexpr Millis kChargerInterval = 750;
inline constexpr std::size_t kBatteryHistorySize = 16;
inline constexpr int kBatteryFrames = 7;

// The skin's battery picture for a picture index 0..7.
std::string BatteryPictureFile(int index);

// ---------------------------------------------------------------------------------------------
// State.

struct TransportState {
    HidDevicePtr OpenReceiver;  // the claimed receiver, or none
    CommandFrame LastCommand{};
    bool AckPending = false;
    std::array<std::uint8_t, kDeviceReportSize> DeviceReport{};
};

struct ResendState {
    bool ResendPending = false;  // a profile write waits for the mouse's confirmation
    // An apply asked for while a resend tick was sending; it runs once the tick has returned.
    bool ApplyHeldBack = false;
};

struct BatteryState {
    int BatteryLevel = -1;  // smoothed raw reading, -1 = none
    std::array<std::uint16_t, kBatteryHistorySize> BatteryHistory{};
    int BatteryHistoryCount = 0;
    int ChargeTickCount = 0;
    // The mouse reported a full charge; the level is the full threshold until the next reading.
    bool Charged = false;
};

// The settings and start-up flags the link reads, bound to where the program keeps them.
struct LinkEnvironment {
    const bool& AppStarted;
    bool& ShowOnArrival;
    const std::int32_t& VendorId;
    const std::int32_t& ProductId;
    const std::int32_t& DpiIndicator;
    const int& BatteryEmpty;  // raw readings that count as empty and full
    const int& BatteryFull;
    const std::int32_t& BatteryValidMin;
    const std::int32_t& BatteryValidMax;
    std::int32_t& LastDeviceDpi;
};

// What the link asks of the rest of the program.
class DeviceLinkHost {
public:
    virtual ~DeviceLinkHost() = default;
    // Tray icon, tray menu and window follow the receiver's presence.
    virtual void UpdatePresenceUi() = 0;
    virtual void ShowConfigWindow(bool visible, bool reload) = 0;
    virtual void CloseMainWindow() = 0;
    // Locks (tray stops reacting, hourglass, controls disabled) or unlocks the window.
    virtual void LockUserInterface(bool locked) = 0;
    // Saves "CurrentProfile" and "DPI Indicator"; false stops the apply (the host has shown why).
    virtual bool SaveProfileChoice() = 0;
    virtual void ApplyPointerSettings() = 0;
    virtual void SaveAllProfiles() = 0;
    virtual void SaveDeviceDpi(int level) = 0;
    // The displayed profile's DPI level changed under the DPI page.
    virtual void RefreshDpiPage() = 0;
    // The battery display of the main skin; BatteryDisplayExists is false before the skin is built.
    virtual bool BatteryDisplayExists() = 0;
    virtual void SetBatteryGauge(int thresholdPercent, int value) = 0;
    virtual void ShowBatteryPicture(const std::string& file) = 0;
    // The battery's level or charging state may have changed (called whether or not the battery
    // display exists, after it has been updated).
    virtual void BatteryChanged() = 0;
    // A line for the debugger's output (why the receiver could not be opened).
    virtual void DebugLine(const std::u16string& /*line*/) {}
};

// A receiver that is present but cannot be opened (another program holds it) is tried again after
// these delays, each twice the one before, up to the last.
inline constexpr Millis kFirstOpenRetry = 250;
inline constexpr Millis kLongestOpenRetry = 4000;

// ---------------------------------------------------------------------------------------------

class DeviceLink {
public:
    DeviceLink(Application& app, HidDeviceController& hidCtrl, ProfileTable& profiles, LinkEnvironment env,
               DeviceLinkHost& host);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // What the link holds, for the window and the tools that show it.
    const TransportState& Transport() const { return transport_; }
    const ResendState& Resend() const { return resend_; }
    const BatteryState& Battery() const { return battery_; }
    // The echo (or the settle pause after it) is being waited for.
    bool AckTimerRunning() const { return TimerDevAck.Enabled(); }
    // The 2000 ms confirmation cycle of a profile write runs.
    bool ResendCycleRunning() const { return TimerDeviceResend.Enabled(); }
    // A tick of that cycle is sending its lighting pass right now.
    bool ResendTickSending() const { return resendTickSending_; }

    // Transport.
    bool IsReceiver(HidDevice& device);
    bool IsOpen() const;
    // Writes one command (opcode and five parameters) and waits for its echo; true when echoed.
    bool SendCommand(const CommandFrame& frame);
    bool SendCommand(std::uint8_t opcode, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3, std::uint8_t p4,
                     std::uint8_t p5);
    bool HidCtrlEnumerate(HidDevice& device);
    void HidCtrlArrival(HidDevice& device);
    void HidCtrlDeviceUnplug(HidDevice& device);
    void HidCtrlDeviceData(HidDevice& device, std::uint8_t reportId, const std::uint8_t* data, std::size_t size);

    // Command set.
    bool SendButton(int j);
    bool SendDpiLevel(int i);
    bool SendLighting(std::uint8_t reportRate, int brightness, int speed, bool motionWakeup);
    bool SendLightingPass(bool final);
    // The whole-profile write. False when a command failed, the settings could not be saved,
    // or the write was held back until a sending resend tick has returned.
    bool ApplyToDevice(bool makeCurrent);
    void TimerDeviceResendTimer();

    // Reports and battery.
    void HandleDeviceReport();
    int AddBatterySample(int v);
    void ResetBattery();
    void SetCharging(bool charging);
    int BatteryPictureIndex() const;
    // True while the charging animation runs.
    bool Charging() const { return TimerBatteryCharger.Enabled(); }
    void RefreshBattery();
    void TimerBatteryChargerTimer();

private:
    // Tests set a state up directly through this; it is declared by them only.
    friend struct DeviceLinkTestAccess;

    Timer TimerDevAck;          // acknowledgement timeout, reused for the settle pause
    Timer TimerDeviceResend;    // 2000 ms confirmation cycle
    Timer TimerBatteryCharger;  // 750 ms charging animation; Tag is the frame 1..7
    TransportState transport_;
    ResendState resend_;
    BatteryState battery_;
    bool resendTickSending_ = false;

    bool SendDpiLevelOf(const DeviceProfile& profile, int i);
    bool WaitWhile(const std::function<bool()>& condition);

    Application& app_;
    HidDeviceController& hidCtrl_;
    ProfileTable& profiles_;
    LinkEnvironment env_;
    DeviceLinkHost& host_;
    void RetryOpenLater();

    bool heldBackMakeCurrent_ = false;
    std::uint64_t openRetry_ = 0;  // the scheduled retry, if one waits
    Millis openRetryDelay_ = 0;    // the delay of the last one
    std::shared_ptr<bool> alive_;
};

}  // namespace talvaron
