#include "macros/key_names.h"

#include <cstddef>

namespace talvaron {

namespace {

constexpr std::uint16_t kNoVk = 0x100;  // the key number has no virtual key of its own

// Every key number with its virtual key, display name and the mouse's code for it. This one list
// is the source of both lookup tables below.
struct KeyRow {
    std::uint8_t keyNumber;
    std::uint16_t virtualKey;
    std::string_view name;
    std::uint8_t deviceCode;
};

constexpr KeyRow kKeyRows[] = {
    {0x01, 0x41, "A", 0x1F},
    {0x02, 0x42, "B", 0x32},
    {0x03, 0x43, "C", 0x30},
    {0x04, 0x44, "D", 0x21},
    {0x05, 0x45, "E", 0x13},
    {0x06, 0x46, "F", 0x22},
    {0x07, 0x47, "G", 0x23},
    {0x08, 0x48, "H", 0x24},
    {0x09, 0x49, "I", 0x18},
    {0x0A, 0x4A, "J", 0x25},
    {0x0B, 0x4B, "K", 0x26},
    {0x0C, 0x4C, "L", 0x27},
    {0x0D, 0x4D, "M", 0x34},
    {0x0E, 0x4E, "N", 0x33},
    {0x0F, 0x4F, "O", 0x19},
    {0x10, 0x50, "P", 0x1A},
    {0x11, 0x51, "Q", 0x11},
    {0x12, 0x52, "R", 0x14},
    {0x13, 0x53, "S", 0x20},
    {0x14, 0x54, "T", 0x15},
    {0x15, 0x55, "U", 0x17},
    {0x16, 0x56, "V", 0x31},
    {0x17, 0x57, "W", 0x12},
    {0x18, 0x58, "X", 0x2F},
    {0x19, 0x59, "Y", 0x16},
    {0x1A, 0x5A, "Z", 0x2E},
    {0x1B, 0xC0, "`~", 0x01},
    {0x1C, 0x31, "1", 0x02},
    {0x1D, 0x32, "2", 0x03},
    {0x1E, 0x33, "3", 0x04},
    {0x1F, 0x34, "4", 0x05},
    {0x20, 0x35, "5", 0x06},
    {0x21, 0x36, "6", 0x07},
    {0x22, 0x37, "7", 0x08},
    {0x23, 0x38, "8", 0x09},
    {0x24, 0x39, "9", 0x0A},
    {0x25, 0x30, "0", 0x0B},
    {0x26, 0xBD, "-_", 0x0C},
    {0x27, 0xBB, "=+", 0x0D},
    {0x28, kNoVk, "", 0x0E},
    {0x29, 0x08, "Backspace", 0x0F},
    {0x2A, 0x09, "TAB", 0x10},
    {0x2B, 0xDB, "[{", 0x1B},
    {0x2C, 0xDD, "]}", 0x1C},
    {0x2D, 0xDC, "\\|", 0x1D},
    {0x2E, 0x14, "CapsLock", 0x1E},
    {0x2F, 0xBA, ";:", 0x28},
    {0x30, 0xDE, "'\"", 0x29},
    {0x31, kNoVk, "", 0x2A},
    {0x32, 0x0D, "Enter", 0x2B},
    {0x33, kNoVk, "", 0x2D},
    {0x34, 0xBC, ",<", 0x35},
    {0x35, 0xBE, ".>", 0x36},
    {0x36, 0xBF, "/?", 0x37},
    {0x37, kNoVk, "", 0x38},
    {0x38, kNoVk, "", 0x3B},
    {0x39, 0x20, "Spacebar", 0x3D},
    {0x3A, 0x2D, "Insert", 0x4B},
    {0x3B, 0x2E, "Delete", 0x4C},
    {0x3C, 0x25, "Left", 0x4F},
    {0x3D, 0x27, "Right", 0x59},
    {0x3E, 0x26, "Up", 0x53},
    {0x3F, 0x28, "Down", 0x54},
    {0x40, 0x24, "Home", 0x50},
    {0x41, 0x23, "End", 0x51},
    {0x42, 0x21, "PageUp", 0x55},
    {0x43, 0x22, "PageDown", 0x56},
    {0x44, 0x1B, "Esc", 0x6E},
    {0x45, 0x70, "F1", 0x70},
    {0x46, 0x71, "F2", 0x71},
    {0x47, 0x72, "F3", 0x72},
    {0x48, 0x73, "F4", 0x73},
    {0x49, 0x74, "F5", 0x74},
    {0x4A, 0x75, "F6", 0x75},
    {0x4B, 0x76, "F7", 0x76},
    {0x4C, 0x77, "F8", 0x77},
    {0x4D, 0x78, "F9", 0x78},
    {0x4E, 0x79, "F10", 0x79},
    {0x4F, 0x7A, "F11", 0x7A},
    {0x50, 0x7B, "F12", 0x7B},
    {0x51, 0x2C, "PrintScreen", 0x7C},
    {0x52, 0x91, "ScrollLock", 0x7D},
    {0x53, 0x13, "Pause", 0x7E},
    {0x54, 0x5D, "Menu", 0x81},
    {0x55, kNoVk, "", 0x82},
    {0x56, kNoVk, "", 0x83},
    {0x57, kNoVk, "", 0x84},
    {0x58, kNoVk, "", 0x85},
    {0x59, kNoVk, "", 0x86},
    {0x5A, kNoVk, "", 0x87},
    {0x5B, kNoVk, "", 0x6B},
    {0x5C, 0x90, "NumLock", 0x5A},
    {0x5D, 0x60, "NPAD 0", 0x63},
    {0x5E, 0x61, "NPAD 1", 0x5D},
    {0x5F, 0x62, "NPAD 2", 0x62},
    {0x60, 0x63, "NPAD 3", 0x67},
    {0x61, 0x64, "NPAD 4", 0x5C},
    {0x62, 0x65, "NPAD 5", 0x61},
    {0x63, 0x66, "NPAD 6", 0x66},
    {0x64, 0x67, "NPAD 7", 0x5B},
    {0x65, 0x68, "NPAD 8", 0x60},
    {0x66, 0x69, "NPAD 9", 0x65},
    {0x67, 0x6F, "NPAD /", 0x5F},
    {0x68, 0x6A, "NPAD *", 0x64},
    {0x69, 0x6E, "NPAD .", 0x68},
    {0x6A, 0x6D, "NPAD -", 0x69},
    {0x6B, 0x6B, "NPAD +", 0x6A},
    {0x6C, kNoVk, "NPAD Enter", 0x6C},  // 0x0D with the extended flag, by rule
    {0x6D, 0xA6, "WWW Back", 0x96},
    {0x6E, 0xA7, "WWW Forward", 0x97},
    {0x6F, 0xA9, "WWW Stop", 0x98},
    {0x70, 0xA8, "WWW Refresh", 0x99},
    {0x71, 0xAA, "WWW Search", 0x9A},
    {0x72, 0xAB, "WWW Favorites", 0x9B},
    {0x73, 0xAC, "WWW Home", 0x9C},
    {0x74, 0xB4, "E-Mail", 0x9D},
    {0x75, 0xAD, "Mute", 0x9E},
    {0x76, 0xAE, "Volume-", 0x9F},
    {0x77, 0xAF, "Volume+", 0xA0},
    {0x78, 0xB3, "Play/Pause", 0xA1},
    {0x79, 0xB2, "Stop", 0xA2},
    {0x7A, 0xB1, "Prev Track", 0xA3},
    {0x7B, 0xB0, "Next Track", 0xA4},
    {0x7C, 0xB5, "MediaSelect", 0xA5},
    {0x7D, 0xB6, "MyComputer", 0xA6},
    {0x7E, 0xB7, "Calculator", 0xA7},
    {0x7F, 0xA2, "L-CTRL", 0x3A},
    {0x80, 0xA3, "R-CTRL", 0x40},
    {0x81, 0xA0, "L-SHIFT", 0x2C},
    {0x82, 0xA1, "R-SHIFT", 0x39},
    {0x83, 0xA4, "L-ALT", 0x3C},
    {0x84, 0xA5, "R-ALT", 0x3E},
    {0x85, 0x5B, "L-WIN", 0x7F},
    {0x86, 0x5C, "R-WIN", 0x80},
    {0x87, kNoVk, "", 0xB5},  // mouse left button
    {0x88, kNoVk, "", 0xB6},  // mouse right button
    {0x89, kNoVk, "", 0xB7},  // mouse middle button
    {0x8A, kNoVk, "", 0xB8},  // mouse back button
    {0x8B, kNoVk, "", 0xB9},  // mouse forward button
    {0x8C, kNoVk, "", 0x88},
    {0x8D, kNoVk, "", 0x89},
};

static_assert(std::size(kKeyRows) == kLastKeyNumber, "one row for every key number 0x01..0x8D");

constexpr std::array<KeyTableRow, 256> BuildKeyTable() {
    std::array<KeyTableRow, 256> table{};
    for (const KeyRow& row : kKeyRows) {
        if (row.virtualKey != kNoVk) table[row.virtualKey] = {row.name, row.keyNumber};
    }
    return table;
}

constexpr std::array<std::uint8_t, 143> BuildDeviceKeyCodeTable() {
    std::array<std::uint8_t, 143> table{};
    for (const KeyRow& row : kKeyRows) table[row.keyNumber] = row.deviceCode;
    return table;
}

constexpr bool RowsAreInKeyNumberOrder() {
    for (std::size_t i = 0; i < std::size(kKeyRows); ++i) {
        if (kKeyRows[i].keyNumber != i + 1) return false;
    }
    return true;
}
static_assert(RowsAreInKeyNumberOrder());

constexpr bool EveryVirtualKeyOnce() {
    for (std::size_t i = 0; i < std::size(kKeyRows); ++i) {
        for (std::size_t j = i + 1; j < std::size(kKeyRows); ++j) {
            if (kKeyRows[i].virtualKey != kNoVk && kKeyRows[i].virtualKey == kKeyRows[j].virtualKey) return false;
        }
    }
    return true;
}
static_assert(EveryVirtualKeyOnce());

constexpr std::size_t CountMappedRows(const std::array<KeyTableRow, 256>& table) {
    std::size_t n = 0;
    for (const KeyTableRow& row : table) n += row.keyNumber != kNoKey ? 1 : 0;
    return n;
}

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

constexpr std::uint32_t kVkReturn = 0x0D;
// Insert, Delete, the arrows, Home, End, PageUp and PageDown: dedicated keys, reported extended.
constexpr std::uint8_t kFirstNavigationKey = 0x3A;
constexpr std::uint8_t kLastNavigationKey = 0x43;

std::u16string WideAscii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

constexpr std::array<KeyTableRow, 256> KeyTable = BuildKeyTable();
constexpr std::array<std::uint8_t, 143> DeviceKeyCodeTable = BuildDeviceKeyCodeTable();

static_assert(CountMappedRows(KeyTable) == 121);
static_assert(DeviceKeyCodeTable[0x00] == 0 && DeviceKeyCodeTable[kKeyNumberLimit] == 0);
static_assert(DeviceKeyCodeTable[0x01] == 0x1F && DeviceKeyCodeTable[kKeyMouseLeft] == 0xB5);
static_assert(KeyTable[0x0D].keyNumber == 0x32 && KeyTable[0x10].keyNumber == kNoKey);

KeyName KeyNameOf(std::uint32_t virtualKey, bool extended) {
    if (virtualKey > 0xFF) return {};
    if (extended && virtualKey == kVkReturn) return {u"NPAD Enter", kKeyNumpadEnter};
    if (!extended) {
        for (const NumpadAlias& alias : kNumpadAliases) {
            if (virtualKey == alias.reported) {
                virtualKey = alias.numpad;
                break;
            }
        }
    }
    const KeyTableRow& row = KeyTable[virtualKey];
    if (row.keyNumber == kNoKey) return {};
    return {WideAscii(row.name), row.keyNumber};
}

std::u16string KeyNameOf(std::uint8_t key) {
    const VirtualKey vk = VirtualKeyOf(key);
    if (!vk.found) return {};
    return KeyNameOf(vk.virtualKey, vk.extended).name;
}

VirtualKey VirtualKeyOf(std::uint8_t key) {
    if (key == kNoKey || key >= kKeyNumberLimit) return {};
    if (key == kKeyNumpadEnter) return {true, kVkReturn, true};
    const bool extended = key >= kFirstNavigationKey && key <= kLastNavigationKey;
    for (std::uint32_t vk = 0; vk < KeyTable.size(); ++vk) {
        if (KeyTable[vk].keyNumber == key) return {true, vk, extended};
    }
    return {};
}

std::uint8_t DeviceKeyCodeOf(std::uint8_t key) {
    return key < DeviceKeyCodeTable.size() ? DeviceKeyCodeTable[key] : 0;
}

}  // namespace talvaron
