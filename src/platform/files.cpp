/*
 * Reads and writes whole files and answers simple questions about paths. Both readers share one
 * template, which asks FileSize first, so a folder or a file over the limit is refused before it
 * is opened. Writes fill a temporary file and then move it over the target, so a write that fails
 * before the move leaves the old contents alone. The only shared state is the flag that decides
 * whether a flush comes before that move.
 */
#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/os.h"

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
    // A file that shrank since its size was taken ends early, which is accepted: 100 bytes
    // expected and 60 read leaves 60.
    out.resize(static_cast<std::size_t>(in.gcount() > 0 ? in.gcount() : 0));
    return true;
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
    // Same folder as the target, so the move stays within one directory: a.pro is written as
    // a.pro.tmp~.
    tmp += ".tmp~";
    auto fail = [&](std::error_code why) {
        if (error) *error = why ? why : std::make_error_code(std::errc::io_error);
        return false;
    };
    {
        errno = 0;
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return fail(os::LastSystemError());
        if (!bytes.empty()) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            // Taken before the close and the remove, which could replace the system's last error.
            const std::error_code why = os::LastSystemError();
            out.close();
            std::error_code ec;
            fs::remove(tmp, ec);
            return fail(why);
        }
    }
    // The inner block has ended, so the stream is closed before the flush and the move.
    if (flushBeforeReplace.load(std::memory_order_relaxed)) os::FlushToDisk(tmp);
    std::error_code why;
    if (!os::MoveFileOver(tmp, path, why)) {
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
    // True for a folder too, unlike FileSize; an error counts as absent.
    return fs::exists(path, ec);
}

bool CreateFolder(const fs::path& path, std::error_code* error) {
    std::error_code ec;
    fs::create_directories(path, ec);
    std::error_code probe;
    // This check decides, not ec: an existing folder is success, a plain file of that name is not.
    if (fs::is_directory(path, probe)) return true;
    if (error) *error = ec ? ec : std::make_error_code(std::errc::not_a_directory);
    return false;
}

fs::path ExecutableFolder() {
    const fs::path exe = os::ExecutablePath();
    if (exe.empty()) {
        std::error_code ec;
        return fs::current_path(ec);
    }
    return exe.parent_path();
}

}  // namespace talvaron
