#include "platform/os.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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

void PrepareToWrite(void* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    // A fault per page costs far more than mapping the pages in one call; below 64 KiB it matters
    // little. Only whole pages inside the block are asked for. Kernels before 5.14 refuse, and the
    // pages then fault in as they are written.
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (size < 64 * 1024 || page == 0 || (page & (page - 1)) != 0) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + size) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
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
