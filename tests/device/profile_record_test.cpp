/*
 * Checks the mouse's profile record down to single bytes, because a shifted field or changed
 * constant would alter what the device receives. FactoryProfile builds a record whose bytes, name
 * and checksum are compared with literal values, and its result then serves as the yardstick for
 * ResetProfiles on a ProfileTable. The colour test covers the step between stored components and
 * screen values. The function tests go through FunctionTemplates twice, first for consistent names
 * and lookups, then against a separately written list of 51-byte records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <vector>

#include "device/device_profile.h"
#include "device/function_templates.h"
#include "device/profile_table.h"

namespace talvaron {
namespace {

// Covers the sum's start value, its range and its wrap at 16 bits: 2282 bytes of 0xFF give 14417 +
// 581910 = 596327, which is 6503 modulo 65536.
TEST(ProfileChecksum, SumsAllButTheLastTwoBytesFrom14417) {
    DeviceProfile p{};
    EXPECT_EQ(ProfileChecksum(p), 14417);
    p.Checksum = 0xFFFF;  // the checksum's own bytes do not count
    EXPECT_EQ(ProfileChecksum(p), 14417);
    // Stops two bytes short, so Checksum keeps its 0xFFFF and would show in the result if it were
    // counted.
    std::memset(&p, 0xFF, kDeviceProfileSize - 2);
    EXPECT_EQ(ProfileChecksum(p), (14417 + 255u * 2282u) % 65536u);
}

// Offsets are literals, so a field that moves in the struct fails here even when the code using it
// still agrees with itself. The blocks join without gaps: thirteen 88-byte slots from 1084 end at
// 2228, six 5-byte levels from 2238 end at 2268, and the checksum takes the two bytes from 2282.
TEST(FactoryProfile, HasTheDocumentedValues) {
    const DeviceProfile p = FactoryProfile(0);
    auto b = BytesOf(p);
    const std::uint8_t tail[] = {1, 1, 0, 2, 1, 2, 2, 9, 9, 0};  // 2228..2237
    for (std::size_t i = 0; i < std::size(tail); ++i) EXPECT_EQ(b[2228 + i], tail[i]) << 2228 + i;
    const std::uint8_t dpi[6][5] = {{1, 9, 0, 0, 0}, {1, 9, 4, 0, 1}, {1, 9, 9, 0, 2},
                                    {1, 0, 9, 0, 3}, {1, 0, 0, 9, 4}, {1, 0, 9, 9, 5}};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(b[2238 + 5 * i + j], dpi[i][j]) << i << "/" << j;
    const std::uint8_t pointer[] = {10, 0, 0, 0, 0, 0x26, 0x02, 0, 0, 3, 0, 0, 0, 0};  // 2268..2281
    for (std::size_t i = 0; i < std::size(pointer); ++i) EXPECT_EQ(b[2268 + i], pointer[i]) << 2268 + i;
    EXPECT_EQ(p.ProfileName(), u"Default1");
    EXPECT_TRUE(HasValidChecksum(p));
    // ASSERT stops at the first stray byte instead of reporting up to a thousand of them.
    for (std::size_t i = 42; i < 1084; ++i) ASSERT_EQ(b[i], 0) << i;

    struct Slot {
        std::uint8_t category, nameIndex, key;
    };
    const Slot slots[13] = {{0, 13, 0x87}, {0, 14, 0x88}, {0, 15, 0x89}, {8, 32, 0}, {8, 31, 0},
                            {5, 63, 0x83}, {5, 62, 0x7F}, {5, 64, 0x81}, {6, 47, 0x73}, {8, 4, 0},
                            {0, 20, 0x8A}, {0, 21, 0x8B}, {8, 30, 0}};
    for (int j = 0; j < 13; ++j) {
        // Slot 12, for example, starts at 1084 + 1056 = 2140. The first 37 bytes of a slot are
        // empty and the other 51 hold a function record, laid out as in HoldTheDocumentedBytes
        // below.
        const std::uint8_t* s = b.data() + 1084 + 88 * j;
        for (int i = 0; i < 37; ++i) ASSERT_EQ(s[i], 0) << j;
        EXPECT_EQ(s[37], slots[j].category) << j;
        EXPECT_EQ(s[38], slots[j].nameIndex) << j;
        EXPECT_EQ(s[39], slots[j].key) << j;
        // In a profile the record's fourth byte carries the slot number; in the templates it is
        // zero.
        EXPECT_EQ(s[40], j);
        EXPECT_EQ(s[41], 0);
        // Check byte of the event count before it: count xor 0x5A, so an empty record is not
        // simply zeros.
        EXPECT_EQ(s[42], 0x5A);
        for (int i = 43; i < 88; ++i) ASSERT_EQ(s[i], 0) << j << "/" << i;
    }
}

TEST(FactoryProfile, ProfilesDifferOnlyInNameDigitAndColour) {
    const std::uint8_t colours[5][3] = {{9, 9, 0}, {0, 9, 0}, {0, 9, 9}, {9, 0, 9}, {9, 0, 0}};
    const DeviceProfile first = FactoryProfile(0);
    std::set<std::uint16_t> sums;
    for (int k = 0; k < 5; ++k) {
        const DeviceProfile p = FactoryProfile(k);
        EXPECT_EQ(p.ProfileName(), u"Default" + std::u16string(1, char16_t(u'1' + k)));
        EXPECT_EQ(0, std::memcmp(p.ProfileColor, colours[k], 3));
        DeviceProfile q = p;
        // The three fields that may differ are overwritten from profile 0, so the comparison of
        // the whole record catches a difference anywhere else. Byte 14 is the low half of the
        // eighth UTF-16 character, just after "Default".
        q.Name[14] = first.Name[14];
        std::memcpy(q.ProfileColor, first.ProfileColor, 3);
        q.Checksum = first.Checksum;
        EXPECT_EQ(0, std::memcmp(&q, &first, kDeviceProfileSize)) << k;
        sums.insert(p.Checksum);
    }
    // Digit and colour must not cancel out in the sum. Over a common base they add 18, 10, 20, 21
    // and 13 for profiles 0 to 4, so the checksums stay distinct.
    EXPECT_EQ(sums.size(), 5u);
}

// Index -1 resets the whole table, while 5, one past the last profile, changes nothing.
TEST(ResetProfiles, SelectsOneAllOrNone) {
    struct Case {
        int index;
        std::set<int> reset;
    };
    const Case cases[] = {{2, {2}}, {-1, {0, 1, 2, 3, 4}}, {5, {}}, {0, {0}}, {4, {4}}};
    for (const Case& c : cases) {
        ProfileTable t;
        // The filler differs from factory data, so a profile that matches FactoryProfile(k)
        // afterwards must have been reset.
        for (auto& p : t.Profiles) std::memset(&p, 0xAB, sizeof p);
        ResetProfiles(t, c.index);
        EXPECT_FALSE(t.ProfilesBusy);
        for (int k = 0; k < 5; ++k) {
            const DeviceProfile f = FactoryProfile(k);
            const bool isFactory = std::memcmp(&t.Profiles[k], &f, sizeof f) == 0;
            EXPECT_EQ(isFactory, c.reset.count(k) == 1) << "index " << c.index << " profile " << k;
        }
    }
}

// The scope puts back the earlier flag value instead of clearing it. Otherwise the return from
// ResetProfiles would mark the table idle while the outer scopes still hold it.
TEST(ProfileTable, BusyScopeRestoresWhatItFound) {
    ProfileTable t;
    {
        ProfilesBusyScope outer(t);
        EXPECT_TRUE(t.ProfilesBusy);
        {
            ProfilesBusyScope inner(t);
            ResetProfiles(t, 1);  // nests a third time
            EXPECT_TRUE(t.ProfilesBusy);
        }
        EXPECT_TRUE(t.ProfilesBusy);
    }
    EXPECT_FALSE(t.ProfilesBusy);
    // Profiles lie in the array without padding, one record size of 2284 bytes apart.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&t.Profiles[3]) -
                  reinterpret_cast<const std::uint8_t*>(&t.Profiles[0]),
              3 * 2284);
}

// The screen values are v * 255 / 9 rounded to nearest: 2 gives 56.67 and so 57. Input above 9 is
// held at 255.
TEST(ColourScale, ConvertsBothWays) {
    const std::uint8_t shown[10] = {0, 28, 57, 85, 113, 142, 170, 198, 227, 255};
    for (std::uint8_t v = 0; v < 10; ++v) EXPECT_EQ(ComponentToScreen(v), shown[v]);
    EXPECT_EQ(ComponentToScreen(200), 255);
    // The way back rounds down and is no exact inverse: 1 is shown as 28, but 28 * 9 / 255 is 0.99
    // and returns 0.
    const std::pair<std::uint8_t, std::uint8_t> back[] = {{28, 0}, {85, 3}, {198, 6}, {255, 9}, {0, 0}};
    for (auto [c, v] : back) EXPECT_EQ(ScreenToComponent(c), v) << int(c);
}

TEST(FunctionTemplates, AreWellFormed) {
    std::set<std::string_view> names;
    for (const FunctionTemplate& t : FunctionTemplates) {
        EXPECT_TRUE(names.insert(t.menuItem).second) << t.menuItem;
        EXPECT_FALSE(t.englishName.empty());
        // A record carries a name index and no text, so the index must lead back to the template's
        // own name.
        EXPECT_EQ(EnglishFunctionName(t.function.NameIndex), t.englishName) << t.menuItem;
    }
    EXPECT_EQ(FindFunctionTemplate("Editor"), nullptr);
}

// Every record byte for byte, in the menu's order: these bytes go to the mouse as they stand.
TEST(FunctionTemplates, HoldTheDocumentedBytes) {
    constexpr std::uint8_t kCtrl = 0x7F, kAlt = 0x83, kWin = 0x85, kMouseLeft = 0x87, kSpace = 0x39, kF4 = 0x48;
    // Letters: A = 0x01 .. Z = 0x1A.
    constexpr auto L = [](char c) { return static_cast<std::uint8_t>(c - 'A' + 1); };
    struct Row {
        std::string_view item;
        std::uint8_t caption, category, nameIndex, key;
        // Bit i is set when event i is a press and clear when it is a release. The double click's
        // 0x05 reads down, up, down, up; in Max, 0x13 presses events 0, 1 and 4, so Alt+Space is
        // finished before X is typed.
        std::uint64_t pressMask;
        std::vector<std::uint8_t> events;
    };
    const auto chord = [](std::string_view item, std::uint8_t caption, std::uint8_t category, std::uint8_t modifier,
                          std::uint8_t key) {
        // Mask 0x03 makes the first two events presses; the releases follow in reverse, so the
        // modifier is held until the key is up.
        return Row{item, caption, category, caption, 0, 0x03, {modifier, key, key, modifier}};
    };
    const auto key = [](std::string_view item, std::uint8_t caption, std::uint8_t category, std::uint8_t code) {
        return Row{item, caption, category, caption, code, 0, {}};
    };
    const Row rows[] = {
        {"MacroManagement", 54, 7, 7, 0, 0, {}},
        key("MouseBtnLeft", 13, 0, 0x87),
        key("MouseBtnRight", 14, 0, 0x88),
        key("MouseBtnMid", 15, 0, 0x89),
        key("MouseBtn5F", 21, 0, 0x8B),
        key("MouseBtn4B", 20, 0, 0x8A),
        {"MouseBtnLDBClick", 16, 0, 16, 0, 0x05, {kMouseLeft, kMouseLeft, kMouseLeft, kMouseLeft}},
        {"HotKey", 19, 2, 19, 0, 0, {}},
        chord("Copy", 36, 5, kCtrl, L('C')),
        chord("Cut", 37, 5, kCtrl, L('X')),
        chord("New", 38, 5, kCtrl, L('N')),
        chord("Open", 39, 5, kCtrl, L('O')),
        chord("Paste", 40, 5, kCtrl, L('V')),
        chord("Print", 41, 5, kCtrl, L('P')),
        chord("Repeat", 42, 5, kCtrl, L('Y')),
        chord("Save", 43, 5, kCtrl, L('S')),
        chord("SelectAll", 44, 5, kCtrl, L('A')),
        chord("Cancel", 45, 5, kCtrl, L('Z')),
        key("KeyCtrl", 62, 5, 0x7F),
        key("KeyAlt", 63, 5, 0x83),
        key("KeyShift", 64, 5, 0x81),
        key("WindowGUI", 57, 5, 0x85),
        key("MediaCenter", 22, 4, 0x7C),
        key("PreviousTrack", 23, 4, 0x7A),
        key("NextTrack", 24, 4, 0x7B),
        key("PlayPause", 25, 4, 0x78),
        key("Stop", 26, 4, 0x79),
        key("Mute", 27, 4, 0x75),
        key("VolInc", 28, 4, 0x77),
        key("VolDec", 29, 4, 0x76),
        key("MyComputer", 46, 6, 0x7D),
        key("WindowMail", 58, 6, 0x74),
        key("ACHome", 47, 6, 0x73),
        key("WindowWebSearch", 59, 6, 0x71),
        chord("CloseWindow", 48, 6, kAlt, kF4),
        chord("Search", 49, 6, kCtrl, L('F')),
        {"Max", 50, 6, 50, 0, 0x13, {kAlt, kSpace, kSpace, kAlt, L('X'), L('X')}},
        {"Min", 51, 6, 51, 0, 0x13, {kAlt, kSpace, kSpace, kAlt, L('N'), L('N')}},
        chord("WindowFiles", 60, 6, kAlt, L('F')),
        chord("Desktop", 52, 6, kWin, L('D')),
        chord("Execute", 53, 6, kWin, L('R')),
        key("DpiCycle", 30, 8, 0),
        key("DpiInc", 31, 8, 0),
        key("DpiDec", 32, 8, 0),
        key("FireKey", 4, 8, 0),
        {"KeyDisable", 56, 8, 56, 0, 0x00, {0}},
    };
    // Must be fatal: the loop indexes both lists with n and would run past the end of a shorter
    // table.
    ASSERT_EQ(std::size(rows), FunctionTemplates.size());
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        const Row& r = rows[n];
        const FunctionTemplate& t = FunctionTemplates[n];
        SCOPED_TRACE(r.item);
        EXPECT_EQ(t.menuItem, r.item);
        EXPECT_EQ(FindFunctionTemplate(r.item), &t);
        EXPECT_EQ(t.caption, r.caption);
        // Starts as zeros, which is what byte 3 and the unused event places must hold.
        std::array<std::uint8_t, 51> expected{};
        expected[0] = r.category;
        expected[1] = r.nameIndex;
        expected[2] = r.key;
        expected[4] = static_cast<std::uint8_t>(r.events.size());
        // Four events give 0x5E, and KeyDisable with its single zero event gives 0x5B.
        expected[5] = static_cast<std::uint8_t>(r.events.size() ^ 0x5A);
        // Low byte first; five bytes give 40 bits, one for each of the 40 event places from byte
        // 11 to the end.
        for (int i = 0; i < 5; ++i) expected[6 + i] = static_cast<std::uint8_t>(r.pressMask >> (8 * i));
        std::copy(r.events.begin(), r.events.end(), expected.begin() + 11);
        std::array<std::uint8_t, 51> actual{};
        std::memcpy(actual.data(), &t.function, actual.size());
        EXPECT_EQ(actual, expected);
    }
}

}  // namespace
}  // namespace talvaron
