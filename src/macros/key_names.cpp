#include "macros/key_names.h"

namespace talvaron {

namespace {

// Numeric-pad keys that Windows reports, without the extended flag, as navigation keys while
// Num Lock is off, and the numeric-pad virtual key each one stands for.
struct NumpadAlias {
    std::uint8_t reported;
    std::uint8_t numpad;
};
constexpr NumpadAlias kNumpadAliases[] = {
    {0x0C, 0x65},  // Clear -> numeric pad 5
    {0x21, 0x69},  // Page Up -> numeric pad 9
    {0x22, 0x63},  // Page Down -> numeric pad 3
    {0x23, 0x61},  // End -> numeric pad 1
    {0x24, 0x67},  // Home -> numeric pad 7
    {0x25, 0x64},  // Left -> numeric pad 4
    {0x26, 0x68},  // Up -> numeric pad 8
    {0x27, 0x66},  // Right -> numeric pad 6
    {0x28, 0x62},  // Down -> numeric pad 2
    {0x2D, 0x60},  // Insert -> numeric pad 0
    {0x2E, 0x6E},  // Delete -> numeric pad decimal point
};

}  // namespace

KeyName KeyNameOf(std::uint32_t virtualKey, bool extended) {
    if (virtualKey > 0xFF) return {};
    const VirtualKey numpadEnter = VirtualKeyOf(kKeyNumpadEnter);
    if (extended && virtualKey == numpadEnter.virtualKey) return {KeyNameOf(kKeyNumpadEnter), kKeyNumpadEnter};
    if (!extended) {
        for (const NumpadAlias& alias : kNumpadAliases) {
            if (virtualKey == alias.reported) {
                virtualKey = alias.numpad;
                break;
            }
        }
    }
    const std::uint8_t key = KeyTable[virtualKey].keyNumber;
    if (key == kNoKey) return {};
    return {KeyNameOf(key), key};
}

}  // namespace talvaron
