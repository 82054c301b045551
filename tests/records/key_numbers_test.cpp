/*
 * Checks the key number lookups against fixed expectations: key number to virtual key, to device
 * code and to name, plus the table behind the names. The lookups are tested separately because
 * their ranges differ: 0x28 has a device code but no virtual key.
 */
#include "records/key_numbers.h"

#include <gtest/gtest.h>

#include <set>

namespace talvaron {
namespace {

TEST(VirtualKeyOf, FindsTheProducingKey) {
    struct Case {
        std::uint8_t key;
        bool found;
        std::uint32_t virtualKey;
        bool extended;
    };
    // 0x6C and 0x32 both produce 0x0D and differ only in the extended flag, so the flag is part of
    // the answer.
    const Case cases[] = {
        {0x01, true, 0x41, false},  {0x3C, true, 0x25, true},   {0x3A, true, 0x2D, true},
        {0x43, true, 0x22, true},   {0x39, true, 0x20, false},  {0x44, true, 0x1B, false},
        {0x61, true, 0x64, false},  {0x6C, true, 0x0D, true},   {0x32, true, 0x0D, false},
        {0x86, true, 0x5C, false},  {0x00, false, 0, false},    {0x28, false, 0, false},
        {0x87, false, 0, false},    {0x8B, false, 0, false},    {0x8D, false, 0, false},
        {0x8E, false, 0, false},    {0xFF, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << int(c.key));
        const VirtualKey v = VirtualKeyOf(c.key);
        EXPECT_EQ(v.found, c.found);
        // The zeros in the rows that are not found are placeholders and are not compared.
        if (!c.found) continue;
        EXPECT_EQ(v.virtualKey, c.virtualKey);
        EXPECT_EQ(v.extended, c.extended);
    }
}

TEST(KeyTable, NamesAreAsciiAndNumbersDistinct) {
    std::set<int> numbers;
    for (const KeyTableRow& row : KeyTable) {
        // Rows without a key number share kNoKey, so they must be skipped before the check for
        // duplicates.
        if (row.keyNumber == kNoKey) continue;
        EXPECT_TRUE(numbers.insert(row.keyNumber).second) << int(row.keyNumber);
        EXPECT_LT(row.keyNumber, kKeyNumberLimit);
        EXPECT_FALSE(row.name.empty());
        // Holds for signed and unsigned char alike: a byte such as 0xC3 is either negative or
        // above 0x7E.
        for (char ch : row.name) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << row.name;
    }
    // Counts the rows that have a key number; adding or removing such a row changes it.
    EXPECT_EQ(numbers.size(), 121u);
}

TEST(DeviceKeyCodeOf, ReadsTheTableAndIsZeroOutsideIt) {
    // Includes both sides of the upper end: 0x8D still has a code, 0x8E gives 0.
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {
        {0x00, 0x00}, {0x01, 0x1F}, {0x28, 0x0E}, {0x6C, 0x6C}, {0x7F, 0x3A}, {0x87, 0xB5},
        {0x8B, 0xB9}, {0x8D, 0x89}, {0x8E, 0x00}, {0x8F, 0x00}, {0xFF, 0x00},
    };
    for (const auto& [key, code] : cases) EXPECT_EQ(DeviceKeyCodeOf(key), code) << "key " << int(key);
    // Every valid key number has a device code of its own.
    std::set<int> codes;
    for (int n = kFirstKeyNumber; n <= kLastKeyNumber; ++n) {
        const std::uint8_t code = DeviceKeyCodeOf(static_cast<std::uint8_t>(n));
        EXPECT_NE(code, 0) << n;
        codes.insert(code);
    }
    // A set drops duplicates, so its size reaches kLastKeyNumber only if the numbers run from 1
    // and no two share a code.
    EXPECT_EQ(codes.size(), std::size_t{kLastKeyNumber});
}

TEST(ModifierKeys, AreTheLeftHandModifiersInFixedOrder) {
    const char16_t* names[] = {u"L-CTRL", u"L-SHIFT", u"L-ALT", u"L-WIN"};
    const char* items[] = {"Ctrl", "Shift", "Alt", "Win+"};
    const char16_t* words[] = {u"Ctrl", u"Shift", u"Alt", u"Win"};
    // The loop follows the size of ModifierKeys, so the three lists above must have an entry for
    // each of its elements.
    for (std::size_t i = 0; i < ModifierKeys.size(); ++i) {
        EXPECT_EQ(ModifierKeys[i].skinItem, items[i]);
        EXPECT_EQ(ModifierKeys[i].word, words[i]);
        EXPECT_EQ(KeyNameOf(ModifierKeys[i].keyNumber), names[i]);
    }
}

}  // namespace
}  // namespace talvaron
