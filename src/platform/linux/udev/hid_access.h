// What the Linux program tells a user whose receiver it may not open.
#pragma once

#include <string>

namespace talvaron {

// The udev rule, installed with the program's package, that opens the receiver to the user.
inline constexpr const char* kUdevRulePath = "/usr/lib/udev/rules.d/70-talvaron.rules";

// The message for a receiver node that exists but cannot be opened.
std::string NoAccessMessage(const std::string& path, const std::string& reason);

}  // namespace talvaron
