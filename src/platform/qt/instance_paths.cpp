#include "platform/qt/instance_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace talvaron {

namespace fs = std::filesystem;

fs::path InstanceFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && fs::is_directory(runtime))
        return runtime;
    std::error_code ec;
    const fs::path own = fs::temp_directory_path(ec) / ("talvaron-" + std::to_string(getuid()));
    if (ec) return {};
    mkdir(own.c_str(), 0700);
    struct stat st{};
    // Somebody else's folder of that name is no place for our sockets.
    if (lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
        return {};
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
