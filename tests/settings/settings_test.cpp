/*
 * Runs the settings code against real files in a temporary folder and compares both the values it
 * loads and the text it leaves on disk. The fixture's Load passes that folder through
 * LoadAppSettings into shared settings, profiles and error, so a second Load in one test meets the
 * files and values left by the first. Reading also writes: a missing key with a non-empty default
 * is added to the file, so the order of reading shows there. Other tests call the saves, the
 * currentDpi.ini functions, the threshold arithmetic and the number parser directly, and the last
 * goes through LoadProfiles.
 */
#include <gtest/gtest.h>

#include "platform/text.h"
#include "device/device_profile.h"
#include "settings/settings.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempDir;
using test::WriteText;

// The keys stand in the order the loader reads them, which the write-back cases further down also
// rely on. WWW and Help are absent because their defaults are empty, and an empty default is not
// written.
const char kFreshConfig[] =
    "[Setting]\r\nVID=25A7\r\nPID=FA61\r\nCurrentProfile=0\r\nLanguage=-1\r\nDPI Indicator=0\r\n"
    "BatteryMaxVol=420\r\nBatteryMinVol=300\r\nBatteryDetectPercent=50\r\nBatteryValidMin=0\r\n"
    "BatteryValidMax=249\r\nLowBatteryPercent=15\r\n";

class Settings : public ::testing::Test {
protected:
    Settings() { settings.ProgramFolder = dir.path(); }
    // Clears the last message so that an old error cannot pass for a new one. Settings and
    // profiles are deliberately left as they are, which lets a test see whether a load replaces
    // stale values.
    bool Load() {
        error.clear();
        return LoadAppSettings(settings, profiles, error);
    }
    TempDir dir;
    AppSettings settings;
    ProfileTable profiles;
    std::string error;
};

TEST_F(Settings, FreshStartWritesEveryDefaultInOrder) {
    ASSERT_TRUE(Load()) << error;
    EXPECT_EQ(ReadText(dir / "config.ini"), kFreshConfig);
    EXPECT_EQ(settings.VendorId, 0x25A7);
    EXPECT_EQ(settings.ProductId, 0xFA61);
    EXPECT_EQ(settings.Language, -1);
    EXPECT_EQ(settings.BatteryValidMax, 249);
    EXPECT_EQ(settings.Thresholds.Empty, 212);
    EXPECT_EQ(settings.Thresholds.Full, 255);
    EXPECT_TRUE(settings.Www.empty());
}

TEST_F(Settings, FactoryCopyIsTakenOnlyWhenConfigIsMissing) {
    const std::string factory = std::string(kFreshConfig) + "WWW=https://example.org/\r\nHelp=help\\index.html\r\n";
    WriteText(dir / "config-set.ini", factory);
    ASSERT_TRUE(Load()) << error;
    EXPECT_EQ(ReadText(dir / "config.ini"), factory);  // a byte copy, nothing appended
    EXPECT_EQ(settings.Www, u"https://example.org/");
    EXPECT_EQ(settings.Help, u"help\\index.html");

    // config-set.ini is still in the folder, so these values also show that an existing config.ini
    // wins over it. An empty PID counts as missing and takes the built-in id.
    const std::string own = "[Setting]\r\nVID=12ab\r\nPID=\r\nCurrentProfile=2\r\nLanguage=3\r\n";
    WriteText(dir / "config.ini", own);
    ASSERT_TRUE(Load()) << error;
    EXPECT_EQ(settings.VendorId, 0x12AB);
    EXPECT_EQ(settings.ProductId, kBuiltInProductId);
    EXPECT_EQ(settings.Language, 3);
    EXPECT_EQ(profiles.CurrentProfile, 2);
    EXPECT_EQ(profiles.DisplayedProfile, 2);
    // The first load had set this address. A key missing from the new file must empty it, not
    // leave the old value.
    EXPECT_TRUE(settings.Www.empty());
    const std::string after = ReadText(dir / "config.ini");
    // The empty PID is filled in on its own line, while VID keeps its lower-case digits: a value
    // that was read is not rewritten.
    const std::string head = "[Setting]\r\nVID=12ab\r\nPID=FA61\r\nCurrentProfile=2\r\n";
    EXPECT_EQ(after.substr(0, head.size()), head);
    EXPECT_NE(after.find("Language=3\r\n"), std::string::npos);  // kept until the user picks one
}

