// The settings readers: config.ini, its factory copy and currentDpi.ini, each any bytes, read
// through the program's start-up code. A read that succeeds gives values in range and is stable
// (the defaults it wrote back read the same); saved choices read back as saved; every other key
// keeps its value. The one-key readers take the same values from the same file, and fail at the
// same key for the same reason, as start-up's reading of the whole section; a text key with a
// default writes it back. In a folder whose files cannot be written, the reads and the saves are
// refused with the reason.
//
// Input: config.ini, a NUL byte, currentDpi.ini, a NUL byte, config-set.ini. An empty config.ini
// part leaves the file out, so that the factory copy is taken.
#include "settings/settings.h"
#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/ini.h"

namespace fs = std::filesystem;
using talvaron::fuzz::WriteTextTo;

namespace {

talvaron::fuzz::Scratch scratch("settings_fuzz");

bool SameValues(const talvaron::AppSettings& a, const talvaron::AppSettings& b) {
    return a.VendorId == b.VendorId && a.ProductId == b.ProductId && a.Www == b.Www && a.Online == b.Online &&
           a.Help == b.Help && a.Language == b.Language && a.DpiIndicator == b.DpiIndicator &&
           a.BatteryMaxVol == b.BatteryMaxVol && a.BatteryMinVol == b.BatteryMinVol &&
           a.BatteryDetectPercent == b.BatteryDetectPercent && a.BatteryValidMin == b.BatteryValidMin &&
           a.BatteryValidMax == b.BatteryValidMax && a.Thresholds.Empty == b.Thresholds.Empty &&
           a.Thresholds.Full == b.Thresholds.Full;
}

bool Load(const fs::path& folder, talvaron::AppSettings& s, talvaron::ProfileTable& profiles, std::string& error) {
    s = talvaron::AppSettings{};
    s.ProgramFolder = folder;
    // The factory table is built once: building it took more time than the settings reads.
    static const talvaron::ProfileTable factory = [] {
        talvaron::ProfileTable t;
        talvaron::ResetProfiles(t, -1);
        return t;
    }();
    profiles = factory;
    return talvaron::LoadAppSettings(s, profiles, error);
}

// The keys start-up reads, each on its own with the one-key readers (both forms of each), in
// start-up's order; false with error set at the first that fails.
bool ReadEachKey(const fs::path& file, talvaron::AppSettings& s, std::int32_t& current, std::string& error) {
    using talvaron::ReadIniInt;
    const std::string_view section = talvaron::kSettingSection;
    if (!ReadIniInt(talvaron::IniIntKey{{file, section, "VID"}, talvaron::kBuiltInVendorId, true}, s.VendorId, error)) return false;
    if (!ReadIniInt(file, section, "PID", s.ProductId, talvaron::kBuiltInProductId, true, error)) return false;
    if (!ReadIniInt(talvaron::IniIntKey{{file, section, "CurrentProfile"}, 0, false}, current, error)) return false;
    std::string ignored;  // an empty default writes nothing back
    talvaron::ReadIniText(talvaron::IniTextKey{{file, section, "WWW"}, u""}, s.Www, ignored);
    talvaron::ReadIniText(file, section, "Online", s.Online, u"", ignored);
    talvaron::ReadIniText(file, section, "Help", s.Help, u"", ignored);
    const std::pair<std::string_view, std::int32_t*> ints[] = {
        {"Language", &s.Language}, {"DPI Indicator", &s.DpiIndicator}, {"BatteryMaxVol", &s.BatteryMaxVol},
        {"BatteryMinVol", &s.BatteryMinVol}, {"BatteryDetectPercent", &s.BatteryDetectPercent},
        {"BatteryValidMin", &s.BatteryValidMin}, {"BatteryValidMax", &s.BatteryValidMax},
        {"LowBatteryPercent", &s.LowBatteryPercent},
    };
    const std::int32_t defaults[] = {-1, 0, 420, 300, 50, 0, 249, 15};
    for (std::size_t i = 0; i < std::size(ints); ++i)
        if (!ReadIniInt(file, section, ints[i].first, *ints[i].second, defaults[i], false, error)) return false;
    return true;
}

bool UnableToWrite(const std::string& error) { return error.rfind("Unable to write to ", 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Files in a scratch folder: each save is still an atomic replace, without waiting for the disk.
    talvaron::SetFlushBeforeReplace(false);
    talvaron::fuzz::SeedMode([](const fs::path& folder) {
        const std::string factory =
            "[Setting]\r\nVID=25A7\r\nPID=FA61\r\nCurrentProfile=0\r\nWWW=http://www.example.com\r\nOnline=\r\n"
            "Help=help\\index.htm\r\nLanguage=-1\r\nDPI Indicator=0\r\nBatteryMaxVol=420\r\nBatteryMinVol=300\r\n"
            "BatteryDetectPercent=50\r\nBatteryValidMin=0\r\nBatteryValidMax=249\r\n";
        const std::string dpi = "[Setting]\r\nDPI=3\r\n";
        WriteTextTo(folder / "full", factory + '\0' + dpi + '\0' + factory);
        WriteTextTo(folder / "factory-only", std::string(1, '\0') + dpi + '\0' + factory);
        WriteTextTo(folder / "odd", "[setting]\nvid=0x1\ncurrentprofile=9\n[Setting]\nLanguage=\"5\"\n" + std::string(1, '\0') +
                                        "[Setting]\nDPI=-7\n");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\0');
    const std::size_t second = first == std::string::npos ? std::string::npos : input.find('\0', first + 1);
    const std::string config = input.substr(0, first);
    const std::string dpi = first == std::string::npos ? "" : input.substr(first + 1, second - first - 1);
    const std::string factory = second == std::string::npos ? "" : input.substr(second + 1);

    const fs::path& folder = scratch.Fresh();
    if (!config.empty()) WriteTextTo(folder / "config.ini", config);
    if (first != std::string::npos) WriteTextTo(folder / "currentDpi.ini", dpi);
    if (second != std::string::npos) WriteTextTo(folder / "config-set.ini", factory);

    // The one-key readers on a copy of the file start-up reads.
    const fs::path perKey = folder / "per-key.ini";
    if (!config.empty()) WriteTextTo(perKey, config);
    else if (second != std::string::npos) WriteTextTo(perKey, factory);
    talvaron::AppSettings each;
    std::int32_t eachCurrent = 0;
    std::string eachError;
    const bool eachRead = ReadEachKey(perKey, each, eachCurrent, eachError);

    talvaron::AppSettings s;
    talvaron::ProfileTable profiles;
    std::string error;
    const bool loaded = Load(folder, s, profiles, error);
    FUZZ_CHECK(eachRead == loaded);
    if (!loaded) FUZZ_CHECK(UnableToWrite(eachError) == UnableToWrite(error) && (UnableToWrite(error) || eachError == error));
    if (loaded) {
        each.Thresholds = s.Thresholds;
        FUZZ_CHECK(SameValues(each, s) && each.LowBatteryPercent == s.LowBatteryPercent);
        FUZZ_CHECK(talvaron::ProfileTable::ValidIndex(eachCurrent) == profiles.CurrentProfile);
        // Written back as start-up writes them: the copy now reads as config.ini does.
        talvaron::AppSettings again;
        FUZZ_CHECK(ReadEachKey(perKey, again, eachCurrent, eachError));
        again.Thresholds = s.Thresholds;
        FUZZ_CHECK(SameValues(again, s));
        // A text key with a default: taken and written back, then read as it was written.
        std::u16string text;
        eachError.clear();
        const bool present = talvaron::ReadIniText(perKey, "Skin", "Name", text, u"Plain", eachError);
        FUZZ_CHECK(eachError.empty() && (present || text == u"Plain"));
        const std::u16string first = text;
        FUZZ_CHECK(talvaron::ReadIniText(perKey, "Skin", "Name", text, u"Plain", eachError) && eachError.empty());
        FUZZ_CHECK(text == first);
    }
    if (loaded) {
        FUZZ_CHECK(error.empty());
        FUZZ_CHECK(profiles.CurrentProfile >= 0 && profiles.CurrentProfile <= 4);
        FUZZ_CHECK(profiles.DisplayedProfile == profiles.CurrentProfile);
        FUZZ_CHECK(0 <= s.Thresholds.Empty && s.Thresholds.Empty <= s.Thresholds.Full && s.Thresholds.Full <= 255);
        // The defaults written back read as the values just taken.
        talvaron::AppSettings again;
        talvaron::ProfileTable againProfiles;
        FUZZ_CHECK(Load(folder, again, againProfiles, error));
        FUZZ_CHECK(SameValues(s, again) && againProfiles.CurrentProfile == profiles.CurrentProfile);

        // The saves write their keys and nothing else.
        profiles.CurrentProfile = (profiles.CurrentProfile + 1) % 5;
        s.DpiIndicator = s.DpiIndicator >= 1 ? 0 : 1;
        s.Language = s.Language == 5 ? 0 : 5;
        FUZZ_CHECK(talvaron::SaveProfileChoice(s, profiles, error) && talvaron::SaveLanguage(s, error));
        FUZZ_CHECK(Load(folder, again, againProfiles, error));
        FUZZ_CHECK(SameValues(s, again) && againProfiles.CurrentProfile == profiles.CurrentProfile);
    } else {
        FUZZ_CHECK(!error.empty());
    }

    // currentDpi.ini: read (a missing key is written back as -1), then a saved level reads back.
    error.clear();
    if (talvaron::LoadDeviceDpi(s, error)) {
        const std::int32_t level = s.LastDeviceDpi == 5 ? 2 : 5;
        FUZZ_CHECK(talvaron::SaveDeviceDpi(s, level, error));
        s.LastDeviceDpi = -1;
        FUZZ_CHECK(talvaron::LoadDeviceDpi(s, error) && s.LastDeviceDpi == level);
    } else {
        FUZZ_CHECK(!error.empty() && s.LastDeviceDpi == -1);
    }
    // The reader the profile loader is handed gives the level just saved, or fails as the load did.
    error.clear();
    int reported = -2;
    const bool readable = talvaron::DeviceDpiReaderFor(s, error)(reported);
    FUZZ_CHECK(readable == error.empty());
    if (readable) FUZZ_CHECK(reported == s.LastDeviceDpi);

    // One input in four again in a folder whose files cannot be written (folders in their place):
    // refused with the reason, never taken for the defaults.
    if (size % 4 == 0) {
        const fs::path locked = folder / "locked";
        fs::create_directories(locked / "config.ini");
        fs::create_directories(locked / "currentDpi.ini");
        if (second != std::string::npos) WriteTextTo(locked / "config-set.ini", factory);
        error.clear();
        FUZZ_CHECK(!Load(locked, s, profiles, error) && !error.empty());
        error.clear();
        FUZZ_CHECK(!talvaron::LoadDeviceDpi(s, error) && !error.empty());
        // Nor are the choices saved there, nor does a key read on its own write its default back.
        error.clear();
        FUZZ_CHECK(!talvaron::SaveProfileChoice(s, profiles, error) && UnableToWrite(error));
        error.clear();
        FUZZ_CHECK(!talvaron::SaveLanguage(s, error) && UnableToWrite(error));
        error.clear();
        FUZZ_CHECK(!talvaron::SaveDeviceDpi(s, 2, error) && UnableToWrite(error));
        talvaron::AppSettings each;
        std::int32_t current = 0;
        error.clear();
        FUZZ_CHECK(!ReadEachKey(s.ConfigPath(), each, current, error) && UnableToWrite(error));
        std::u16string text;
        error.clear();
        FUZZ_CHECK(!talvaron::ReadIniText(s.ConfigPath(), "Skin", "Name", text, u"Plain", error) && UnableToWrite(error));
    }
    return 0;
}
