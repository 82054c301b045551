// Reading what Windows would report about a HID device from its report descriptor: for each
// top-level collection its usage page and usage, its report lengths (counting the report id
// byte) and its value capabilities with their report ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hid_system_source.h"

namespace talvaron::hidraw {

struct DescriptorInfo {
    bool UsesReportIds = false;
    std::vector<HidSystemCollection> Collections;
};

// False for a descriptor that is truncated or malformed (the fields parsed so far are kept).
bool ParseReportDescriptor(const std::uint8_t* data, std::size_t size, DescriptorInfo& out);

// Reads "HID_ID=bbbb:vvvvvvvv:pppppppp" from the text of a device's uevent file.
bool ParseUeventHidId(const std::string& uevent, std::uint32_t& bus, std::uint16_t& vendor,
                      std::uint16_t& product);

}  // namespace talvaron::hidraw
