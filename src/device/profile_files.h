// The five profile files (config/Default1.pro .. Default5.pro) and the user's own profile files:
// each is one DeviceProfile image of exactly 2284 bytes whose last two bytes are its checksum.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "device/profile_table.h"
#include "records/records.h"

namespace talvaron {

// programFolder/config/Default<k+1>.pro for k in 0..4; the config folder itself for other k.
std::filesystem::path ProfileFilePath(const std::filesystem::path& programFolder, int k);

struct ProfileFileReading {
    bool readable = false;    // false: missing, not a regular file, or could not be read
    ImageCheck check;         // when readable: not exactly 2284 bytes, or a checksum that does
                              // not match the bytes
    DeviceProfile profile{};  // the record when the size was right (valid or not)

    bool Valid() const { return readable && check.problem == ImageProblem::None; }
};

// Reads and checks one profile file without reading past what the file holds.
ProfileFileReading ReadProfileFile(const std::filesystem::path& path);

// Supplies the DPI level the mouse last reported (currentDpi.ini). Returns false when the value
// cannot be read; the load then stops before taking it over.
using DeviceDpiReader = std::function<bool(int& level)>;

// Loads fixed profile k (0..4) or all five (k < 0); k > 4 does nothing. A missing or invalid
// file is replaced by the factory profile, in memory and on disk. After the files, the last
// reported DPI level (when 0..5) becomes the current profile's DpiLevel, and the displayed profile
// becomes the current one. False only when readDeviceDpi failed.
bool LoadProfiles(ProfileTable& table, const std::filesystem::path& programFolder, int k,
                  const DeviceDpiReader& readDeviceDpi = {});

// Saves fixed profile k (0..4) or all five (k < 0), storing each checksum first; k > 4 does
// nothing. Files that cannot be written are skipped; false when any was skipped.
bool SaveProfiles(ProfileTable& table, const std::filesystem::path& programFolder, int k);

// Writes the displayed profile (with its checksum stored first) to a user file.
bool SaveProfileAs(ProfileTable& table, const std::filesystem::path& path);

// Replaces the displayed profile with a valid user file; false (table unchanged) otherwise.
bool LoadProfileFrom(ProfileTable& table, const std::filesystem::path& path);

// Writes one record as a profile file (checksum stored into the copy written).
bool WriteProfileFile(const std::filesystem::path& path, const DeviceProfile& profile);

}  // namespace talvaron
