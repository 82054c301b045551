#include "platform/linux/socket/instance_paths.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace talvaron {

namespace fs = std::filesystem;

bool PrivateFolderOf(const fs::path& folder, uid_t uid, bool followLink) {
    struct stat st{};
    const int got = followLink ? stat(folder.c_str(), &st) : lstat(folder.c_str(), &st);
    return got == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

bool PeerRunsAs(int socket, uid_t uid) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) && peer.uid == uid;
}

fs::path InstanceFolder() {
    // The session's runtime folder is the user's own and closed to others; one that is not (set by
    // hand, or left open) would let another user take the program's socket name or lock first.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && *runtime && PrivateFolderOf(runtime, getuid(), true))
        return runtime;
    std::error_code ec;
    const fs::path own = fs::temp_directory_path(ec) / ("talvaron-" + std::to_string(getuid()));
    if (ec) return {};
    mkdir(own.c_str(), 0700);
    // Somebody else's folder of that name is no place for our sockets.
    if (!PrivateFolderOf(own, getuid(), false)) return {};
    return own;
}

fs::path InstanceFilePath(const std::u16string& name, const char* suffix) {
    const fs::path folder = InstanceFolder();
    if (folder.empty()) return {};
    // FNV-1a over the UTF-16 units: a short name that fits a socket address.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char16_t c : name) {
        hash = (hash ^ (c & 0xFF)) * 0x100000001b3ull;
        hash = (hash ^ (c >> 8)) * 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return folder / (std::string("talvaron-") + text + suffix);
}

}  // namespace talvaron
