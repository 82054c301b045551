// One copy of the program: its entry sequence (settings, main window with the single-instance
// decision, the other windows) and what it owns for its whole run.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "device/profile_table.h"
#include "macros/setup_form.h"
#include "pages/hint_form.h"
#include "settings/settings.h"

namespace talvaron {

// What a copy of the program runs on, and its folder and command line.
struct ProgramLaunch {
    Application& App;
    Desktop& Desk;
    HidDeviceController& HidCtrl;
    PointerSettings& Pointer;
    std::filesystem::path ProgramFolder;
    std::vector<std::string> Args;  // the command-line words after the program name
};

class TalvaronProgram {
public:
    // Runs the entry sequence up to the message loop: settings, main window (which decides whether
    // this copy runs), the message box. A settings failure is shown in a message box and the copy
    // ends (Ended() is then true).
    explicit TalvaronProgram(ProgramLaunch launch);
    ~TalvaronProgram();
    TalvaronProgram(const TalvaronProgram&) = delete;
    TalvaronProgram& operator=(const TalvaronProgram&) = delete;

    // The message loop; returns the exit code (0).
    int Run();
    bool Ended() const;

    AppSettings Settings;
    ProfileTable Profiles;
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TFormHint> FormHint;
    std::unique_ptr<TFormSetup> FormSetup;  // the key-combination and macro manager window

private:
    void CreateSetupWindow(Desktop& desktop);
    void Start(ProgramLaunch& launch);
    Application& app_;
    std::unique_ptr<ProgramContext> context_;
};

}  // namespace talvaron
