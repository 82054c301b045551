// A software model of the receiver and the mouse behind it, written from the device's side of
// the protocol. It plugs into a HidDeviceController as a virtual device, echoes every command
// after a configurable latency (on the Application's clock), keeps what the mouse has been told,
// confirms a profile write the way the mouse does, sends battery, charging and DPI reports on
// demand, misbehaves on demand, and records every frame it received.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <set>
#include <vector>

#include "records/wire_format.h"
#include "platform/application.h"
#include "platform/hid.h"

namespace talvaron {

// The identity a receiver reports: usage page and usage 0xF1F2, 6-byte input and 7-byte output
// reports, report id 5 among the value capabilities of both.
HidIdentity ReceiverIdentity(std::uint16_t vendorId, std::uint16_t productId);

// A frame as the tools print it: six bytes in two-digit lower-case hex, separated by spaces.
std::string FrameText(const CommandFrame& frame);

enum class ConfirmKind { ByConfirmReport, ByDpiReport, Never };

struct EmulatorConfig {
    HidIdentity Identity = ReceiverIdentity(0, 0);
    Millis EchoLatency = 0;
    // After a complete first pass (lighting, then the six DPI levels) the mouse confirms with
    // "b" or with "v" carrying the level written last, ConfirmDelay after echoing the last level.
    ConfirmKind Confirm = ConfirmKind::ByConfirmReport;
    Millis ConfirmDelay = 0;
    int ConfirmFromPass = 1;  // the first pass that is confirmed (2: the first pass goes unconfirmed)
};

// Faults on demand. Command numbers count every well-formed command received, from 0.
struct EmulatorFaults {
    bool NoEcho = false;        // never echo anything
    int NoEchoAt = -1;          // leave this command unanswered
    int LateEchoAt = -1;        // echo this command LateBy later than usual
    Millis LateBy = 0;
    int WrongEchoAt = -1;       // answer this command with another opcode
    std::uint8_t WrongOpcode = 0;
    int FailWriteAt = -1;       // the write of this command fails
    int TimeOutWriteAt = -1;    // the write of this command times out (the command is not taken)
    int UnplugAfter = -1;       // the receiver is pulled out right after taking this command
    bool HeldElsewhere = false; // another program holds the receiver: it cannot be opened
};

struct ReceivedFrame {
    Millis At = 0;
    CommandFrame Frame{};
};

// What the mouse has been told.
struct EmulatedButton {
    bool Written = false;
    bool Short = false;                       // set by 0x53
    std::array<std::uint8_t, 4> ShortParams{};  // p2..p5 of 0x53
    std::vector<std::uint8_t> Data;           // the bytes of the 0x51 chunks, committed by 0x52
};

struct MouseState {
    std::array<EmulatedButton, 13> Buttons;
    std::uint8_t ReportRate = 0;
    std::uint8_t WakeBrightness = 0;
    std::uint8_t Breathing = 0;
    std::array<std::array<std::uint8_t, 4>, 6> DpiLevels{};  // red, green, blue, DPI code
    int ActiveDpiLevel = -1;  // the level written last
    int CompletedPasses = 0;
    int Confirmations = 0;
};

class ReceiverEmulator : public VirtualHidDevice {
public:
    ReceiverEmulator(Application& app, EmulatorConfig config = {});
    ~ReceiverEmulator() override;
    ReceiverEmulator(const ReceiverEmulator&) = delete;
    ReceiverEmulator& operator=(const ReceiverEmulator&) = delete;

    void PlugInto(HidDeviceController& controller);
    void Unplug();
    bool Plugged() const { return controller_ != nullptr; }

    EmulatorConfig Config;
    EmulatorFaults Faults;
    MouseState Mouse;
    std::vector<ReceivedFrame> Frames;
    // Called for each frame as it is recorded (the demonstration's frame log).
    std::function<void(const ReceivedFrame&)> OnFrame;
    int MalformedWrites = 0;
    // Well-formed commands taken so far: the numbering the faults use (may be reset).
    int CommandsReceived = 0;

    // Reports on demand (delivered like any input report).
    void SendBattery(std::uint8_t reading);
    void SendCharging() { SendBattery(0); }
    void SendCharged() { SendBattery(255); }
    void SendDpi(std::uint8_t level);
    void SendConfirm();
    void SendReport(std::uint8_t kind, std::uint8_t value);
    // Any input report at all, report id first.
    void SendRaw(std::vector<std::uint8_t> report);

    // VirtualHidDevice
    HidIdentity Identity() const override { return Config.Identity; }
    bool CanOpen(std::string& error) const override;
    HidWriteResult OutputReport(std::span<const std::uint8_t> report) override;

private:
    void Take(const CommandFrame& frame);
    void Later(Millis delay, std::function<void()> fn);

    Application& app_;
    HidDeviceController* controller_ = nullptr;
    std::uint64_t id_ = 0;
    std::set<std::uint64_t> scheduled_;
    std::vector<std::uint8_t> chunkData_;
    unsigned passLevels_ = 0;
};

}  // namespace talvaron
