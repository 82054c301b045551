// The receiver's wire format: how it identifies itself among the HID devices, the frames the
// program writes to it and the reports the mouse sends back. The device link speaks it from the
// program's side and the receiver emulator from the mouse's; neither needs the other for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace talvaron {

inline constexpr std::uint8_t kReceiverReportId = 5;
inline constexpr std::uint16_t kReceiverUsagePage = 0xF1F2;
inline constexpr std::uint16_t kReceiverUsage = 0xF1F2;
inline constexpr std::uint16_t kReceiverInputReportLength = 6;   // report id + 5 data bytes
inline constexpr std::uint16_t kReceiverOutputReportLength = 7;  // report id + CommandFrame
inline constexpr std::size_t kDeviceReportSize = 5;

// Opcodes (byte 0 of a CommandFrame).
enum DeviceOpcode : std::uint8_t {
    kOpLighting = 0x31,     // report rate, wake-up and brightness, breathing
    kOpButtonChunk = 0x51,  // four bytes of a button's data at an offset
    kOpButtonEnd = 0x52,    // end of a button's data
    kOpButtonShort = 0x53,  // a button with a single key or a device function
    kOpDpiLevel = 0xB2,     // one DPI level: colour and DPI code
};

// Kinds of the mouse's own reports (byte 0 of an input report's data).
enum DeviceReportKind : std::uint8_t {
    kReportConfirm = 0x62,  // "b": the profile write is confirmed
    kReportBattery = 0x75,  // "u": battery reading, 0 charging, 255 charged
    kReportDpi = 0x76,      // "v": DPI level chosen on the mouse
};

// The six bytes written after the report id: opcode and five parameters.
using CommandFrame = std::array<std::uint8_t, 6>;

// Opcodes after whose echo the mouse needs a short pause.
constexpr bool NeedsSettle(std::uint8_t opcode) {
    return opcode == kOpLighting || opcode == kOpButtonEnd || opcode == kOpButtonShort;
}

// The DPI code the mouse uses for DpiIndex 0..5 (800, 1200, 1600, 2400, 3200, 4800 dpi).
inline constexpr std::array<std::uint8_t, 6> kDpiCodes = {5, 4, 0, 1, 2, 3};
inline constexpr std::array<std::uint8_t, 4> kBrightnessCodes = {0x00, 0x01, 0x02, 0x04};
inline constexpr std::array<std::uint8_t, 4> kBreathingCodes = {0x00, 0x10, 0x20, 0x40};

}  // namespace talvaron
