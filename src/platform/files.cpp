#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace talvaron {

namespace {

std::atomic<bool> flushBeforeReplace{true};

template <typename Container>
bool ReadInto(const fs::path& path, Container& out, std::uintmax_t maxBytes) {
    auto size = FileSize(path);
    if (!size || *size > maxBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.resize(static_cast<std::size_t>(*size));
    if (*size > 0) in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(*size));
    if (!in && !in.eof()) return false;
    out.resize(static_cast<std::size_t>(in.gcount() > 0 ? in.gcount() : 0));
    return true;
}

bool FlushToDisk(const fs::path& path) {
#ifdef _WIN32
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BOOL ok = FlushFileBuffers(h);
    CloseHandle(h);
    return ok != 0;
#else
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int rc = ::fsync(fd);
    ::close(fd);
    return rc == 0;
#endif
}

// The reason of the system call that failed last on this thread.
std::error_code LastSystemError() {
#ifdef _WIN32
    return std::error_code(static_cast<int>(GetLastError()), std::system_category());
#else
    return std::error_code(errno, std::generic_category());
#endif
}

bool ReplaceFile(const fs::path& from, const fs::path& to, std::error_code& error) {
#ifdef _WIN32
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) return true;
    error = LastSystemError();
    return false;
#else
    fs::rename(from, to, error);
    return !error;
#endif
}

}  // namespace

bool ReadWholeFile(const fs::path& path, std::vector<std::uint8_t>& out, std::uintmax_t maxBytes) {
    return ReadInto(path, out, maxBytes);
}

bool ReadWholeFile(const fs::path& path, std::string& out, std::uintmax_t maxBytes) {
    return ReadInto(path, out, maxBytes);
}

std::optional<std::uintmax_t> FileSize(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return size;
}

bool WriteFileAtomic(const fs::path& path, std::span<const std::uint8_t> bytes, std::error_code* error) {
    fs::path tmp = path;
    tmp += ".tmp~";
    auto fail = [&](std::error_code why) {
        if (error) *error = why ? why : std::make_error_code(std::errc::io_error);
        return false;
    };
    {
        errno = 0;
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return fail(LastSystemError());
        if (!bytes.empty()) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            const std::error_code why = LastSystemError();
            out.close();
            std::error_code ec;
            fs::remove(tmp, ec);
            return fail(why);
        }
    }
    if (flushBeforeReplace.load(std::memory_order_relaxed)) FlushToDisk(tmp);
    std::error_code why;
    if (!ReplaceFile(tmp, path, why)) {
        std::error_code ec;
        fs::remove(tmp, ec);
        return fail(why);
    }
    return true;
}

bool WriteFileAtomic(const fs::path& path, const std::string& bytes) {
    return WriteFileAtomic(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void SetFlushBeforeReplace(bool on) { flushBeforeReplace.store(on, std::memory_order_relaxed); }

bool FlushBeforeReplace() { return flushBeforeReplace.load(std::memory_order_relaxed); }

bool CopyFileBytes(const fs::path& from, const fs::path& to) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(from, bytes)) return false;
    return WriteFileAtomic(to, bytes);
}

bool FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool CreateFolder(const fs::path& path, std::error_code* error) {
    std::error_code ec;
    fs::create_directories(path, ec);
    std::error_code probe;
    if (fs::is_directory(path, probe)) return true;
    if (error) *error = ec ? ec : std::make_error_code(std::errc::not_a_directory);
    return false;
}

fs::path ExecutableFolder() {
#ifdef _WIN32
    std::wstring buf(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    buf.resize(n);
    return fs::path(buf).parent_path();
#else
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
#endif
}

}  // namespace talvaron
