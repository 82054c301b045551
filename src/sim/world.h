// The whole program on the in-memory desktop, driven by a script of user actions: copies of the
// program started with command-line words, the emulated receiver plugged in and out, clicks on
// skin items, menus, the tray icon, and observations of what the program shows and sends.
//
// Every copy is its own Application over one shared desktop and one virtual clock. Script steps
// run whenever the program waits for user input, in its main loop or in whatever nested loop is
// innermost (an open menu, a modal window, a wait for the receiver's echo), so a step can answer
// whatever is open at that moment.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/program.h"
#include "emulator/receiver_emulator.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/headless/desktop_model.h"
#include "platform/hid.h"
#include "sim/script.h"

namespace talvaron::sim {

struct SimOptions {
    std::filesystem::path ProgramFolder;
    std::uint16_t LanguageId = 0x0409;
    int ScalePercent = 100;  // the screen's scale: windows are shown at this size
    // The screen's size in device pixels (a monitor's resolution); 0 x 0: 1280 x 1024 logical
    // pixels at any scale.
    int ScreenPixelWidth = 0, ScreenPixelHeight = 0;
    std::ostream* Out = nullptr;  // the transcript
    std::ostream* Err = nullptr;  // script errors
    // At the end of a script the copies go on running (for tests that play several scripts on one
    // desktop); otherwise they are stopped.
    bool KeepRunning = false;
};

// The screen scales the sim offers, in percent, and the dpi of one.
inline constexpr int kMinScalePercent = 100, kMaxScalePercent = 400;
// The smallest and largest screen a script may ask for (device pixels each way).
inline constexpr int kMinScreenPixels = 320, kMaxScreenPixels = 16384;
inline int DpiOfScale(int percent) { return (percent * kBaseDpi + 50) / 100; }

// One copy of the program.
struct ProgramCopy {
    int Number = 0;  // order of its start, from 1
    std::unique_ptr<Application> App;
    std::unique_ptr<Desktop> Desk;
    std::unique_ptr<HidDeviceController> Hid;
    std::unique_ptr<TalvaronProgram> Program;
    bool Blocked = false;  // waiting for another process: its messages do not run
    bool Reaped = false;
    bool EndedBeforeFinish = false;
    bool Running() const { return !Reaped && App && !App->Terminated(); }
};

class SimWorld {
public:
    explicit SimWorld(SimOptions options);
    ~SimWorld();
    SimWorld(const SimWorld&) = delete;
    SimWorld& operator=(const SimWorld&) = delete;

    // Plays the script to its end. 0 when it ran to its end, 2 for a script error (reported on Err
    // as "talvaron-sim: line N: ...").
    int Run(const std::vector<ScriptStep>& steps);
    int RunText(const std::string& script);

    // --- for tests that drive the world directly
    Application& Clock() { return clock_; }
    Desktop& SharedDesktop() { return desktop_; }
    DesktopModel& Model() { return ModelOf(desktop_); }
    ReceiverEmulator& Emulator() { return emulator_; }
    // Starts a copy (as the `start` step does) and returns it; it may have ended already.
    ProgramCopy& Start(const std::vector<std::string>& args);
    // The first copy that still runs, or null.
    ProgramCopy* FirstRunning();
    ProgramCopy* Copy(int number);
    void Plug();
    void Unplug();
    // Runs every copy's pending work, lets the clock move on by ms, and ends copies that have ended.
    void Advance(Millis ms);
    // Destroys the copies that have ended, reporting "copy N ended".
    void ReapEnded();
    // The icon a copy shows in the notification area, as the user acts on it; null when it shows
    // none.
    TrayIcon* ShownTray(const ProgramCopy& copy);

private:
    struct StepError {
        std::string message;
    };

