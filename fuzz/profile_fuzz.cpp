// Profile files, loaded with repair: the five profile files made from any bytes load without
// fault; invalid ones are replaced by the factory profile on disk; the table holds exactly what
// the files hold; a save and a reload give the same table; a user file that is refused leaves the
// table alone; every button of a loaded profile can be described; the shown profile saved as a
// user's file, and any record written as a profile file, read back the same; neither is written
// where a folder stands in the file's place.
//
// Input: one byte of flags, then the bytes of a profile file. Bits 0..4: which of the five files
// get those bytes (the others are missing); bit 5: the bytes are first made a record of the right
// size with its checksum stored, so that valid files with any contents are reached; bit 6: the
// mouse last reported DPI level 3 (currentDpi.ini); bit 7: that report cannot be read.
#include <cstring>

#include "device/button_text.h"
#include "device/device_profile.h"
#include "device/profile_files.h"
#include "fuzz_support.h"
#include "platform/files.h"

namespace fs = std::filesystem;
using namespace talvaron;

namespace {

fuzz::Scratch scratch("profile_fuzz");

bool SameRecord(const DeviceProfile& a, const DeviceProfile& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Files in a scratch folder: each save is still an atomic replace, without waiting for the disk.
    talvaron::SetFlushBeforeReplace(false);
    fuzz::SeedMode([](const fs::path& folder) {
        ProfileTable table;
        ResetProfiles(table, -1);
        for (int j = 0; j < 5; ++j) {
            StoreProfileChecksum(table.Profiles[j]);
            const auto bytes = BytesOf(table.Profiles[j]);
            fuzz::Bytes seed{static_cast<std::uint8_t>(1u << j)};
            seed.insert(seed.end(), bytes.begin(), bytes.end());
            fuzz::WriteBytesTo(folder / ("factory" + std::to_string(j + 1)), seed);
            seed[0] = static_cast<std::uint8_t>(0x3F | (j % 2 ? 0x40 : 0));
            seed[3] ^= 0x55;  // a changed name: the checksum is fixed by the flag
            fuzz::WriteBytesTo(folder / ("all-fixed" + std::to_string(j + 1)), seed);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    fuzz::Bytes file(data + 1, data + size);
    if (flags & 0x20) {
        DeviceProfile record{};
        if (!file.empty()) std::memcpy(&record, file.data(), std::min(file.size(), sizeof record));
        StoreProfileChecksum(record);
        const auto bytes = BytesOf(record);
        file.assign(bytes.begin(), bytes.end());
    }

    const fs::path& folder = scratch.Fresh();
    fs::create_directories(folder / "config");
    for (int j = 0; j < 5; ++j)
        if (flags & (1u << j)) fuzz::WriteBytesTo(ProfileFilePath(folder, j), file);
    const bool dpiReadable = !(flags & 0x80);
    const int reportedDpi = (flags & 0x40) ? 3 : -1;
    const DeviceDpiReader reader = [&](int& level) {
        level = reportedDpi;
        return dpiReadable;
    };

    ProfileTable table;
    table.CurrentProfile = flags % 7;  // 5 and 6 are out of range: taken as 0
    FUZZ_CHECK(LoadProfiles(table, folder, -1, reader) == dpiReadable);
    FUZZ_CHECK(!table.ProfilesBusy);
    for (int j = 0; j < 5; ++j) {
        const ProfileFileReading r = ReadProfileFile(ProfileFilePath(folder, j));
        FUZZ_CHECK(r.Valid());  // repaired when it was not
        DeviceProfile expected = r.profile;
        if (dpiReadable && reportedDpi >= 0 && j == table.CurrentProfile) expected.DpiLevel = static_cast<std::uint8_t>(reportedDpi);
        FUZZ_CHECK(SameRecord(table.Profiles[j], expected));
        for (const ButtonSlot& slot : table.Profiles[j].Buttons) (void)ButtonText(slot);
        (void)table.Profiles[j].ProfileName();
    }
    if (!dpiReadable) return 0;
    FUZZ_CHECK(table.CurrentProfile >= 0 && table.CurrentProfile < 5 && table.DisplayedProfile == table.CurrentProfile);

    // What is saved loads back unchanged.
    FUZZ_CHECK(SaveProfiles(table, folder, -1));
    ProfileTable again;
    again.CurrentProfile = table.CurrentProfile;
    FUZZ_CHECK(LoadProfiles(again, folder, -1));
    for (int j = 0; j < 5; ++j) FUZZ_CHECK(SameRecord(table.Profiles[j], again.Profiles[j]));

    // The bytes as a user's profile file: taken when valid, otherwise the table stays as it was.
    const fs::path user = folder / "user.pro";
    fuzz::WriteBytesTo(user, file);
    const ProfileTable before = again;
    if (LoadProfileFrom(again, user)) {
        FUZZ_CHECK(ReadProfileFile(user).Valid());
    } else {
        for (int j = 0; j < 5; ++j) FUZZ_CHECK(SameRecord(before.Profiles[j], again.Profiles[j]));
    }

    // The shown profile saved as a user's file ("Save as") loads back into another table as it was.
    const fs::path savedAs = folder / "saved.pro";
    FUZZ_CHECK(SaveProfileAs(again, savedAs));
    ProfileTable other;
    ResetProfiles(other, -1);
    other.DisplayedProfile = (again.DisplayedProfile + 1) % 5;
    FUZZ_CHECK(LoadProfileFrom(other, savedAs) && SameRecord(other.Displayed(), again.Displayed()));
    // Any record written as a profile file reads back valid, the same but for its checksum.
    DeviceProfile record{};
    if (!file.empty()) std::memcpy(&record, file.data(), std::min(file.size(), sizeof record));
    const fs::path written = folder / "written.pro";
    FUZZ_CHECK(WriteProfileFile(written, record));
    const ProfileFileReading back = ReadProfileFile(written);
    FUZZ_CHECK(back.Valid());
    record.Checksum = back.profile.Checksum;
    FUZZ_CHECK(SameRecord(record, back.profile));
    // A folder in the file's place: refused, left as it is, and not read as a profile.
    const fs::path blocked = folder / "blocked.pro";
    fs::create_directories(blocked);
    FUZZ_CHECK(!SaveProfileAs(again, blocked) && !WriteProfileFile(blocked, record) && fs::is_directory(blocked));
    FUZZ_CHECK(!ReadProfileFile(blocked).Valid() && !LoadProfileFrom(other, blocked));
    return 0;
}
