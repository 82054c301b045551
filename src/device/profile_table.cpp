/*
 * Puts factory records back into the table, each slot getting its own, with the busy mark set
 * meanwhile.
 */
#include "device/profile_table.h"

#include "device/device_profile.h"

namespace talvaron {

void ResetProfiles(ProfileTable& table, int k) {
    if (k >= static_cast<int>(kProfileCount)) return;
    ProfilesBusyScope busy(table);
    for (int j = 0; j < static_cast<int>(kProfileCount); ++j) {
        if (k < 0 || j == k) table.Profiles[j] = FactoryProfile(j);
    }
}

}  // namespace talvaron
