// Whole-file access. Every save goes through a temporary file in the same folder that is then
// moved over the old file, so a crash or power loss never leaves a half-written file behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace talvaron {

namespace fs = std::filesystem;

// Reads the whole file. Fails (false) when it cannot be opened or is larger than maxBytes.
bool ReadWholeFile(const fs::path& path, std::vector<std::uint8_t>& out,
                   std::uintmax_t maxBytes = 64u * 1024 * 1024);
bool ReadWholeFile(const fs::path& path, std::string& out, std::uintmax_t maxBytes = 64u * 1024 * 1024);
// Size of a regular file, or nothing when it does not exist or is not a file.
std::optional<std::uintmax_t> FileSize(const fs::path& path);
// Writes through "<name>.tmp~" in the same folder and atomically replaces the target. On failure
// `error`, when given, says why (the system's reason).
bool WriteFileAtomic(const fs::path& path, std::span<const std::uint8_t> bytes, std::error_code* error = nullptr);
bool WriteFileAtomic(const fs::path& path, const std::string& bytes);
// Whether WriteFileAtomic forces the new file's bytes to the disk before it replaces the old file
// (on unless turned off). Only tests that save thousands of times on a virtual clock turn it off:
// every replace stays atomic for all processes; what is given up is the guarantee after a power
// cut, which no test can observe.
void SetFlushBeforeReplace(bool on);
bool FlushBeforeReplace();
// Byte copy; the target is replaced atomically.
bool CopyFileBytes(const fs::path& from, const fs::path& to);
bool FileExists(const fs::path& path);
// Creates the folder and its parents; true when it exists afterwards (otherwise `error`, when
// given, says why).
bool CreateFolder(const fs::path& path, std::error_code* error = nullptr);
// The folder of the running executable.
fs::path ExecutableFolder();

}  // namespace talvaron
