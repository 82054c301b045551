// Builds whose headless backend has no source of system HID devices: the controller lists only
// its virtual devices, and EnableSystemDevices says so by returning false.
#include "platform/hid_system_source.h"

namespace talvaron {

std::unique_ptr<HidSystemSource> MakeHidSystemSource(const HidSystemPaths&) { return nullptr; }

}  // namespace talvaron
