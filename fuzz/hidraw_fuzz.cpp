// The hidraw report descriptor and uevent parsers: any bytes parse or are refused.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/linux/hidraw/hidraw_descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talvaron::hidraw::DescriptorInfo info;
    talvaron::hidraw::ParseReportDescriptor(data, size, info);
    std::uint32_t bus = 0;
    std::uint16_t vendor = 0, product = 0;
    talvaron::hidraw::ParseUeventHidId(std::string(reinterpret_cast<const char*>(data), size), bus, vendor, product);
    return 0;
}
