/*
 * Carries out the portable file, path and command-line calls through the wide-character Win32 API,
 * keeping no state between calls beyond the thread's last error.
 */
#include "platform/os.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/text.h"

namespace talvaron::os {

namespace fs = std::filesystem;

bool FlushToDisk(const fs::path& path) {
    // FlushFileBuffers needs write access. Share mode 0 makes the open fail while another handle
    // to the file is open.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BOOL ok = FlushFileBuffers(h);
    CloseHandle(h);
    return ok != 0;
}

// error is set only on failure and otherwise keeps its old value, so go by the result.
bool MoveFileOver(const fs::path& from, const fs::path& to, std::error_code& error) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) return true;
    error = LastSystemError();
    return false;
}

// Windows maps a new page on first touch cheaply enough; nothing to do.
void PrepareToWrite(void*, std::size_t) {}

std::error_code LastSystemError() { return std::error_code(static_cast<int>(GetLastError()), std::system_category()); }

fs::path ExecutablePath() {
    std::wstring buf(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    // On failure n is 0, which leaves the empty path.
    buf.resize(n);
    return fs::path(buf);
}

fs::path FolderWithBackslashes(const fs::path& folder) { return folder; }

std::vector<std::string> Utf8Arguments(int, char**) {
    // Taken as UTF-16 so that paths outside the ANSI code page survive.
    std::vector<std::string> args;
    int n = 0;
    LPWSTR* w = CommandLineToArgvW(GetCommandLineW(), &n);
    for (int i = 1; w && i < n; ++i)
        args.push_back(Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(w[i]))));
    // The pointer array and its strings are one block, freed together.
    if (w) LocalFree(w);
    SetConsoleOutputCP(CP_UTF8);
    return args;
}

}  // namespace talvaron::os
