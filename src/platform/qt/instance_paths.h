// Where the copies of the program meet: the user's runtime folder.
#pragma once

#include <filesystem>
#include <string>

namespace talvaron {

// $XDG_RUNTIME_DIR, or a folder of the user's own under the temporary folder (made with access
// for the user alone); empty when neither can be used.
std::filesystem::path InstanceFolder();
// A file of that folder named after `name` (any text): "talvaron-<hash>" + suffix.
std::filesystem::path InstanceFilePath(const std::u16string& name, const char* suffix);

}  // namespace talvaron
