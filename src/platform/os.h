// The few calls that differ by operating system, for the portable code above them: forcing a file
// to the disk, replacing one file by another, the running executable's path, the command line,
// the reading of folder names written the Windows way and the mapping of large pictures' memory. One implementation per system
// (platform/os/posix, platform/os/win32), chosen by the build.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace talvaron::os {

// Forces the file's bytes to the disk; false when the file cannot be opened or flushed.
bool FlushToDisk(const std::filesystem::path& path);
// Moves `from` over `to` in one step: a reader sees the old file or the new one, never neither.
// On failure `error` says why.
bool MoveFileOver(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);
// The reason of the system call that failed last on this thread.
std::error_code LastSystemError();
// The running executable's own path; empty when the system does not tell.
std::filesystem::path ExecutablePath();
// A folder named the way the program names its folders on Windows ("skins\MouseImage\"): where
// the backslash is no separator, each one becomes one.
std::filesystem::path FolderWithBackslashes(const std::filesystem::path& folder);
// Maps the pages of a block of memory that is about to be written whole (a decoded or copied
// picture) in one step, instead of one fault per page as it is written. Only worth it for large
// blocks; where the system cannot, the pages are mapped as they are written.
void PrepareToWrite(void* data, std::size_t size);
// The program's arguments after its name as UTF-8, whatever code page the system would hand them
// over in, and the console set to show UTF-8 output.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

}  // namespace talvaron::os
