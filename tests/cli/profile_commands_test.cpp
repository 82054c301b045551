/*
 * Drives the profile subcommands new, check and show through Cli on files in a temporary folder.
 * Expected files come from FactoryProfile and ImageOf, so new is compared byte for byte, and check
 * gets images damaged in one known way each. For show, a factory profile is edited field by field,
 * given a fresh checksum and written, and the whole text dump is compared. Unreadable paths and
 * wrong arguments end with kExitUsage, while readable but invalid files end with kExitInvalid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "cli/cli_run.h"
#include "device/device_profile.h"
#include "device/profile_image.h"
#include "device/function_templates.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace talvaron::cli {
namespace {

using test::ImageOf;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Without --index the command writes profile 0. Each turn writes to the same path, so new must
// also replace a file that already exists.
TEST(ProfileNewCommand, WritesTheFactoryProfile) {
    TempDir dir;
    const std::string file = PathToUtf8(dir / "p.pro");
    struct Case {
        Args extra;
        int index;
    };
    const Case cases[] = {{{}, 0}, {{"--index", "3"}, 3}, {{"--index", "4"}, 4}};
    for (const Case& c : cases) {
        // The options go between the subcommand and the file, which stays the last argument.
        Args args = {"profile", "new"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back(file);
        const CliRun r = Cli(args);
        EXPECT_EQ(r.code, kExitOk) << r.err;
        EXPECT_EQ(ReadBytes(dir / "p.pro"), ImageOf(FactoryProfile(c.index))) << c.index;
    }
}

TEST(ProfileNewCommand, UsageErrorsAndUnwritablePaths) {
    TempDir dir;
    const std::string file = PathToUtf8(dir / "p.pro");
    // Indices run from 0 to 4, so 5 and -1 are refused. In the fourth entry the path stands where
    // the index value belongs, leaving no file argument. The last entry names a folder that does
    // not exist, and new does not create it.
    const Args bad[] = {
        {"profile", "new"},
        {"profile", "new", "--index", "5", file},
        {"profile", "new", "--index", "-1", file},
        {"profile", "new", "--index", file},
        {"profile", "new", file, "extra"},
        {"profile", "new", PathToUtf8(dir / "no" / "such" / "folder.pro")},
    };
    for (const Args& a : bad) {
        const CliRun r = Cli(a);
        EXPECT_EQ(r.code, kExitUsage) << a.back();
        // Each failure must be reported in exactly one line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Several of the refused commands named this path, and none may have written to it.
    EXPECT_FALSE(std::filesystem::exists(dir / "p.pro"));
}

TEST(ProfileCheckCommand, SaysWhyAFileIsInvalid) {
    TempDir dir;
    auto good = ImageOf(FactoryProfile(0));
    auto bad = good;
    bad[0] ^= 1;  // "D" becomes "E": the sum grows by one
    // One extra byte makes 2285, which must be reported as a wrong size and not as a bad checksum.
    auto longer = good;
    longer.push_back(0);
    WriteBytes(dir / "good.pro", good);
    WriteBytes(dir / "bad.pro", bad);
    WriteBytes(dir / "long.pro", longer);
    WriteBytes(dir / "empty.pro", {});
    char expectedSums[64];
    // The expected text is built from the factory checksum, so it follows that profile's contents.
    // Only the computed sum moves up by one; the stored one is unchanged.
    std::snprintf(expectedSums, sizeof expectedSums, "stored 0x%04X, computed 0x%04X", FactoryProfile(0).Checksum.Get(),
                  FactoryProfile(0).Checksum.Get() + 1);
    struct Case {
        const char* file;
        int code;
        std::string out;
    };
    const Case cases[] = {
        {"good.pro", kExitOk, "valid\n"},
        {"bad.pro", kExitInvalid, std::string("invalid: bad checksum: ") + expectedSums + "\n"},
        {"long.pro", kExitInvalid, "invalid: wrong size: 2285 bytes, expected 2284\n"},
        {"empty.pro", kExitInvalid, "invalid: wrong size: 0 bytes, expected 2284\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = Cli({"profile", "check", PathToUtf8(dir / c.file)});
        EXPECT_EQ(r.code, c.code) << c.file;
        EXPECT_EQ(r.out, c.out) << c.file;
    }
    const CliRun missing = Cli({"profile", "check", PathToUtf8(dir / "missing.pro")});
    EXPECT_EQ(missing.code, kExitUsage);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
    EXPECT_EQ(Cli({"profile", "check", PathToUtf8(dir.path())}).code, kExitUsage);  // a folder
    EXPECT_EQ(Cli({"profile", "check"}).code, kExitUsage);
}

TEST(ProfileShowCommand, DumpsEveryField) {
    TempDir dir;
    DeviceProfile p = FactoryProfile(1);
    p.ReportRate = kRate1000;
    // Levels are counted from 0 in the record and from 1 in the dump, so 4 appears as level 5, and
    // DpiLevels[2] below as level 3.
    p.DpiLevel = 4;
    p.DpiLevels[2].Enabled = 0;
    p.LightMode = 0;
    p.EnhancePointerPrecision = 1;
    p.ScrollOnePage = 1;
    p.DoubleClickTime = 700;
    p.Buttons[3].Function = FindFunctionTemplate("Copy")->function;
    ButtonSlot& combo = p.Buttons[4];
    // Clearing the slot first removes what the factory profile had put there, since only some of
    // its fields are set afterwards.
    combo = {};
    combo.Function = FindFunctionTemplate("HotKey")->function;
    combo.SetModifier(0, true);
    combo.SetModifier(1, true);
    // The keys go down as Ctrl, Shift, A and come up in reverse. With two modifiers on, the key to
    // be named is event 2, so the button reads "Ctrl+Shift+A".
    const std::uint8_t events[] = {0x7F, 0x81, 0x01, 0x01, 0x81, 0x7F};
    for (std::uint8_t i = 0; i < 6; ++i) {
        combo.Function.Events[i] = events[i];
        // Events 0 to 2 are presses and 3 to 5 are releases.
        combo.Function.SetPress(i, i < 3);
    }
    combo.Function.EventCount = 6;
    p.Buttons[5] = {};
    p.Buttons[5].Function = FindFunctionTemplate("MacroManagement")->function;
    p.Buttons[5].SetMacroName(u"Ступенька");
    // No function has the name index 250, so the dump must print the number in place of a name.
    p.Buttons[6].Function.NameIndex = 250;
    p.Buttons[6].Function.EventCount = 200;  // hand-made: read as 40
    // This has to follow the last edit; with a stale checksum show would refuse the file.
    StoreProfileChecksum(p);
    WriteBytes(dir / "p.pro", ImageOf(p));

    const CliRun r = Cli({"profile", "show", PathToUtf8(dir / "p.pro")});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const char* expected =
        "Name: Default2\n"
        "Report rate: 1000 Hz\n"
        "Active DPI level: 5\n"
        "DPI level 1: enabled, 800 DPI, colour 9,0,0 (#FF0000)\n"
        "DPI level 2: enabled, 1200 DPI, colour 9,4,0 (#FF7100)\n"
        "DPI level 3: disabled, 1600 DPI, colour 9,9,0 (#FFFF00)\n"
        "DPI level 4: enabled, 2400 DPI, colour 0,9,0 (#00FF00)\n"
        "DPI level 5: enabled, 3200 DPI, colour 0,0,9 (#0000FF)\n"
        "DPI level 6: enabled, 4800 DPI, colour 0,9,9 (#00FFFF)\n"
        "Light mode: steady\n"
        "Brightness: 2\n"
        "Breathing speed: 2\n"
        "Profile colour: 0,9,0 (#00FF00)\n"
        "Pointer speed: 10\n"
        "Enhance pointer precision: on\n"
        "Double-click time: 700 ms\n"
        "Wheel scroll lines: 3\n"
        "Scroll one page: on\n"
        "Btn1: Click\n"
        "Btn2: Right Click\n"
        "Btn3: Middle Button\n"
        "Btn4: Copy\n"
        "Btn5: Ctrl+Shift+A\n"
        "Btn6: Ступенька\n"
        "Btn7: (unknown function 250)\n"
        "Btn8: SHIFT\n"
        "Btn9: HOME\n"
        "Btn10: Fire Key\n"
        "Btn11: Backward\n"
        "Btn12: Forward\n"
        "Btn13: DPI cycle\n";
    EXPECT_EQ(r.out, expected);

    auto bytes = ImageOf(p);
    // Flipping this bit moves the byte sum by 64 while the stored checksum stays, so show must
    // print no fields at all.
    bytes[10] ^= 0x40;
    WriteBytes(dir / "bad.pro", bytes);
    const CliRun bad = Cli({"profile", "show", PathToUtf8(dir / "bad.pro")});
    EXPECT_EQ(bad.code, kExitInvalid);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("bad checksum"), std::string::npos);
    EXPECT_EQ(Cli({"profile", "show", PathToUtf8(dir / "none.pro")}).code, kExitUsage);
}

}  // namespace
}  // namespace talvaron::cli
