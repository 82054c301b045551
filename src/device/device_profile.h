// Factory values, checksum and value scales of a DeviceProfile.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "records/records.h"

namespace talvaron {

// 16-bit sum from 0x3851 over bytes 0..2281 of the record.
std::uint16_t ProfileChecksum(const DeviceProfile& profile);
// Stores ProfileChecksum in the record's Checksum field.
void StoreProfileChecksum(DeviceProfile& profile);
// True when the stored checksum matches the record's bytes.
bool HasValidChecksum(const DeviceProfile& profile);

// The factory profile k (0..4; other values are taken as 0), checksum included.
DeviceProfile FactoryProfile(int k);

// Report-rate code (1, 2, 4, 8) to Hz; 0 for a code the mouse does not know.
int ReportRateHz(std::uint8_t code);
// The DPI value of a DpiIndex; 0 for an index outside the list.
int DpiValueOf(std::uint8_t dpiIndex);

// Colour components: the mouse takes 0..9, the screen 0..255.
// A stored value above 9 (from a hand-made file) is shown as 9.
constexpr std::uint8_t ComponentToScreen(std::uint8_t v) {
    return static_cast<std::uint8_t>((std::min<unsigned>(v, 9) * 255u + 4u) / 9u);
}
constexpr std::uint8_t ScreenToComponent(std::uint8_t c) { return static_cast<std::uint8_t>(c * 9u / 255u); }

}  // namespace talvaron