TEST_F(Settings, CurrentProfileOutsideTheTableIsTakenAsZero) {
    for (const char* value : {"7", "-1", "5", "4", "0"}) {
        WriteText(dir / "config.ini", std::string("[Setting]\r\nCurrentProfile=") + value + "\r\n");
        // A value different from each expected result, so the check below fails if the load leaves
        // the displayed profile alone.
        profiles.DisplayedProfile = 3;
        ASSERT_TRUE(Load()) << error;
        const int v = std::stoi(value);
        const int want = v >= 0 && v <= 4 ? v : 0;
        EXPECT_EQ(profiles.CurrentProfile, want) << value;
        EXPECT_EQ(profiles.DisplayedProfile, want) << value;
    }
}

TEST_F(Settings, BatteryThresholds) {
    struct Case {
        int minVol, maxVol, percent, empty, full;
    };
    // Results stay within 0..255, and Full is never below Empty: 360 and 300 at 50 percent give
    // 254 for both. 360 at 50 percent and 180 at 100 percent both come to 254, since the
    // percentage scales the value. The row of largest integers must reach 255 without wrapping
    // round.
    const Case cases[] = {
        {300, 420, 50, 212, 255}, {360, 420, 50, 254, 255}, {360, 300, 50, 254, 254},  // full < empty
        {0, 0, 50, 0, 0},         {-300, 420, 50, 0, 255},  {300, 420, -50, 0, 0},
        {2147483647, 2147483647, 2147483647, 255, 255},     {72, 180, 100, 101, 254},
    };
    for (const Case& c : cases) {
        const BatteryThresholds t = ComputeBatteryThresholds(c.minVol, c.maxVol, c.percent);
        EXPECT_EQ(t.Empty, c.empty) << c.minVol << " " << c.maxVol << " " << c.percent;
        EXPECT_EQ(t.Full, c.full) << c.minVol << " " << c.maxVol << " " << c.percent;
    }
    // The percentage is missing here and takes its default of 50. 360 then gives 254, and the
    // lower maximum of 200 is raised to the same 254.
    WriteText(dir / "config.ini", "[Setting]\r\nBatteryMinVol=360\r\nBatteryMaxVol=200\r\n");
    ASSERT_TRUE(Load()) << error;
    EXPECT_EQ(settings.Thresholds.Empty, 254);
    EXPECT_EQ(settings.Thresholds.Full, 254);
}

TEST_F(Settings, NumbersThatDoNotConvertAreReported) {
    // The defaults of the keys read before the bad one are written back all the same, after the
    // line, and nothing after it.
    struct Case {
        const char* line;
        const char* message;
        const char* writtenBack;
    };
    // Reading stops at the bad key, so its place in the reading order decides what is written
    // back. VID is read first and leaves nothing; Language is read fourth, after three defaults.
    // The oversized CurrentProfile is an error, unlike a 7, which converts and is then taken as
    // zero. The last value ends in the letter O, not a zero.
    const Case cases[] = {
        {"Language=12a", "'12a' is not a valid integer value", "VID=25A7\r\nPID=FA61\r\nCurrentProfile=0\r\n"},
        {"VID=0x12AB", "'0x12AB' is not a valid integer value", ""},
        {"PID=12G4", "'12G4' is not a valid integer value", "VID=25A7\r\n"},
        {"BatteryMaxVol=4.2", "'4.2' is not a valid integer value",
         "VID=25A7\r\nPID=FA61\r\nCurrentProfile=0\r\nLanguage=-1\r\nDPI Indicator=0\r\n"},
        {"CurrentProfile=99999999999", "'99999999999' is not a valid integer value", "VID=25A7\r\nPID=FA61\r\n"},
        {"LowBatteryPercent=1O", "'1O' is not a valid integer value",
         "VID=25A7\r\nPID=FA61\r\nCurrentProfile=0\r\nLanguage=-1\r\nDPI Indicator=0\r\nBatteryMaxVol=420\r\n"
         "BatteryMinVol=300\r\nBatteryDetectPercent=50\r\nBatteryValidMin=0\r\nBatteryValidMax=249\r\n"},
    };
    for (const Case& c : cases) {
        WriteText(dir / "config.ini", std::string("[Setting]\r\n") + c.line + "\r\n");
        EXPECT_FALSE(Load()) << c.line;
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(ReadText(dir / "config.ini"), std::string("[Setting]\r\n") + c.line + "\r\n" + c.writtenBack);
    }
}

