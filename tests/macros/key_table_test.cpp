// Every key number with its name, virtual key, extended flag and device code, row by row, so
// that a swapped or mistyped row in either table shows up.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "macros/key_names.h"
#include "records/key_numbers.h"

namespace talvaron {
namespace {

// Fills the virtual-key column of rows without a name. It is never compared, because the row check
// leaves such rows before it reaches that column.
constexpr std::uint32_t kNone = 0;

// One expected row, holding what both tables must say about a key number. The device code is
// filled in even where the name is null, because the device table covers numbers that no keyboard
// key produces: 0x28 has no name but still has device code 0x0E.
struct KeyRow {
    std::uint8_t key;
    const char16_t* name;  // nullptr: no key produces this number
    std::uint32_t virtualKey;
    // Tells apart keys that share a virtual key. 0x0D is Enter (key 0x32) when this is false and
    // NPAD Enter (key 0x6C) when it is true.
    bool extended;
    std::uint8_t deviceCode;
};

// clang-format off
constexpr KeyRow kKeyRows[] = {
        {0x01, u"A", 0x41, false, 0x1F},
        {0x02, u"B", 0x42, false, 0x32},
        {0x03, u"C", 0x43, false, 0x30},
        {0x04, u"D", 0x44, false, 0x21},
        {0x05, u"E", 0x45, false, 0x13},
        {0x06, u"F", 0x46, false, 0x22},
        {0x07, u"G", 0x47, false, 0x23},
        {0x08, u"H", 0x48, false, 0x24},
        {0x09, u"I", 0x49, false, 0x18},
        {0x0A, u"J", 0x4A, false, 0x25},
        {0x0B, u"K", 0x4B, false, 0x26},
        {0x0C, u"L", 0x4C, false, 0x27},
        {0x0D, u"M", 0x4D, false, 0x34},
        {0x0E, u"N", 0x4E, false, 0x33},
        {0x0F, u"O", 0x4F, false, 0x19},
        {0x10, u"P", 0x50, false, 0x1A},
        {0x11, u"Q", 0x51, false, 0x11},
        {0x12, u"R", 0x52, false, 0x14},
        {0x13, u"S", 0x53, false, 0x20},
        {0x14, u"T", 0x54, false, 0x15},
        {0x15, u"U", 0x55, false, 0x17},
        {0x16, u"V", 0x56, false, 0x31},
        {0x17, u"W", 0x57, false, 0x12},
        {0x18, u"X", 0x58, false, 0x2F},
        {0x19, u"Y", 0x59, false, 0x16},
        {0x1A, u"Z", 0x5A, false, 0x2E},
        {0x1B, u"`~", 0xC0, false, 0x01},
        {0x1C, u"1", 0x31, false, 0x02},
        {0x1D, u"2", 0x32, false, 0x03},
        {0x1E, u"3", 0x33, false, 0x04},
        {0x1F, u"4", 0x34, false, 0x05},
        {0x20, u"5", 0x35, false, 0x06},
        {0x21, u"6", 0x36, false, 0x07},
        {0x22, u"7", 0x37, false, 0x08},
        {0x23, u"8", 0x38, false, 0x09},
        {0x24, u"9", 0x39, false, 0x0A},
        {0x25, u"0", 0x30, false, 0x0B},
        {0x26, u"-_", 0xBD, false, 0x0C},
        {0x27, u"=+", 0xBB, false, 0x0D},
        {0x28, nullptr, kNone, false, 0x0E},
        {0x29, u"Backspace", 0x08, false, 0x0F},
        {0x2A, u"TAB", 0x09, false, 0x10},
        {0x2B, u"[{", 0xDB, false, 0x1B},
        {0x2C, u"]}", 0xDD, false, 0x1C},
        {0x2D, u"\\|", 0xDC, false, 0x1D},
        {0x2E, u"CapsLock", 0x14, false, 0x1E},
        {0x2F, u";:", 0xBA, false, 0x28},
        {0x30, u"'\"", 0xDE, false, 0x29},
        {0x31, nullptr, kNone, false, 0x2A},
        {0x32, u"Enter", 0x0D, false, 0x2B},
        {0x33, nullptr, kNone, false, 0x2D},
        {0x34, u",<", 0xBC, false, 0x35},
        {0x35, u".>", 0xBE, false, 0x36},
        {0x36, u"/?", 0xBF, false, 0x37},
        {0x37, nullptr, kNone, false, 0x38},
        {0x38, nullptr, kNone, false, 0x3B},
        {0x39, u"Spacebar", 0x20, false, 0x3D},
        {0x3A, u"Insert", 0x2D, true, 0x4B},
        {0x3B, u"Delete", 0x2E, true, 0x4C},
        {0x3C, u"Left", 0x25, true, 0x4F},
        {0x3D, u"Right", 0x27, true, 0x59},
        {0x3E, u"Up", 0x26, true, 0x53},
        {0x3F, u"Down", 0x28, true, 0x54},
        {0x40, u"Home", 0x24, true, 0x50},
        {0x41, u"End", 0x23, true, 0x51},
        {0x42, u"PageUp", 0x21, true, 0x55},
        {0x43, u"PageDown", 0x22, true, 0x56},
        {0x44, u"Esc", 0x1B, false, 0x6E},
        {0x45, u"F1", 0x70, false, 0x70},
        {0x46, u"F2", 0x71, false, 0x71},
        {0x47, u"F3", 0x72, false, 0x72},
        {0x48, u"F4", 0x73, false, 0x73},
        {0x49, u"F5", 0x74, false, 0x74},
        {0x4A, u"F6", 0x75, false, 0x75},
        {0x4B, u"F7", 0x76, false, 0x76},
        {0x4C, u"F8", 0x77, false, 0x77},
        {0x4D, u"F9", 0x78, false, 0x78},
        {0x4E, u"F10", 0x79, false, 0x79},
        {0x4F, u"F11", 0x7A, false, 0x7A},
        {0x50, u"F12", 0x7B, false, 0x7B},
        {0x51, u"PrintScreen", 0x2C, false, 0x7C},
        {0x52, u"ScrollLock", 0x91, false, 0x7D},
        {0x53, u"Pause", 0x13, false, 0x7E},
        {0x54, u"Menu", 0x5D, false, 0x81},
        {0x55, nullptr, kNone, false, 0x82},
        {0x56, nullptr, kNone, false, 0x83},
        {0x57, nullptr, kNone, false, 0x84},
        {0x58, nullptr, kNone, false, 0x85},
        {0x59, nullptr, kNone, false, 0x86},
        {0x5A, nullptr, kNone, false, 0x87},
        {0x5B, nullptr, kNone, false, 0x6B},
        {0x5C, u"NumLock", 0x90, false, 0x5A},
        {0x5D, u"NPAD 0", 0x60, false, 0x63},
        {0x5E, u"NPAD 1", 0x61, false, 0x5D},
        {0x5F, u"NPAD 2", 0x62, false, 0x62},
        {0x60, u"NPAD 3", 0x63, false, 0x67},
        {0x61, u"NPAD 4", 0x64, false, 0x5C},
        {0x62, u"NPAD 5", 0x65, false, 0x61},
        {0x63, u"NPAD 6", 0x66, false, 0x66},
        {0x64, u"NPAD 7", 0x67, false, 0x5B},
        {0x65, u"NPAD 8", 0x68, false, 0x60},
        {0x66, u"NPAD 9", 0x69, false, 0x65},
        {0x67, u"NPAD /", 0x6F, false, 0x5F},
        {0x68, u"NPAD *", 0x6A, false, 0x64},
        {0x69, u"NPAD .", 0x6E, false, 0x68},
        {0x6A, u"NPAD -", 0x6D, false, 0x69},
        {0x6B, u"NPAD +", 0x6B, false, 0x6A},
        {0x6C, u"NPAD Enter", 0x0D, true, 0x6C},
        {0x6D, u"WWW Back", 0xA6, false, 0x96},
        {0x6E, u"WWW Forward", 0xA7, false, 0x97},
        {0x6F, u"WWW Stop", 0xA9, false, 0x98},
        {0x70, u"WWW Refresh", 0xA8, false, 0x99},
        {0x71, u"WWW Search", 0xAA, false, 0x9A},
        {0x72, u"WWW Favorites", 0xAB, false, 0x9B},
        {0x73, u"WWW Home", 0xAC, false, 0x9C},
        {0x74, u"E-Mail", 0xB4, false, 0x9D},
        {0x75, u"Mute", 0xAD, false, 0x9E},
        {0x76, u"Volume-", 0xAE, false, 0x9F},
        {0x77, u"Volume+", 0xAF, false, 0xA0},
        {0x78, u"Play/Pause", 0xB3, false, 0xA1},
        {0x79, u"Stop", 0xB2, false, 0xA2},
        {0x7A, u"Prev Track", 0xB1, false, 0xA3},
        {0x7B, u"Next Track", 0xB0, false, 0xA4},
        {0x7C, u"MediaSelect", 0xB5, false, 0xA5},
        {0x7D, u"MyComputer", 0xB6, false, 0xA6},
        {0x7E, u"Calculator", 0xB7, false, 0xA7},
        {0x7F, u"L-CTRL", 0xA2, false, 0x3A},
        {0x80, u"R-CTRL", 0xA3, false, 0x40},
        {0x81, u"L-SHIFT", 0xA0, false, 0x2C},
        {0x82, u"R-SHIFT", 0xA1, false, 0x39},
        {0x83, u"L-ALT", 0xA4, false, 0x3C},
        {0x84, u"R-ALT", 0xA5, false, 0x3E},
        {0x85, u"L-WIN", 0x5B, false, 0x7F},
        {0x86, u"R-WIN", 0x5C, false, 0x80},
        {0x87, nullptr, kNone, false, 0xB5},
        {0x88, nullptr, kNone, false, 0xB6},
        {0x89, nullptr, kNone, false, 0xB7},
        {0x8A, nullptr, kNone, false, 0xB8},
        {0x8B, nullptr, kNone, false, 0xB9},
        {0x8C, nullptr, kNone, false, 0x88},
        {0x8D, nullptr, kNone, false, 0x89},
};
// clang-format on

TEST(KeyTableRows, EveryKeyNumberHasItsNameVirtualKeyAndDeviceCode) {
    // There must be one row for each number from 1 to kLastKeyNumber. This is an assertion that
    // stops the test, since the row-by-row comparison means little once a row is missing.
    ASSERT_EQ(std::size(kKeyRows), std::size_t{kLastKeyNumber});
    // Counts the rows with a name, so that a name turned into nullptr by mistake shows up in the
    // total even if the code under test agrees with it.
    int named = 0;
    for (std::size_t i = 0; i < std::size(kKeyRows); ++i) {
        const KeyRow& row = kKeyRows[i];
        // The cast to int matters: a std::uint8_t would be streamed as a character instead of a
        // hex number.
        SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << int(row.key));
        // Row 0 describes key 1, because number 0 means no key and has no row.
        ASSERT_EQ(row.key, i + 1);  // the transcription itself is complete and in order
        // The code is checked both through the function and directly in the table, so a difference
        // between the two is caught as well as a wrong value.
        EXPECT_EQ(DeviceKeyCodeOf(row.key), row.deviceCode);
        EXPECT_EQ(DeviceKeyCodeTable[row.key], row.deviceCode);
        const VirtualKey vk = VirtualKeyOf(row.key);
        // A number without a name must be unknown in both directions: no virtual key and an empty
        // name. The continue is also needed because the comparisons further down would build a
        // string from the null pointer.
        if (row.name == nullptr) {
            EXPECT_FALSE(vk.found);
            EXPECT_EQ(KeyNameOf(row.key), u"");
            continue;
        }
        ++named;
        EXPECT_EQ(KeyNameOf(row.key), row.name);
        // The fields of a result that was not found say nothing, so the test stops here before
        // comparing them.
        ASSERT_TRUE(vk.found);
        EXPECT_EQ(vk.virtualKey, row.virtualKey);
        EXPECT_EQ(vk.extended, row.extended);
        // The keyboard event of that key is read back as this key number and name.
        const KeyName event = KeyNameOf(row.virtualKey, row.extended);
        // Both the virtual key and the extended flag are needed to get back to the same number.
        // Left is 0x25 with the flag set and returns key 0x3C; without the flag the same virtual
        // key is NPAD 4, key 0x61.
        EXPECT_EQ(event.keyNumber, row.key);
        EXPECT_EQ(event.name, row.name);
        // The virtual-key table carries the number on that row (numeric-pad Enter has no row).
        if (row.key != kKeyNumpadEnter) {
            // KeyTable is indexed by virtual key alone and cannot hold two numbers for 0x0D. That
            // entry belongs to Enter and holds 0x32, so comparing it with numeric-pad Enter's 0x6C
            // would fail.
            EXPECT_EQ(KeyTable[row.virtualKey].keyNumber, row.key);
        }
    }
    // The last row is 0x8D, which makes 141 rows, and 19 of them have no name: 141 - 19 = 122.
    // Adding or removing a named key means changing this number too.
    EXPECT_EQ(named, 122);  // the 121 rows of the virtual-key table and numeric-pad Enter
    // The entries just outside the valid numbers, one below the first and one above the last, must
    // hold 0 so that neither gives a device code.
    EXPECT_EQ(DeviceKeyCodeTable[kNoKey], 0);
    EXPECT_EQ(DeviceKeyCodeTable[kKeyNumberLimit], 0);
}

// Completes the row test above. That one shows that each listed virtual key carries the right
// number; this one shows that the remaining entries carry none, so a stray extra entry is caught
// too.
TEST(KeyTableRows, NoOtherVirtualKeyCarriesAKeyNumber) {
    // Virtual keys that some named row accounts for. Numeric-pad Enter is left out because it has
    // no entry of its own, but 0x0D is still listed through the Enter row.
    std::set<std::uint32_t> listed;
    for (const KeyRow& row : kKeyRows)
        if (row.name != nullptr && row.key != kKeyNumpadEnter) listed.insert(row.virtualKey);
    // The bound is the table's own size, so every entry is visited and the index stays in range.
    for (std::uint32_t vk = 0; vk < KeyTable.size(); ++vk)
        if (!listed.count(vk)) {
            // The generic modifiers, such as 0x10, fall under this check: they are in no row, so
            // they must carry kNoKey.
            EXPECT_EQ(KeyTable[vk].keyNumber, kNoKey) << "virtual key " << vk;
        }
}

}  // namespace
}  // namespace talvaron
