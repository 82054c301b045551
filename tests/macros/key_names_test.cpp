#include "macros/key_names.h"

#include <gtest/gtest.h>

namespace talvaron {
namespace {

struct KeyEventCase {
    std::uint32_t virtualKey;
    bool extended;
    std::u16string name;
    std::uint8_t keyNumber;
};

TEST(KeyNameOfEvent, TranslatesKeyboardEvents) {
    const KeyEventCase cases[] = {
        {0x41, false, u"A", 0x01},
        {0x5A, false, u"Z", 0x1A},
        {0x30, false, u"0", 0x25},
        {0xC0, false, u"`~", 0x1B},
        {0xDC, false, u"\\|", 0x2D},
        {0xDE, false, u"'\"", 0x30},
        {0x0D, false, u"Enter", 0x32},
        {0x0D, true, u"NPAD Enter", 0x6C},
        // Numeric pad reported as navigation keys (Num Lock off), and the dedicated keys.
        {0x25, false, u"NPAD 4", 0x61},
        {0x25, true, u"Left", 0x3C},
        {0x2E, false, u"NPAD .", 0x69},
        {0x2E, true, u"Delete", 0x3B},
        {0x0C, false, u"NPAD 5", 0x62},
        {0x21, false, u"NPAD 9", 0x66},
        {0x21, true, u"PageUp", 0x42},
        {0x2D, false, u"NPAD 0", 0x5D},
        {0x2D, true, u"Insert", 0x3A},
        // Numeric-pad keys with Num Lock on are never extended; extended letters are still letters.
        {0x64, false, u"NPAD 4", 0x61},
        {0x41, true, u"A", 0x01},
        // Generic modifiers are not keys of their own; the left and right variants are.
        {0x10, false, u"", 0},
        {0x11, false, u"", 0},
        {0x12, true, u"", 0},
        {0xA0, false, u"L-SHIFT", 0x81},
        {0xA1, false, u"R-SHIFT", 0x82},
        {0xA2, false, u"L-CTRL", 0x7F},
        {0xA5, true, u"R-ALT", 0x84},
        {0x5B, true, u"L-WIN", 0x85},
        {0xB7, false, u"Calculator", 0x7E},
        // Unknown keys and out-of-range codes.
        {0x7C, false, u"", 0},  // F13
        {0x00, false, u"", 0},
        {0xFF, false, u"", 0},
        {0x100, false, u"", 0},
        {0x141, false, u"", 0},  // would alias "A" if truncated to a byte
        {0xFFFFFFFF, true, u"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << c.virtualKey << " extended " << c.extended);
        const KeyName k = KeyNameOf(c.virtualKey, c.extended);
        EXPECT_EQ(k.name, c.name);
        EXPECT_EQ(k.keyNumber, c.keyNumber);
    }
}

// Every key number with a name survives the round trip key number -> virtual key -> name and key
// number, and the numbers that round-trip are exactly the ones a keyboard can produce.
TEST(VirtualKeyOf, IsTheInverseOfKeyNameOf) {
    int named = 0;
    for (int n = 0; n <= 0xFF; ++n) {
        const auto key = static_cast<std::uint8_t>(n);
        SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << n);
        const VirtualKey v = VirtualKeyOf(key);
        EXPECT_EQ(KeyNameOf(key).empty(), !v.found);
        if (!v.found) continue;
        ++named;
        const KeyName back = KeyNameOf(v.virtualKey, v.extended);
        EXPECT_EQ(back.keyNumber, key);
        EXPECT_EQ(back.name, KeyNameOf(key));
        EXPECT_FALSE(back.name.empty());
    }
    EXPECT_EQ(named, 122);  // the 121 table rows and numeric-pad Enter
}

}  // namespace
}  // namespace talvaron
