// talvaron: the program on Linux desktops.
//
// The same program Talvaron.exe is on Windows, on the Qt backend: the message loop on the real
// clock, hidraw devices followed as they come and go, the desktop's pointer settings. Settings live
// in the user's folder when the data folder is read-only (see platform/qt/settings_folder.h). The
// command line reaches the program unchanged ("Hide", "Destroy"); "--version" alone prints the
// version and ends, "--help" (or "-h") alone its usage. TALVARON_DEMO=1 in the
// environment plugs in the emulated receiver instead of looking for real ones.
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/linux/desktop/autostart.h"
#include "desktop_run.h"
#include "platform/os.h"
#include "platform/qt/settings_folder.h"
#include "version/version.h"

namespace {

constexpr const char* kUsage =
    "Usage: talvaron [Hide | Destroy]\n"
    "       talvaron --version | --help\n"
    "\n"
    "Sets up the Talvaron wireless gaming mouse from the notification area.\n"
    "\n"
    "  (none)      start in the notification area; the window opens when the receiver is\n"
    "              found. A copy already running opens its window instead.\n"
    "  Hide        start in the notification area without opening the window.\n"
    "  Destroy     end the copy that is running.\n"
    "  --version   print the version and end.\n"
    "  --help      print this text and end.\n"
    "\n"
    "Environment: TALVARON_DEBUG=1 prints debug lines on the standard error;\n"
    "TALVARON_DEMO=1 shows the program with an emulated receiver.\n"
    "See talvaron(1).\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace talvaron;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "talvaron " << build::kVersion << "\n";
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    DesktopRun run;
    run.Environment = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
    // An installed copy: its data folder is not its own folder (skins beside a build tree's
    // executable make it a program folder, as on Windows).
    const std::filesystem::path executable = os::ExecutablePath();
    const std::filesystem::path data = DataFolderOf(executable);
    const bool installed = data != executable.parent_path();
    run.ChooseFolder = [data, installed](Desktop&, std::filesystem::path& folder, std::string& error) {
        SettingsFolderChoice choice;
        if (!ChooseSettingsFolder(data, installed, UserConfigHome(), choice, error)) return false;
        folder = choice.Folder;
        return true;
    };
    run.Words.assign(argv + 1, argv + argc);
    // "Start with the desktop": the session's autostart entry runs the installed program (found on
    // PATH) with Hide, or, from a build tree, this very executable.
    run.StartsWithDesktop = [] { return AutostartEnabled(UserConfigHome()); };
    run.SetStartWithDesktop = [executable, installed](bool on, std::string& error) {
        const std::string command = installed || executable.empty() ? std::string("talvaron") : executable.string();
        return SetAutostart(UserConfigHome(), on, command, error);
    };
    return RunOnDesktop(run);
}
