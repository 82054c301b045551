// Key numbers: the program's own one-byte numbering of the keys and mouse buttons that macros,
// key combinations and single-key functions store, with their names and the conversions to
// Windows virtual-key codes and to the codes the mouse itself expects. (Translating keyboard
// events into key numbers is in macros/key_names.h.)
//
// Key numbers in use run from 0x01 to 0x8D; 0 means "no key" and 0x8E and above are never valid.
// Key names are fixed ASCII texts, the same in every interface language.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvaron {

// Key numbers that other parts of the program name directly.
inline constexpr std::uint8_t kNoKey = 0x00;
inline constexpr std::uint8_t kFirstKeyNumber = 0x01;
inline constexpr std::uint8_t kLastKeyNumber = 0x8D;
inline constexpr std::uint8_t kKeyNumberLimit = 0x8E;  // first number that is never valid
inline constexpr std::uint8_t kKeyNumpadEnter = 0x6C;
inline constexpr std::uint8_t kKeyWwwHome = 0x73;
inline constexpr std::uint8_t kKeyLeftCtrl = 0x7F;
inline constexpr std::uint8_t kKeyLeftShift = 0x81;
inline constexpr std::uint8_t kKeyLeftAlt = 0x83;
inline constexpr std::uint8_t kKeyLeftWin = 0x85;
inline constexpr std::uint8_t kKeyMouseLeft = 0x87;
inline constexpr std::uint8_t kKeyMouseRight = 0x88;
inline constexpr std::uint8_t kKeyMouseMiddle = 0x89;
inline constexpr std::uint8_t kKeyMouseBack = 0x8A;
inline constexpr std::uint8_t kKeyMouseForward = 0x8B;

// One row of the virtual-key table: the key's display name (ASCII) and its key number.
// Rows with key number 0 are ignored by every user; their names are empty.
struct KeyTableRow {
    std::string_view name;
    std::uint8_t keyNumber = kNoKey;
};

// 256 rows indexed by virtual-key code 0x00..0xFF (121 of them carry a key number).
extern const std::array<KeyTableRow, 256> KeyTable;
// The mouse's own code for each key number 0x00..0x8E (entries 0x00 and 0x8E are 0).
extern const std::array<std::uint8_t, 143> DeviceKeyCodeTable;

// The display name of a key number; empty for 0, for numbers no key produces (the mouse buttons
// among them) and for invalid numbers.
std::u16string KeyNameOf(std::uint8_t key);

// The virtual key that produces a key number, with the extended flag that keeps the navigation
// keys apart from the numeric pad. found is false for 0, 0x8E and above, and numbers no key
// produces.
struct VirtualKey {
    bool found = false;
    std::uint32_t virtualKey = 0;
    bool extended = false;
};
VirtualKey VirtualKeyOf(std::uint8_t key);

// The code the mouse expects for a key number; 0 for numbers outside the table.
std::uint8_t DeviceKeyCodeOf(std::uint8_t key);

// The four modifiers of key combinations, in this fixed order (always the left-hand keys).
struct ModifierKey {
    std::string_view skinItem;  // item name in the combination dialog's skin
    std::u16string_view word;   // display word
    std::uint8_t keyNumber;
};
inline constexpr std::array<ModifierKey, 4> ModifierKeys = {{
    {"Ctrl", u"Ctrl", kKeyLeftCtrl},
    {"Shift", u"Shift", kKeyLeftShift},
    {"Alt", u"Alt", kKeyLeftAlt},
    {"Win+", u"Win", kKeyLeftWin},
}};

}  // namespace talvaron
