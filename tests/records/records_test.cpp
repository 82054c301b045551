/*
 * Pins the byte layout of the profile records and the limits of their accessors. Values are set
 * through the typed fields and read back as raw bytes, so a moved or resized field fails here.
 */
#include "records/records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace talvaron {
namespace {

TEST(ProfileRecord, FieldsAreLittleEndianAtTheirOffsets) {
    DeviceProfile p{};
    p.PointerSpeed = 0x01020304;
    p.DoubleClickTime = -2;
    p.WheelScrollLines = 0x7F000010;
    p.Checksum = 0xBEEF;
    // A view of p, not a copy: the event written further down is expected to show through b.
    auto b = BytesOf(p);
    EXPECT_EQ(b[2268], 0x04);
    EXPECT_EQ(b[2271], 0x01);
    // -2 is FE FF FF FF in little-endian two's complement, starting at an odd offset.
    EXPECT_EQ(b[2273], 0xFE);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(b[2273 + i], 0xFF) << i;
    EXPECT_EQ(b[2277], 0x10);
    EXPECT_EQ(b[2280], 0x7F);
    EXPECT_EQ(b[2282], 0xEF);
    EXPECT_EQ(b[2283], 0xBE);
    EXPECT_EQ(p.DoubleClickTime.Get(), -2);

    p.Buttons[12].Function.Events[39] = 0x55;
    // 1084 + 1056 + 87 = 2227, the last byte of slot 12, which ends at 2228.
    EXPECT_EQ(b[1084 + 88 * 12 + 37 + 11 + 39], 0x55);
    EXPECT_EQ(1084 + 88 * 12 + 88, 2228);
}

TEST(ProfileRecord, TextFieldsStopAtZeroAndAreBounded) {
    DeviceProfile p{};
    p.SetProfileName(u"A profile name that is much longer than twenty units");
    // Twenty units fill bytes 0 to 39, so the terminator is at 40 and 41.
    EXPECT_EQ(p.ProfileName(), u"A profile name that ");
    EXPECT_EQ(p.Name[40], 0);
    EXPECT_EQ(p.Name[41], 0);
    // A hand-made record without any terminating unit still reads only its 20 units.
    std::memset(p.Name, 'x', sizeof p.Name);
    EXPECT_EQ(p.ProfileName().size(), kProfileNameUnits);

    ButtonSlot s{};
    s.SetMacroName(u"sixteen chars!!!");
    // Here 15 units are kept, with the terminator at bytes 30 and 31.
    EXPECT_EQ(s.MacroName(), u"sixteen chars!!");
    EXPECT_EQ(s.Name[30], 0);
    EXPECT_EQ(s.Name[31], 0);
}

TEST(ProfileRecord, EventCountAboveFortyIsReadAsForty) {
    ButtonFunction f{};
    const std::uint8_t stored[] = {0, 1, 39, 40, 41, 200, 255};
    const std::size_t used[] = {0, 1, 39, 40, 40, 40, 40};
    for (std::size_t i = 0; i < std::size(stored); ++i) {
        f.EventCount = stored[i];
        EXPECT_EQ(f.Count(), used[i]) << int(stored[i]);
    }
    EXPECT_FALSE(f.IsPress(40));
    f.SetPress(40, true);  // ignored: past the mask
    f.SetPress(39, true);
    // Event 39 is bit 7 of byte 4 (39 = 4 * 8 + 7).
    EXPECT_EQ(f.PressMask[4], 0x80);
    EXPECT_TRUE(f.IsPress(39));
}

}  // namespace
}  // namespace talvaron
