// Talvaron.exe: the program on the Windows desktop.
//
// The same program talvaron-sim plays on the in-memory desktop, here on the real one: the message
// loop on the real clock, the system's HID devices, the system's pointer settings, and the program
// folder next to the executable. The command line reaches the program unchanged ("Hide",
// "Destroy"). TALVARON_DEMO=1 in the environment plugs in the emulated receiver instead of looking
// for real ones (see emulator/demo_receiver.h).
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "desktop_run.h"
#include "platform/instance_link.h"
#include "platform/text.h"

namespace {

std::string WideToUtf8(const wchar_t* s) {
    return talvaron::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(s), std::wcslen(s)));
}

// The words after the program's own name, as UTF-8.
std::vector<std::string> CommandLineWords() {
    std::vector<std::string> words;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return words;
    for (int i = 1; i < count; ++i) words.push_back(WideToUtf8(argv[i]));
    LocalFree(argv);
    return words;
}

std::optional<std::string> EnvironmentValue(const char* name) {
    std::wstring wide(name, name + std::strlen(name));
    DWORD n = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (n == 0) return std::nullopt;
    std::wstring value(n, L'\0');
    n = GetEnvironmentVariableW(wide.c_str(), value.data(), n);
    value.resize(n);
    return WideToUtf8(value.c_str());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace talvaron;
    DesktopRun run;
    run.Environment = EnvironmentValue;
    // The program folder is the executable's own.
    run.ChooseFolder = [](Desktop& desktop, std::filesystem::path& folder, std::string&) {
        folder = CurrentExecutablePath(desktop).parent_path();
        return true;
    };
    run.Words = CommandLineWords();
    return RunOnDesktop(run);
}
