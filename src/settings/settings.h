// Application-wide settings: config.ini (receiver identity, current profile, language, light
// colour mode, battery calibration and low-battery warning, shell links), its factory copy config-set.ini, and
// currentDpi.ini (the DPI level the mouse last reported). All three lie in the program folder,
// section "Setting". Every operation opens its file anew; nothing is cached.
//
// Errors are handed back as text for the caller to show:
//   "'<text>' is not a valid integer value" for a number that does not convert,
//   "Unable to write to <path>" for a file that cannot be written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "device/profile_files.h"
#include "device/profile_table.h"
#include "version/version.h"

namespace talvaron {

// The receiver the program opens when config.ini names none.
inline constexpr std::int32_t kBuiltInVendorId = build::kReceiverVendorId;
inline constexpr std::int32_t kBuiltInProductId = build::kReceiverProductId;

inline constexpr std::string_view kSettingSection = "Setting";

// Raw battery readings that count as empty and as full.
struct BatteryThresholds {
    int Empty = 100;
    int Full = 255;
};

// Thresholds from the three battery keys: volts x percent / 100, scaled so that 1.8 V gives 255;
// a whole result comes out one lower, others are cut toward zero; limited to 0..255, and full is
// never below empty.
BatteryThresholds ComputeBatteryThresholds(std::int32_t minVol, std::int32_t maxVol, std::int32_t detectPercent);

struct AppSettings {
    std::filesystem::path ProgramFolder;  // where config.ini and its companions live

    std::int32_t VendorId = kBuiltInVendorId;
    std::int32_t ProductId = kBuiltInProductId;
    std::u16string Www;
    std::u16string Online;  // read and kept; no effect
    std::u16string Help;
    std::int32_t Language = -1;      // 0 English, 1 Simplified, 2 Traditional Chinese, 5 Russian; else system
    std::int32_t DpiIndicator = 0;   // >= 1: the light shows the DPI level's colour
    std::int32_t BatteryMaxVol = 420;
    std::int32_t BatteryMinVol = 300;
    std::int32_t BatteryDetectPercent = 50;
    std::int32_t BatteryValidMin = 0;
    std::int32_t BatteryValidMax = 249;
    // The battery level in percent at or below which the user is told once that the mouse needs
    // charging; 0 (or less) never tells.
    std::int32_t LowBatteryPercent = 15;
    BatteryThresholds Thresholds;
    std::int32_t LastDeviceDpi = -1;  // DPI level last reported by the mouse, -1 = none yet

    std::filesystem::path ConfigPath() const { return ProgramFolder / "config.ini"; }
    std::filesystem::path FactoryConfigPath() const { return ProgramFolder / "config-set.ini"; }
    std::filesystem::path DeviceDpiPath() const { return ProgramFolder / "currentDpi.ini"; }
};

// Converts an INI number: decimal (optional sign), or hexadecimal digits without prefix when hex
// is set. False for anything else, including a hex value written with its own "0x".
bool ParseIniInt(std::string_view text, bool hex, std::int32_t& value);

// One key of a settings file.
struct IniKeyRef {
    std::filesystem::path File;
    std::string_view Section;
    std::string_view Key;
};
// A number key: what it falls back to, and whether it is written as hexadecimal digits.
struct IniIntKey {
    IniKeyRef At;
    std::int32_t Default = 0;
    bool Hex = false;
};
// A text key and what it falls back to.
struct IniTextKey {
    IniKeyRef At;
    std::u16string_view Default;
};

// target := the default, then the key's text is converted into target. A missing or empty key
// writes the default back ("%04X" when hex, else decimal). False with error set when the text
// does not convert (target keeps the default) or the write-back fails.
bool ReadIniInt(const IniIntKey& key, std::int32_t& target, std::string& error);
bool ReadIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                std::int32_t& target, std::int32_t def, bool hex, std::string& error);

// Stores the key's text (UTF-8 in the file) in target and returns true when it is not empty.
// Otherwise target := the default, a non-empty default is written back, and the result is false;
// error is set when that write fails.
bool ReadIniText(const IniTextKey& key, std::u16string& target, std::string& error);
bool ReadIniText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::u16string& target, std::u16string_view def, std::string& error);

// The start-up reader: copies config-set.ini to config.ini when config.ini is missing, reads every
// key in a fixed order (writing defaults back), computes the battery thresholds, and makes the
// displayed profile the current one. A CurrentProfile outside 0..4 is taken as 0.
// False with error set at the first failure.
bool LoadAppSettings(AppSettings& settings, ProfileTable& profiles, std::string& error);

// Writes "CurrentProfile" and "DPI Indicator" to config.ini in one replacement of the file.
bool SaveProfileChoice(const AppSettings& settings, const ProfileTable& profiles, std::string& error);
// Writes "Language" to config.ini.
bool SaveLanguage(const AppSettings& settings, std::string& error);
// Reads "DPI" from currentDpi.ini into settings.LastDeviceDpi (default -1, written back when missing).
bool LoadDeviceDpi(AppSettings& settings, std::string& error);
// The reader LoadProfiles uses to take over the last reported DPI level: LoadDeviceDpi, with a
// failure's text left in error. Both references must outlive the reader.
DeviceDpiReader DeviceDpiReaderFor(AppSettings& settings, std::string& error);
// Writes "DPI" to currentDpi.ini and keeps it in settings.LastDeviceDpi.
bool SaveDeviceDpi(AppSettings& settings, std::int32_t level, std::string& error);

}  // namespace talvaron
