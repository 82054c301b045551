// Where the copies of the program meet: the user's runtime folder.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace talvaron {

// $XDG_RUNTIME_DIR when it is a folder of the user's own that nobody else may enter, otherwise a
// folder of the user's own under the temporary folder (made with access for the user alone);
// empty when neither can be used.
std::filesystem::path InstanceFolder();
// Whether folder is a folder (a symbolic link to one counts only with followLink) owned by uid
// with no access for its group or others.
bool PrivateFolderOf(const std::filesystem::path& folder, uid_t uid, bool followLink);
// Whether the process at the other end of a connected local socket runs as uid.
bool PeerRunsAs(int socket, uid_t uid);
// A file of that folder named after `name` (any text): "talvaron-<hash>" + suffix.
std::filesystem::path InstanceFilePath(const std::u16string& name, const char* suffix);

}  // namespace talvaron
