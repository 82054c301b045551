// The start of the program on a real desktop, the same for Talvaron.exe and talvaron: the message
// loop on the real clock, the system's HID devices (or, with TALVARON_DEMO=1, the emulated
// receiver alone), the system's pointer settings, then the program in its folder until it ends.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "emulator/demo_receiver.h"

namespace talvaron {

class Desktop;

struct DesktopRun {
    EnvironmentLookup Environment;
    // The folder the program runs in; false with error set stops the start (the error is shown).
    std::function<bool(Desktop&, std::filesystem::path& folder, std::string& error)> ChooseFolder;
    std::vector<std::string> Words;  // the command line after the program's name
    // Where the desktop can start the program with the session: offered in the tray menu.
    std::function<bool()> StartsWithDesktop;
    std::function<bool(bool on, std::string& error)> SetStartWithDesktop;
};

// Returns the exit code.
int RunOnDesktop(const DesktopRun& run);

}  // namespace talvaron
