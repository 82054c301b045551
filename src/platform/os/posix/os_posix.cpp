#include "platform/os.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text.h"

namespace talvaron::os {

namespace fs = std::filesystem;

bool FlushToDisk(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int rc = ::fsync(fd);
    ::close(fd);
    return rc == 0;
}

bool MoveFileOver(const fs::path& from, const fs::path& to, std::error_code& error) {
    fs::rename(from, to, error);
    return !error;
}

std::error_code LastSystemError() { return std::error_code(errno, std::generic_category()); }

fs::path ExecutablePath() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe;
}

fs::path FolderWithBackslashes(const fs::path& folder) {
    std::string folderText = PathToUtf8(folder);
    if (folderText.find('\\') == std::string::npos) return folder;
    for (char& c : folderText)
        if (c == '\\') c = '/';
    return PathFromUtf8(folderText);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

}  // namespace talvaron::os
