/*
 * Moves profile records between the table in memory and their files. Reading goes through
 * ReadProfileFile, which checks size and checksum, and only a reading that passes both reaches the
 * table. A bad fixed file is repaired from the factory profile, whereas a bad user file leaves the
 * table as it was. The writers store the checksum first and then hand the whole image to
 * WriteFileAtomic. LoadProfiles holds the busy mark while it calls ResetProfiles and SaveProfiles,
 * which works because the scopes nest.
 */
#include "device/profile_files.h"

#include <string>
#include <vector>

#include "device/device_profile.h"
#include "platform/files.h"

namespace talvaron {

namespace fs = std::filesystem;

fs::path ProfileFilePath(const fs::path& programFolder, int k) {
    fs::path folder = programFolder / "config";
    if (k < 0 || k >= static_cast<int>(kProfileCount)) return folder / "";
    return folder / ("Default" + std::to_string(k + 1) + ".pro");
}

ProfileFileReading ReadProfileFile(const fs::path& path) {
    ProfileFileReading r;
    const auto size = FileSize(path);
    if (!size) return r;
    // A wrong size is settled before any bytes are read; the size found is kept in the result for
    // the caller.
    if (*size != kDeviceProfileSize) {
        r.readable = true;
        r.check = {ImageProblem::WrongSize, *size};
        return r;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, kDeviceProfileSize)) return r;  // vanished or grew meanwhile
    r.readable = true;
    r.check.size = bytes.size();
    if (!RecordFromBytes(std::span<const std::uint8_t>(bytes), r.profile)) {
        r.check.problem = ImageProblem::WrongSize;
        return r;
    }
    r.check.storedChecksum = r.profile.Checksum;
    r.check.computedChecksum = ProfileChecksum(r.profile);
    if (r.check.storedChecksum != r.check.computedChecksum) r.check.problem = ImageProblem::BadChecksum;
    return r;
}

bool WriteProfileFile(const fs::path& path, const DeviceProfile& profile) {
    DeviceProfile copy = profile;
    StoreProfileChecksum(copy);
    return WriteFileAtomic(path, BytesOf(copy));
}

bool LoadProfiles(ProfileTable& table, const fs::path& programFolder, int k, const DeviceDpiReader& readDeviceDpi) {
    if (k >= static_cast<int>(kProfileCount)) return true;
    ProfilesBusyScope busy(table);
    for (int j = 0; j < static_cast<int>(kProfileCount); ++j) {
        // A negative k lets each slot through; k = 2 handles slot 2 alone.
        if (k >= 0 && j != k) continue;
        ProfileFileReading r = ReadProfileFile(ProfileFilePath(programFolder, j));
        if (r.Valid()) {
            table.Profiles[j] = r.profile;
        } else {
            // The slot is reset first because SaveProfiles writes what the table holds. A failed
            // write does not stop the load; the factory profile is then in memory only.
            ResetProfiles(table, j);
            SaveProfiles(table, programFolder, j);
        }
    }
    // Has to follow the files, since loading the current profile would overwrite the level set
    // here. If the reader fails, the loaded profiles stay but both profile indices are left as
    // they were.
    if (readDeviceDpi) {
        int level = -1;
        if (!readDeviceDpi(level)) return false;
        if (level >= 0 && level < static_cast<int>(kDpiLevelCount)) {
            table.Current().DpiLevel = static_cast<std::uint8_t>(level);
        }
    }
    table.CurrentProfile = ProfileTable::ValidIndex(table.CurrentProfile);
    table.DisplayedProfile = table.CurrentProfile;
    return true;
}

bool SaveProfiles(ProfileTable& table, const fs::path& programFolder, int k) {
    if (k >= static_cast<int>(kProfileCount)) return true;
    ProfilesBusyScope busy(table);
    CreateFolder(programFolder / "config");
    bool all = true;
    for (int j = 0; j < static_cast<int>(kProfileCount); ++j) {
        if (k >= 0 && j != k) continue;
        StoreProfileChecksum(table.Profiles[j]);
        // A failure is only noted, so one file that cannot be written does not keep the others
        // from being saved.
        if (!WriteFileAtomic(ProfileFilePath(programFolder, j), BytesOf(table.Profiles[j]))) all = false;
    }
    return all;
}

bool SaveProfileAs(ProfileTable& table, const fs::path& path) {
    DeviceProfile& p = table.Displayed();
    StoreProfileChecksum(p);
    return WriteFileAtomic(path, BytesOf(p));
}

bool LoadProfileFrom(ProfileTable& table, const fs::path& path) {
    ProfileFileReading r = ReadProfileFile(path);
    if (!r.Valid()) return false;
    // Changes the table only; the slot's fixed file keeps its old content until SaveProfiles runs.
    table.Displayed() = r.profile;
    return true;
}

}  // namespace talvaron
