// A profile's bytes as they stand in a profile file, to compare with what a file holds.
#pragma once

#include <cstdint>
#include <vector>

#include "device/device_profile.h"

namespace talvaron::test {

inline std::vector<std::uint8_t> ImageOf(const DeviceProfile& p) {
    auto b = BytesOf(p);
    return {b.begin(), b.end()};
}

}  // namespace talvaron::test