// A config.ini that cannot be replaced (a folder in its place stands in for a file the program
// may not write) fails the start with the file's name.
TEST_F(Settings, AnUnwritableConfigIsReported) {
    fs::create_directory(dir / "config.ini");
    EXPECT_FALSE(Load());
    EXPECT_EQ(error, "Unable to write to " + PathToUtf8(dir / "config.ini"));
}

TEST(ParseIniInt, DecimalAndHexadecimal) {
    struct Case {
        const char* text;
        bool hex, ok;
        std::int32_t value;
    };
    // Hexadecimal takes up to 32 bits as a bit pattern, so FFFFFFFF is -1 and 100000000 is
    // refused; signs and prefixes are refused too. The lowest decimal value is spelt as a
    // subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"0", false, true, 0},           {"-12", false, true, -12},          {"+7", false, true, 7},
        {"2147483647", false, true, 2147483647}, {"-2147483648", false, true, -2147483647 - 1},
        {"2147483648", false, false, 0}, {"", false, false, 0},              {"-", false, false, 0},
        {"1 2", false, false, 0},        {"ab", false, false, 0},            {"12ab", true, true, 0x12AB},
        {"FFFFFFFF", true, true, -1},    {"100000000", true, false, 0},      {"-1", true, false, 0},
        {"0x10", true, false, 0},        {"$10", true, false, 0},            {"0010", true, true, 16},
    };
    for (const Case& c : cases) {
        std::int32_t v = 0;
        EXPECT_EQ(ParseIniInt(c.text, c.hex, v), c.ok) << c.text;
        // On failure only the return value is checked, so the zeros in the failing rows promise
        // nothing about the output.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(Settings, UnwritableFolderIsReported) {
    WriteText(dir / "file", "x");
    settings.ProgramFolder = dir / "file";  // a file where the folder should be
    EXPECT_FALSE(Load());
    EXPECT_EQ(error, "Unable to write to " + (dir / "file" / "config.ini").string());
    // SaveDeviceDpi is called without the fixture's Load, so the earlier message has to be cleared
    // by hand.
    error.clear();
    EXPECT_FALSE(SaveDeviceDpi(settings, 2, error));
    EXPECT_EQ(error, "Unable to write to " + (dir / "file" / "currentDpi.ini").string());
}

// Nothing is loaded first, so settings.Www is empty while the file holds x; a save that wrote
// every setting would lose it. CurrentProfile is replaced where it stands, and the two keys the
// file lacks are added at the end.
TEST_F(Settings, SavesWriteTheirKeysOnly) {
    WriteText(dir / "config.ini", "[Setting]\r\nWWW=x\r\nCurrentProfile=0\r\n");
    settings.DpiIndicator = 1;
    settings.Language = 5;
    profiles.CurrentProfile = 3;
    ASSERT_TRUE(SaveProfileChoice(settings, profiles, error)) << error;
    ASSERT_TRUE(SaveLanguage(settings, error)) << error;
    EXPECT_EQ(ReadText(dir / "config.ini"),
              "[Setting]\r\nWWW=x\r\nCurrentProfile=3\r\nDPI Indicator=1\r\nLanguage=5\r\n");
}

TEST_F(Settings, DeviceDpiFile) {
    ASSERT_TRUE(LoadDeviceDpi(settings, error)) << error;
    EXPECT_EQ(settings.LastDeviceDpi, -1);
    EXPECT_EQ(ReadText(dir / "currentDpi.ini"), "[Setting]\r\nDPI=-1\r\n");
    ASSERT_TRUE(SaveDeviceDpi(settings, 7, error));
    // Overwrites the level in memory so that the 7 below can only come from the file.
    settings.LastDeviceDpi = 0;
    ASSERT_TRUE(LoadDeviceDpi(settings, error));
    EXPECT_EQ(settings.LastDeviceDpi, 7);  // read as it stands; only 0..5 are taken over by a load
    WriteText(dir / "currentDpi.ini", "[Setting]\r\nDPI=four\r\n");
    EXPECT_FALSE(LoadDeviceDpi(settings, error));
    EXPECT_EQ(error, "'four' is not a valid integer value");
    // A failed read resets the level to -1 instead of keeping the earlier 7.
    EXPECT_EQ(settings.LastDeviceDpi, -1);
}