    bool Idle(Application* waiting);
    bool RunDueWork(Application* except);
    bool GlobalNextDue(Millis& due) const;
    ProcessWait WaitForProcess(Application& waiter, ProcessModel& process, Millis ms);
    void TerminateProcess(ProcessModel& process, int exitCode);
    ProgramCopy* CopyOf(const Application& app);
    void Print(const std::string& line);
    void Finish();
    void PlugIntoRunningCopy();

    void RunStep(const ScriptStep& step);
    // Runs one step by its verb (the first word).
    void DoStep(const std::vector<std::string>& w);
    // Refuses a step that has not n words (the verb included); 0 takes any number.
    void NeedWords(const std::vector<std::string>& w, std::size_t n);
    ProgramCopy& Running();
    TForm1& MainForm();
    struct Target {
        const Form* form = nullptr;
        const Image* picture = nullptr;
        const TSkin* skin = nullptr;
    };
    Target WindowNamed(const std::string& name, bool mustBeShown);
    void ClickAt(const Form& form, int x, int y, bool queued = false);
    void StepStart(const std::vector<std::string>& w);
    void StepPlug(const std::vector<std::string>& w);
    void StepUnplug(const std::vector<std::string>& w);
    void StepWait(const std::vector<std::string>& w);
    void StepMenu(const std::vector<std::string>& w);
    void StepTray(const std::vector<std::string>& w);
    void StepClick(const std::vector<std::string>& w);
    void StepSlide(const std::vector<std::string>& w);
    void StepDrag(const std::vector<std::string>& w);
    void StepState(const std::vector<std::string>& w);
    void StepShow(const std::vector<std::string>& w);
    void StepFrames(const std::vector<std::string>& w);
    void StepFile(const std::vector<std::string>& w);
    void StepRemove(const std::vector<std::string>& w);
    // A path of a step: relative to the program folder (either slash), or absolute.
    std::filesystem::path ProgramPath(std::string text) const;
    void ShowFileDialog();
    void StepEmulator(const std::vector<std::string>& w);
    void StepReport(const std::vector<std::string>& w);
    void StepScreenshot(const std::vector<std::string>& w);
    void StepColor(const std::vector<std::string>& w);
    // The keyboard and the setup window's controls (world_keyboard.cpp).
    void StepKey(const std::vector<std::string>& w);
    void StepType(const std::vector<std::string>& w);
    void StepFocus(const std::vector<std::string>& w);
    void StepRow(const std::vector<std::string>& w);
    void StepScale(const std::vector<std::string>& w);
    void StepActivate(const std::vector<std::string>& w);
    TFormSetup* OpenSetup();
    void ShowSetupControls();
    // `show keys WINDOW`: the window's focus order, the stop with the focus marked.
    void ShowKeys(const std::string& window);
    // `show access WINDOW`: what the window tells a screen reader, one control a line.
    void ShowAccess(const std::string& window);
    // The open popup menu as a screen reader reads it (nothing when none is open).
    void ShowMenuAccess();
    // `press WINDOW ITEM`: a screen reader runs the item's default action.
    void StepPress(const std::vector<std::string>& w);
    // `close WINDOW`: the system closes the window (Alt+F4, the window list).
    void StepClose(const std::vector<std::string>& w);
    ColorDialog& OpenColorDialog();

    SimOptions options_;
    Application clock_;
    Desktop desktop_;
    ReceiverEmulator emulator_;
    std::vector<std::unique_ptr<ProgramCopy>> copies_;
    bool plugged_ = false;
    HidDeviceController* pluggedInto_ = nullptr;
    const std::vector<ScriptStep>* steps_ = nullptr;
    std::size_t next_ = 0;
    Millis waitUntil_ = -1;
    bool finished_ = false;
    bool scriptDone_ = false;
    int exitCode_ = 0;
    bool releasePending_ = false;
    int stepDepth_ = 0;
    std::size_t framesSeen_ = 0;
    std::unique_ptr<Form> otherProgram_;  // a window of another program, for `activate other`
};

}  // namespace talvaron::sim
