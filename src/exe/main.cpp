// Talvaron.exe: the program on the Windows desktop.
//
// The same program talvaron-sim plays on the in-memory desktop, here on the real one: the message
// loop on the real clock, the system's HID devices, the system's pointer settings, and the program
// folder next to the executable. The command line reaches the program unchanged ("Hide",
// "Destroy"). TALVARON_DEMO=1 in the environment plugs in the emulated receiver instead of looking
// for real ones (see emulator/demo_receiver.h).
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "emulator/demo_receiver.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/hid.h"
#include "platform/instance_link.h"
#include "platform/pointer_settings.h"
#include "platform/shell.h"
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
    Application app(ClockKind::Real);
    Desktop desktop(app);
    HidDeviceController hid(app);
    std::unique_ptr<PointerSettings> pointer = SystemPointerSettings(desktop);

    DemoOptions demoOptions;
    std::string demoError;
    if (!ReadDemoOptions(EnvironmentValue, demoOptions, demoError)) {
        ShowPlainMessage(desktop, Utf8ToUtf16(demoError));
        return 1;
    }
    // A demonstration shows the emulated receiver alone, whatever hardware is attached.
    if (!demoOptions.Enabled) hid.EnableSystemDevices();

    const std::filesystem::path folder = CurrentExecutablePath(desktop).parent_path();
    TalvaronProgram program(app, desktop, hid, *pointer, folder, CommandLineWords());
    if (program.Ended()) return 0;

    std::unique_ptr<DemoReceiver> demo;
    if (demoOptions.Enabled) {
        // It arrives as a receiver with the identity this program's settings look for.
        demo = std::make_unique<DemoReceiver>(app, hid, demoOptions,
                                              static_cast<std::uint16_t>(program.Settings.VendorId),
                                              static_cast<std::uint16_t>(program.Settings.ProductId));
        if (!demo->LogError().empty()) DebugOutput(desktop, Utf8ToUtf16(demo->LogError()));
    }
    const int code = program.Run();
    // What woke the program while it ran: a figure for the tests of an idle program.
    DebugOutput(desktop, Utf8ToUtf16("message loop: " + std::to_string(app.IdleWaits()) + " waits, " +
                                     std::to_string(app.DueRuns()) + " timer runs in " +
                                     std::to_string(app.Now() / 1000) + " s"));
    demo.reset();
    return code;
}
