// The five profiles the program holds, and which of them the mouse runs and the window shows.
#pragma once

#include <array>

#include "records/records.h"

namespace talvaron {

struct ProfileTable {
    // Record k starts at byte 2284 * k: the records have alignment 1 and no padding.
    std::array<DeviceProfile, kProfileCount> Profiles{};
    int CurrentProfile = 0;    // the profile the mouse runs
    int DisplayedProfile = 0;  // the profile the window shows and edits
    // True while the table is reset, loaded, saved or written to the mouse; DPI reports from the
    // mouse are not applied meanwhile.
    bool ProfilesBusy = false;

    // The displayed record; an index outside 0..4 is taken as 0.
    DeviceProfile& Displayed() { return Profiles[ValidIndex(DisplayedProfile)]; }
    const DeviceProfile& Displayed() const { return Profiles[ValidIndex(DisplayedProfile)]; }
    DeviceProfile& Current() { return Profiles[ValidIndex(CurrentProfile)]; }

    static constexpr int ValidIndex(int k) { return k >= 0 && k < static_cast<int>(kProfileCount) ? k : 0; }
};
static_assert(sizeof(std::array<DeviceProfile, kProfileCount>) == kProfileCount * kDeviceProfileSize);

// Sets ProfilesBusy for its lifetime and then restores the value it found, so operations nest.
class ProfilesBusyScope {
public:
    explicit ProfilesBusyScope(ProfileTable& table) : table_(table), saved_(table.ProfilesBusy) {
        table_.ProfilesBusy = true;
    }
    ~ProfilesBusyScope() { table_.ProfilesBusy = saved_; }
    ProfilesBusyScope(const ProfilesBusyScope&) = delete;
    ProfilesBusyScope& operator=(const ProfilesBusyScope&) = delete;

private:
    ProfileTable& table_;
    bool saved_;
};

// Resets profile k (0..4) to its factory values; a negative k resets all five, k > 4 nothing.
// Only the table in memory changes.
void ResetProfiles(ProfileTable& table, int k);

}  // namespace talvaron