// A key read on its own: a missing one takes its default, written back (a number as hexadecimal
// digits where asked, a text only when the default is not empty); a present one is taken as it is.
TEST_F(Settings, KeysReadOnTheirOwnWriteTheirDefaultsBack) {
    const fs::path file = dir / "other.ini";
    std::int32_t id = 0;
    ASSERT_TRUE(ReadIniInt(IniIntKey{{file, "Setting", "VID"}, 0x25A7, true}, id, error)) << error;
    EXPECT_EQ(id, 0x25A7);
    std::u16string text;
    // For a text, false means that the default was used, not that the read failed; error stays
    // empty. ReadIniInt returns true even when it falls back to its default.
    EXPECT_FALSE(ReadIniText(IniTextKey{{file, "Setting", "WWW"}, u""}, text, error));
    EXPECT_TRUE(text.empty());
    EXPECT_FALSE(ReadIniText(IniTextKey{{file, "Setting", "Help"}, u"help\\index.html"}, text, error));
    EXPECT_EQ(text, u"help\\index.html");
    EXPECT_EQ(ReadText(file), "[Setting]\r\nVID=25A7\r\nHelp=help\\index.html\r\n");
    EXPECT_TRUE(error.empty()) << error;

    WriteText(file, "[Setting]\r\nVID=12ab\r\nHelp=manual.html\r\n");
    ASSERT_TRUE(ReadIniInt(IniIntKey{{file, "Setting", "VID"}, 0x25A7, true}, id, error)) << error;
    EXPECT_EQ(id, 0x12AB);
    EXPECT_TRUE(ReadIniText(IniTextKey{{file, "Setting", "Help"}, u"help\\index.html"}, text, error));
    EXPECT_EQ(text, u"manual.html");
    EXPECT_EQ(ReadText(file), "[Setting]\r\nVID=12ab\r\nHelp=manual.html\r\n");
}

TEST_F(Settings, ProfileLoadTakesOverTheReportedDpiLevel) {
    struct Case {
        const char* file;  // currentDpi.ini, nullptr for none
        bool ok;
        int level;  // profile 1's DpiLevel afterwards
    };
    const Case cases[] = {{"[Setting]\r\nDPI=4\r\n", true, 4},
                          {"[Setting]\r\nDPI=7\r\n", true, 1},
                          {nullptr, true, 1},
                          {"[Setting]\r\nDPI=4x\r\n", false, 1}};
    for (const Case& c : cases) {
        fs::remove(dir / "currentDpi.ini");
        if (c.file) WriteText(dir / "currentDpi.ini", c.file);
        // A fresh table puts DpiLevel back to its default of 1, so a 4 taken over in one case
        // cannot leak into the next.
        profiles = ProfileTable{};
        profiles.CurrentProfile = 1;
        error.clear();
        // The reader built here runs during the profile load, and its failure becomes the load's
        // result, with the message left in error. A level of 4 is taken over by the current
        // profile; 7 and the -1 of a missing file are out of range and leave 1.
        EXPECT_EQ(LoadProfiles(profiles, dir.path(), -1, DeviceDpiReaderFor(settings, error)), c.ok);
        EXPECT_EQ(profiles.Profiles[1].DpiLevel, c.level);
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
    // The last case's file is still there: a value that does not convert is reported but not
    // replaced by the default.
    EXPECT_EQ(ReadText(dir / "currentDpi.ini"), "[Setting]\r\nDPI=4x\r\n");
    fs::remove(dir / "currentDpi.ini");
    ASSERT_TRUE(LoadProfiles(profiles, dir.path(), -1, DeviceDpiReaderFor(settings, error)));
    EXPECT_EQ(ReadText(dir / "currentDpi.ini"), "[Setting]\r\nDPI=-1\r\n");  // created at the first load
}

}  // namespace
}  // namespace talvaron
