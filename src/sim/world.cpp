/*
 * Plays scripted user actions against copies of the program that share one desktop, one virtual
 * clock and one emulated receiver. Run calls Idle until the script is over; an Idle call does one
 * thing, in a fixed order: work that is due, a held mouse button, a pending wait, then the next
 * step. The copies' own loops call the same Idle while they wait, so a step that leaves the
 * program waiting does not stop the script, and steps can nest. Time moves only when nothing is
 * due. A step that cannot be done throws StepError, which RunStep turns into exit code 2 and the
 * end of the run.
 */
#include "sim/world.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "macros/setup_form.h"
#include "pages/hint_form.h"
#include "platform/color_dialog.h"
#include "platform/file_dialog.h"
#include "platform/menu.h"
#include "platform/text.h"
#include "platform/tray.h"
#include "sim/png_writer.h"

namespace talvaron::sim {

namespace {

// Accepts the whole text or nothing: 12x fails because end stops at the x. Empty text is refused
// first, since strtoll would read it as 0 with end at the terminator. A sign is accepted, so
// callers check the range themselves.
bool ParseInt(const std::string& s, long long& v, int base = 10) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, base);
    return end && *end == '\0';
}

// The text takes seven characters and the terminator, which fills the buffer: red 255, green 128,
// blue 0 gives #FF8000.
std::string Hex6(Color c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", RedOf(c), GreenOf(c), BlueOf(c));
    return buf;
}

}  // namespace

// The model's callbacks and the clock's idle handler capture this, so the world must stay at its
// address while they are set. The model is filled in here, before Start creates the first copy on
// that desktop.
SimWorld::SimWorld(SimOptions options)
    : options_(std::move(options)), clock_(ClockKind::Virtual), desktop_(clock_), emulator_(clock_) {
    DesktopModel& model = ModelOf(desktop_);
    model.UserLanguageId = options_.LanguageId;
    model.Dpi = DpiOfScale(options_.ScalePercent);
    model.ScreenPixelWidth = options_.ScreenPixelWidth;
    model.ScreenPixelHeight = options_.ScreenPixelHeight;
    model.ExecutablePath = options_.ProgramFolder / "Talvaron.exe";
    model.OnEvent = [this](const std::string& line) { Print(line); };
    model.WaitForProcess = [this](Application& waiter, ProcessModel& p, Millis ms) { return WaitForProcess(waiter, p, ms); };
    model.TerminateProcess = [this](ProcessModel& p, int code) { TerminateProcess(p, code); };
    // The clock's own loop passes itself as the waiting one, so that RunDueWork does not enter it
    // a second time.
    clock_.SetIdleHandler([this] { return Idle(&clock_); });
}

// finished_ comes first, so an Idle call made during teardown returns false and plays no step. The
// emulator lets go of its controller before the controllers are destroyed, and in each copy the
// program goes before the controller and desktop it was given references to.
SimWorld::~SimWorld() {
    finished_ = true;
    for (auto& c : copies_)
        if (c->App) c->App->Terminate();
    emulator_.Unplug();
    // Later copies first: the first copy's desktop is shared by the others.
    for (auto it = copies_.rbegin(); it != copies_.rend(); ++it) {
        (*it)->Program.reset();
        (*it)->Hid.reset();
        (*it)->Desk.reset();
    }
    // Cleared only after the copies are gone, so that what they report while closing is still
    // printed, and before the members are destroyed, since the callbacks use them through this.
    ModelOf(desktop_).OnEvent = nullptr;
    ModelOf(desktop_).WaitForProcess = nullptr;
    ModelOf(desktop_).TerminateProcess = nullptr;
}

void SimWorld::Print(const std::string& line) {
    if (options_.Out) *options_.Out << line << "\n";
}

// ---- copies

ProgramCopy& SimWorld::Start(const std::vector<std::string>& args) {
    // Builds a copy in dependency order: application, desktop, controller, then the program that
    // uses all three. Numbers follow the position in copies_, and ended copies stay in the list,
    // so a number is not given out twice.
    auto copy = std::make_unique<ProgramCopy>();
    copy->Number = static_cast<int>(copies_.size()) + 1;
    copy->App = std::make_unique<Application>(ClockKind::Virtual);
    // With a shared clock, advancing the time once moves it for the desktop, the emulator and the
    // copies together.
    copy->App->ShareClockWith(clock_);
    Application* app = copy->App.get();
    copy->App->SetIdleHandler([this, app] { return Idle(app); });
    copy->Desk = std::make_unique<Desktop>(*copy->App, desktop_);
    copy->Hid = std::make_unique<HidDeviceController>(*copy->App);
    ProgramCopy& ref = *copy;
    // The copy is listed before its program is built, because code running in the program's
    // constructor may already wait, and CopyOf and RunDueWork find copies through this list. The
    // reference taken above stays valid when the list grows, as the list holds pointers.
    copies_.push_back(std::move(copy));
    ProcessOf(*ref.Desk, *ref.App);
    // The receiver sits in one controller at a time, so a later copy gets it only when no other
    // has it. This happens before the program is built, so the device is already there when its
    // constructor runs.
    if (plugged_ && !pluggedInto_) {
        emulator_.PlugInto(*ref.Hid);
        pluggedInto_ = ref.Hid.get();
    }
    ref.Program = std::make_unique<TalvaronProgram>(
        ProgramLaunch{*ref.App, *ref.Desk, *ref.Hid, ModelOf(desktop_).Pointer, options_.ProgramFolder, args});
    // The program may end within its own constructor. Marking the process here lets other copies
    // see that at once; the cleanup is left to ReapEnded.
    if (ref.App->Terminated()) ProcessOf(*ref.Desk, *ref.App).Ended = true;
    return ref;
}

// Goes in start order and passes over a copy whose constructor is still running, because Program
// is assigned only once that constructor returns.
ProgramCopy* SimWorld::FirstRunning() {
    for (auto& c : copies_)
        if (c->Running() && c->Program && c->Program->Form1) return c.get();
    return nullptr;
}

ProgramCopy* SimWorld::Copy(int number) {
    for (auto& c : copies_)
        if (c->Number == number) return c.get();
    return nullptr;
}

// Null means the application belongs to no copy in the list; WaitForProcess treats such a target
// as ended.
ProgramCopy* SimWorld::CopyOf(const Application& app) {
    for (auto& c : copies_)
        if (c->App.get() == &app) return c.get();
    return nullptr;
}

// Destroys the program of each copy whose application has terminated; Reaped makes this happen
// once per copy. Idle calls it only when no application is waiting, because inside a waiting loop
// the code of the program to be destroyed may still be on the stack.
void SimWorld::ReapEnded() {
    for (auto& c : copies_) {
        if (c->Reaped || !c->App || !c->App->Terminated()) continue;
        c->Reaped = true;
        ProcessOf(*c->Desk, *c->App).Ended = true;
        // The receiver leaves the ended copy before its program is destroyed. plugged_ stays true,
        // as the user has not pulled it out, and the last line of this method hands it to another
        // running copy.
        if (pluggedInto_ == c->Hid.get()) {
            emulator_.Unplug();
            pluggedInto_ = nullptr;
        }
        c->Program.reset();
        // Copies still running when the script ends are simply stopped.
        if (!finished_ || c->EndedBeforeFinish) Print("copy " + std::to_string(c->Number) + " ended");
    }
    if (plugged_ && !pluggedInto_) PlugIntoRunningCopy();
}

// Takes the first running copy in start order. When there is none, pluggedInto_ stays null and
// Start gives the receiver to the next copy.
void SimWorld::PlugIntoRunningCopy() {
    for (auto& c : copies_)
        if (c->Running() && c->Hid) {
            emulator_.PlugInto(*c->Hid);
            pluggedInto_ = c->Hid.get();
            return;
        }
}

// The identity is set before plugging in, from the ids in the first running copy's settings, so
// that the receiver shows the ids this copy is set to. With no copy running the built-in ids are
// used. A second plug without an unplug between them changes nothing.
void SimWorld::Plug() {
    if (plugged_) return;
    plugged_ = true;
    if (ProgramCopy* c = FirstRunning()) {
        const AppSettings& s = c->Program->Settings;
        emulator_.Config.Identity = ReceiverIdentity(static_cast<std::uint16_t>(s.VendorId),
                                                     static_cast<std::uint16_t>(s.ProductId));
    } else {
        emulator_.Config.Identity = ReceiverIdentity(kBuiltInVendorId, kBuiltInProductId);
    }
    PlugIntoRunningCopy();
}

// pluggedInto_ can be null although the receiver is plugged: that is the case when no copy was
// running to take it.
void SimWorld::Unplug() {
    plugged_ = false;
    if (pluggedInto_) emulator_.Unplug();
    pluggedInto_ = nullptr;
}

// ---- time and waiting

bool SimWorld::RunDueWork(Application* except) {
    // Lets the clock and the copies handle what is due now, without moving the time. except is the
    // loop that is waiting and must not be entered again; blocked copies are passed over for the
    // same reason. True means something ran and may have produced more work, so callers look again
    // before they advance the clock.
    bool ran = false;
    if (&clock_ != except) ran |= clock_.ProcessMessages();
    // Goes by index and reads the size anew each round, because handling messages can lead to a
    // start step that adds a copy, which would invalidate an iterator.
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        ProgramCopy& c = *copies_[i];
        if (c.Reaped || c.Blocked || !c.App || c.App.get() == except || c.App->Terminated()) continue;
        ran |= c.App->ProcessMessages();
    }
    return ran;
}

// Finds the earliest due time: with the clock due at 500 and a copy at 200 it gives 200. When
// nothing is due it returns false and leaves due alone. It must skip the blocked copies that
// RunDueWork skips; otherwise WaitForProcess would advance to a time whose work nobody runs and
// loop there forever.
bool SimWorld::GlobalNextDue(Millis& due) const {
    bool found = false;
    Millis d = 0;
    if (clock_.NextDueTime(d)) {
        due = d;
        found = true;
    }
    for (auto& c : copies_) {
        if (c->Reaped || c->Blocked || !c->App || c->App->Terminated()) continue;
        if (c->App->NextDueTime(d) && (!found || d < due)) {
            due = d;
            found = true;
        }
    }
    return found;
}

// waiting is the application whose loop has run dry, or null when Run itself calls. True tells the
// caller to look for work again, false that nothing more will come from here. Work that is due
// goes first, so a step sees the program settled at the current time.
bool SimWorld::Idle(Application* waiting) {
    if (finished_) return false;
    if (RunDueWork(waiting)) {
        if (!waiting) ReapEnded();
        return true;
    }
    // The waiting loop itself may have work now that the others ran.
    if (waiting && waiting->HasPendingWork()) return true;
    const Millis now = clock_.Now();
    // Reached when the program started waiting inside its double-click handler, before StepTray
    // could release the button. The flag is cleared before the release, so a nested Idle cannot
    // release it again.
    if (releasePending_) {
        // The second press of a double click is let go.
        releasePending_ = false;
        Desktop& d = desktop_;
        d.ReleaseButton(d.ButtonsSwapped() ? MouseButton::Right : MouseButton::Left);
        return true;
    }
    if (waitUntil_ > now) {
        Millis due = 0;
        // Stops at each due time on the way: at 1000 with a wait until 1500 and a timer at 1200,
        // the clock goes to 1200, the next call runs the timer, and a later one goes on to 1500.
        // max keeps the clock from going back for work that is already overdue.
        clock_.AdvanceClockTo(GlobalNextDue(due) && due < waitUntil_ ? std::max(due, now) : waitUntil_);
        return true;
    }
    if (steps_ && next_ < steps_->size()) {
        // next_ moves on before the step runs, because the step may make the program wait and so
        // call Idle again; that inner call has to take the following step, not repeat this one.
        const ScriptStep& step = (*steps_)[next_++];
        const bool outer = waiting == nullptr;
        ++stepDepth_;
        RunStep(step);
        --stepDepth_;
        if (outer) ReapEnded();
        return true;
    }
    if (!steps_) {
        // No script is playing (a test drives the desktop itself): time simply goes on.
        Millis due = 0;
        // With nothing due the time has nowhere to go, and the waiting loop is told so.
        if (!GlobalNextDue(due)) return false;
        clock_.AdvanceClockTo(std::max(due, now));
        return true;
    }
    // Leaves the copies alive for more calls from outside. This works only for the outermost loop:
    // an application that is still waiting inside a step goes on to Finish, which ends it.
    if (options_.KeepRunning && waiting == nullptr) {
        scriptDone_ = true;
        return false;
    }
    // Returns true so that the waiting loop looks again and finds its application terminated.
    Finish();
    return true;
}

// Notes which copies have already ended before it terminates the others; afterwards the two could
// not be told apart, and ReapEnded reports only the former once the run is finished.
void SimWorld::Finish() {
    for (auto& c : copies_)
        if (c->App && c->App->Terminated()) c->EndedBeforeFinish = true;
    finished_ = true;
    for (auto& c : copies_)
        if (c->App) c->App->Terminate();
}

// Blocks one copy while the others go on, for at most ms of virtual time. No script step is played
// meanwhile, because this loop calls RunDueWork and not Idle. Blocked also keeps loops nested in
// the other copies from running the waiter.
ProcessWait SimWorld::WaitForProcess(Application& waiter, ProcessModel& process, Millis ms) {
    ProgramCopy* self = CopyOf(waiter);
    if (self) self->Blocked = true;
    const Millis deadline = clock_.Now() + ms;
    ProcessWait result = ProcessWait::Timeout;
    for (;;) {
        ProgramCopy* target = CopyOf(*process.App);
        if (process.Ended || !target || !target->App || target->App->Terminated()) {
            process.Ended = true;
            result = ProcessWait::Signalled;
            break;
        }
        if (RunDueWork(&waiter)) continue;
        Millis due = 0;
        // Work due exactly at the deadline still counts. From 1000 with 500 to wait and a timer at
        // 1500, the clock goes to 1500, the timer runs, and if it ended the process the result is
        // Signalled, not Timeout.
        if (GlobalNextDue(due) && due <= deadline) {
            clock_.AdvanceClockTo(due);
            continue;
        }
        clock_.AdvanceClockTo(deadline);
        break;
    }
    if (self) self->Blocked = false;
    return result;
}

// Ended is set even when no copy belongs to the process, so a wait on it returns at once. The copy
// itself is only told to terminate; ReapEnded destroys its program later.
void SimWorld::TerminateProcess(ProcessModel& process, int exitCode) {
    process.Ended = true;
    process.ExitCode = exitCode;
    if (ProgramCopy* c = CopyOf(*process.App)) c->App->Terminate();
}

// Moves the time from outside a script, running what falls due on the way, with the same stops as
// Idle.
void SimWorld::Advance(Millis ms) {
    waitUntil_ = clock_.Now() + ms;
    const std::vector<ScriptStep>* saved = steps_;
    // Without steps, an application that waits during this call cannot go on and play the script
    // from inside it.
    steps_ = nullptr;
    while (!finished_) {
        if (RunDueWork(nullptr)) continue;
        const Millis now = clock_.Now();
        if (waitUntil_ <= now) break;
        Millis due = 0;
        clock_.AdvanceClockTo(GlobalNextDue(due) && due < waitUntil_ ? std::max(due, now) : waitUntil_);
    }
    steps_ = saved;
    ReapEnded();
}

// ---- the script

int SimWorld::RunText(const std::string& script) {
    // Parse errors return 2 before any step is played. steps is local, which is enough because Run
    // drops its pointer before it returns.
    std::istringstream in(script);
    std::vector<ScriptStep> steps;
    std::string error;
    if (!ParseScript(in, steps, error)) {
        if (options_.Err) *options_.Err << "talvaron-sim: " << error << "\n";
        return 2;
    }
    return Run(steps);
}

// Starts at the first step with a clean exit code, but leaves finished_ as it is: in a world that
// has finished, another Run plays nothing. With KeepRunning several scripts can follow one another
// on the same copies.
int SimWorld::Run(const std::vector<ScriptStep>& steps) {
    steps_ = &steps;
    next_ = 0;
    scriptDone_ = false;
    exitCode_ = 0;
    while (!finished_ && !scriptDone_) Idle(nullptr);
    ReapEnded();
    steps_ = nullptr;
    return exitCode_;
}

// The step is echoed first, so its effects follow it in the transcript. The error is caught here
// because RunStep may be running inside a program's own loop, which the exception would otherwise
// unwind. Finish then stops the remaining steps.
void SimWorld::RunStep(const ScriptStep& step) {
    Print("> " + step.Text);
    try {
        DoStep(step.Words);
    } catch (const StepError& e) {
        if (options_.Err) *options_.Err << "talvaron-sim: line " << step.Line << ": " << e.message << "\n";
        exitCode_ = 2;
        Finish();
    }
}

ProgramCopy& SimWorld::Running() {
    ProgramCopy* c = FirstRunning();
    if (!c) throw StepError{"no copy of the program is running"};
    return *c;
}

TForm1& SimWorld::MainForm() { return *Running().Program->Form1; }

// The icon has to be both listed on the desktop and visible; null covers a copy that has no main
// form as well.
TrayIcon* SimWorld::ShownTray(const ProgramCopy& copy) {
    if (!copy.Program || !copy.Program->Form1) return nullptr;
    for (TrayIcon* icon : Model().Trays)
        if (icon == &copy.Program->Form1->Tray() && icon->Visible()) return icon;
    return nullptr;
}

void SimWorld::DoStep(const std::vector<std::string>& w) {
    // Each verb with the number of words its step has (the verb included; 0 when its handler
    // checks them itself) and its handler.
    struct Verb {
        std::string_view name;
        std::size_t words;
        void (SimWorld::*run)(const std::vector<std::string>&);
    };
    static constexpr Verb kVerbs[] = {
        {"start", 0, &SimWorld::StepStart},
        {"plug", 1, &SimWorld::StepPlug},
        {"unplug", 1, &SimWorld::StepUnplug},
        {"emulator", 0, &SimWorld::StepEmulator},
        {"report", 0, &SimWorld::StepReport},
        {"wait", 2, &SimWorld::StepWait},
        {"click", 0, &SimWorld::StepClick},
        {"hover", 0, &SimWorld::StepClick},
        {"tap", 0, &SimWorld::StepClick},
        {"slide", 0, &SimWorld::StepSlide},
        {"drag", 4, &SimWorld::StepDrag},
        {"menu", 0, &SimWorld::StepMenu},
        {"tray", 2, &SimWorld::StepTray},
        {"state", 1, &SimWorld::StepState},
        {"show", 0, &SimWorld::StepShow},
        {"frames", 1, &SimWorld::StepFrames},
        {"screenshot", 0, &SimWorld::StepScreenshot},
        {"color", 0, &SimWorld::StepColor},
        {"file", 0, &SimWorld::StepFile},
        {"remove", 0, &SimWorld::StepRemove},
        {"key", 0, &SimWorld::StepKey},
        {"type", 0, &SimWorld::StepType},
        {"focus", 0, &SimWorld::StepFocus},
        {"row", 0, &SimWorld::StepRow},
        {"activate", 0, &SimWorld::StepActivate},
        {"scale", 2, &SimWorld::StepScale},
        {"close", 2, &SimWorld::StepClose},
        {"press", 3, &SimWorld::StepPress},
    };
    // Expects at least the verb. hover and tap share the handler of click, which reads the verb
    // again to tell them apart.
    const std::string& verb = w[0];
    for (const Verb& v : kVerbs) {
        if (v.name != verb) continue;
        NeedWords(w, v.words);
        (this->*v.run)(w);
        return;
    }
    throw StepError{"unknown step '" + verb + "'"};
}

// n counts the verb, the message does not: for drag n is 4 and the text says 3.
void SimWorld::NeedWords(const std::vector<std::string>& w, std::size_t n) {
    if (n != 0 && w.size() != n) throw StepError{"'" + w[0] + "' takes " + std::to_string(n - 1) + " word(s)"};
}

void SimWorld::StepStart(const std::vector<std::string>& w) { Start(std::vector<std::string>(w.begin() + 1, w.end())); }

void SimWorld::StepPlug(const std::vector<std::string>&) { Plug(); }

void SimWorld::StepUnplug(const std::vector<std::string>&) { Unplug(); }

// Moves no time itself. It only sets the end, such as 1500 for a wait of 500 at 1000, and Idle
// advances the clock there before it takes the next step.
void SimWorld::StepWait(const std::vector<std::string>& w) {
    long long ms = 0;
    if (!ParseInt(w[1], ms)) throw StepError{"'" + w[1] + "' is not a number"};
    if (ms < 0) throw StepError{"a wait cannot go back in time"};
    waitUntil_ = clock_.Now() + ms;
}

void SimWorld::StepMenu(const std::vector<std::string>& w) {
    // hover needs the entry's name as a third word, the other forms take two. The size is tested
    // first, so w[1] is not read when it is missing.
    NeedWords(w, w.size() >= 2 && w[1] == "hover" ? 3 : 2);
    auto& open = Model().OpenMenus;
    if (open.empty()) throw StepError{"no menu is open"};
    // The menu opened last is the one the step acts on.
    PopupMenu* menu = open.back();
    if (w[1] == "dismiss") {
        menu->Dismiss();
    } else if (w[1] == "hover") {
        // Rests the mouse on an entry: it is highlighted, and its submenu opens.
        if (!menu->Highlight(w[2])) throw StepError{"the open menu shows no entry '" + w[2] + "'"};
    } else {
        // Looking the entry up first separates a name that does not exist from one that cannot be
        // chosen now. The root is excluded because it is a container, not an entry the user could
        // pick.
        MenuItem* item = menu->Items.Find(w[1]);
        if (!item || item == &menu->Items) throw StepError{"the open menu has no entry '" + w[1] + "'"};
        if (!menu->Choose(w[1])) throw StepError{"the entry '" + w[1] + "' cannot be chosen now"};
    }
}

// A double click arrives with the second press still held, so the flag is set before the handler
// runs. If the handler waits, Idle releases the button; if it returns at once, the release is done
// here. Clearing the flag makes sure only one of them does it.
void SimWorld::StepTray(const std::vector<std::string>& w) {
    TrayIcon* shown = ShownTray(Running());
    if (!shown) throw StepError{"the tray icon is not shown"};
    TrayIcon& tray = *shown;
    if (w[1] == "dblclick") {
        const MouseButton primary = desktop_.ButtonsSwapped() ? MouseButton::Right : MouseButton::Left;
        desktop_.PressButton(primary);
        desktop_.ReleaseButton(primary);
        desktop_.PressButton(primary);
        releasePending_ = true;
        tray.UserDoubleClick();
        if (releasePending_) {
            releasePending_ = false;
            desktop_.ReleaseButton(primary);
        }
    } else if (w[1] == "menu") {
        tray.UserRightClick();
    } else {
        throw StepError{"unknown tray action '" + w[1] + "'"};
    }
}

// Gathers the window, the picture and the skin that a name stands for. Both pages live in the main
// window with pictures of their own, so an item's place has to be counted from the picture, not
// from the form. show and screenshot pass false for mustBeShown to get at hidden windows too.
SimWorld::Target SimWorld::WindowNamed(const std::string& name, bool mustBeShown) {
    const TForm1& form = MainForm();
    auto part = [&form](TForm1::Part p) { return Target{&form.MainWindow(), &form.PictureOf(p), form.SkinOf(p)}; };
    Target t;
    if (name == "main") {
        t = part(TForm1::Part::Main);
    } else if (name == "buttons") {
        t = part(TForm1::Part::ButtonPage);
        if (mustBeShown && form.ShownPage() != kPageButtons) throw StepError{"the button page is not shown"};
    } else if (name == "dpi") {
        t = part(TForm1::Part::DpiPage);
        if (mustBeShown && form.ShownPage() != kPageDpi) throw StepError{"the DPI page is not shown"};
    } else if (name == "hint") {
        TFormHint* hint = Running().Program->FormHint.get();
        if (!hint || !hint->HintSkin()) throw StepError{"the message box is not open"};
        t = {&hint->HintWindow(), &hint->HintPicture(), hint->HintSkin()};
    } else if (name == "setup") {
        TFormSetup* setup = OpenSetup();
        t = {&setup->SetupWindow(), &setup->SetupPicture(), setup->SetupSkin()};
    } else {
        throw StepError{"unknown window '" + name + "'"};
    }
    if (!t.skin) throw StepError{"window '" + name + "' has no skin"};
    if (mustBeShown && (!t.form->Visible() || t.form->Minimized())) throw StepError{"window '" + name + "' is not shown"};
    return t;
}

// x and y are desktop coordinates. The cover test comes before any input, so a refused click
// leaves the pointer and the buttons as they were. With swapped buttons the right one acts as the
// primary.
void SimWorld::ClickAt(const Form& form, int x, int y, bool queued) {
    if (desktop_.WindowFromPoint({x, y}) != &form) throw StepError{"the point is covered by another window"};
    const MouseButton primary = desktop_.ButtonsSwapped() ? MouseButton::Right : MouseButton::Left;
    // A tap: the move, the press and the release are all waiting when the program gets to them.
    desktop_.SetInputQueued(queued);
    desktop_.MoveCursor(x, y);
    desktop_.PressButton(primary);
    desktop_.ReleaseButton(primary);
    // Switched back so that later steps deliver their input at once again.
    desktop_.SetInputQueued(false);
}

void SimWorld::StepClick(const std::vector<std::string>& w) {
    if (w.size() < 3) throw StepError{"'" + w[0] + "' needs a window and an item"};
    Target t = WindowNamed(w[1], true);
    const TSkinButton* b = t.skin->FindButton(w[2]);
    if (!b) throw StepError{"window '" + w[1] + "' has no item '" + w[2] + "'"};
    PixelRect r = b->Main.Rect;
    // The middle of the item is the default target, in the picture's coordinates.
    int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    if (w[0] != "hover" && w.size() > 3) {
        if (w[3] == "up" || w[3] == "down") {
            if (w.size() != 4) throw StepError{"too many words"};
            if (b->Kind != skSpin) throw StepError{"'" + w[2] + "' is not a spin field"};
            // In the list of a spin field's zones, 1 is the up arrow and 2 the down arrow.
            r = b->Spin.Zones[w[3] == "up" ? 1 : 2].Rect;
            x = (r.left + r.right) / 2;
            y = (r.top + r.bottom) / 2;
        } else if (w[3] == "at" && w.size() == 6) {
            long long dx = 0, dy = 0;
            if (!ParseInt(w[4], dx) || !ParseInt(w[5], dy)) throw StepError{"'at' needs two numbers"};
            // DX and DY count from the item's top left corner, not from its middle: for an item at
            // 20, at 5 gives 25.
            x = r.left + static_cast<int>(dx);
            y = r.top + static_cast<int>(dy);
        } else {
            throw StepError{"expected 'up', 'down' or 'at DX DY' after the item"};
        }
    } else if (w.size() != 3) {
        throw StepError{"too many words"};
    }
    // Turns the picture's coordinates into desktop ones: with the form at 100, the picture at 10
    // inside it and x at 40, the pointer goes to 150.
    const int sx = t.form->Left() + t.picture->Left() + x, sy = t.form->Top() + t.picture->Top() + y;
    if (!t.picture->Enabled()) throw StepError{"window '" + w[1] + "' does not take input now"};
    // While the message box is open, only its own window may be clicked or hovered over.
    TFormHint* box = Running().Program->FormHint.get();
    if (box && box->IsOpen() && t.form != &box->HintWindow())
        throw StepError{"window '" + w[1] + "' is behind the open message box"};
    if (w[0] == "hover") {
        desktop_.MoveCursor(sx, sy);
        return;
    }
    ClickAt(*t.form, sx, sy, w[0] == "tap");
}

// Works like a hand on the slider: takes the thumb, drags it and lets go. The target is found by
// asking SliderValueAt about each pixel, so no reverse formula has to be kept in step with it.
void SimWorld::StepSlide(const std::vector<std::string>& w) {
    if (w.size() != 4) throw StepError{"'slide' needs a window, an item and a value"};
    Target t = WindowNamed(w[1], true);
    const TSkinButton* b = t.skin->FindButton(w[2]);
    if (!b) throw StepError{"window '" + w[1] + "' has no item '" + w[2] + "'"};
    if (b->Kind != skSlider) throw StepError{"'" + w[2] + "' is not a slider"};
    long long value = 0;
    if (!ParseInt(w[3], value)) throw StepError{"'" + w[3] + "' is not a number"};
    // The points of the track that mean the value; the middle one of them is the target.
    std::vector<Point> hits;
    // A slider without a track area of its own is searched over its whole rectangle.
    const PixelRect area = b->Slider.Track.Rect.IsEmpty() ? b->Main.Rect : b->Slider.Track.Rect;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            int v = 0;
            if (SliderValueAt(*b, x, y, v) && v == value && HitTestZone(*b, b->Slider.Track, x, y)) hits.push_back({x, y});
        }
    if (hits.empty()) throw StepError{"the slider '" + w[2] + "' cannot show " + w[3]};
    const Point to = hits[hits.size() / 2];
    const PixelRect thumb = b->Slider.Thumb.Rect;
    const int ox = t.form->Left() + t.picture->Left(), oy = t.form->Top() + t.picture->Top();
    const MouseButton primary = desktop_.ButtonsSwapped() ? MouseButton::Right : MouseButton::Left;
    const Point from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    desktop_.MoveCursor(ox + from.x, oy + from.y);
    desktop_.PressButton(primary);
    // Four moves with the button held, each a quarter of the way: from 10 to 50 the pointer passes
    // 20, 30 and 40. Multiplying before dividing makes the last move land exactly on the target.
    for (int i = 1; i <= 4; ++i)
        desktop_.MoveCursor(ox + from.x + (to.x - from.x) * i / 4, oy + from.y + (to.y - from.y) * i / 4);
    desktop_.ReleaseButton(primary);
}

void SimWorld::StepDrag(const std::vector<std::string>& w) {
    Target t = WindowNamed(w[1], true);
    long long dx = 0, dy = 0;
    if (!ParseInt(w[2], dx) || !ParseInt(w[3], dy)) throw StepError{"'drag' needs two numbers"};
    // The window is taken by a point of its surface that no item covers: a press there moves it.
    const int ox = t.form->Left() + t.picture->Left(), oy = t.form->Top() + t.picture->Top();
    // The point must also belong to this window on the desktop, so places covered by another
    // window are ruled out.
    auto bare = [&](int x, int y) {
        for (const TSkinButton& b : t.skin->Controls()) {
            const PixelRect& r = b.Main.Rect;
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return false;
        }
        return desktop_.WindowFromPoint({ox + x, oy + y}) == t.form;
    };
    Point from{-1, -1};
    // The inner break leaves one row only; from.x at 0 or more then ends the outer loop, so the
    // first bare point from the top is used.
    for (int y = 0; y < t.picture->Height() && from.x < 0; ++y)
        for (int x = 0; x < t.picture->Width(); ++x)
            if (bare(x, y)) {
                from = {x, y};
                break;
            }
    if (from.x < 0) throw StepError{"window '" + w[1] + "' has no bare surface to take it by"};
    const int left = t.form->Left(), top = t.form->Top();
    const MouseButton primary = desktop_.ButtonsSwapped() ? MouseButton::Right : MouseButton::Left;
    desktop_.MoveCursor(ox + from.x, oy + from.y);
    desktop_.PressButton(primary);
    // ox and oy keep the position from before the press. The form moves along with the pointer, so
    // reading it again here would add the distance already covered a second time.
    for (int i = 1; i <= 4; ++i)
        desktop_.MoveCursor(ox + from.x + static_cast<int>(dx * i / 4), oy + from.y + static_cast<int>(dy * i / 4));
    desktop_.ReleaseButton(primary);
    // Checked after the release, so that no button stays down when the step fails. The window has
    // to have moved by exactly DX and DY.
    if (t.form->Left() != left + dx || t.form->Top() != top + dy)
        throw StepError{"window '" + w[1] + "' did not follow the pointer"};
}

// Reports on the first running copy. With none running, a single line is printed and the step
// still succeeds, so a script can check that the program has ended.
void SimWorld::StepState(const std::vector<std::string>&) {
    ProgramCopy* c = FirstRunning();
    if (!c) {
        Print("running: no");
        return;
    }
    const TForm1& f = *c->Program->Form1;
    Print("running: yes");
    const TrayIcon& tray = f.Tray();
    std::string trayState = "hidden";
    // An empty icon counts as unplugged, like the one loaded from the unplug file; whatever else
    // is shown counts as connected.
    if (tray.Visible())
        trayState = tray.CurrentIcon().Empty() || tray.CurrentIcon().Source().filename() == "IconUnplug.ico"
                        ? "unplugged"
                        : "connected";
    Print("tray: " + trayState);
    // The tooltip's lines, one after the other as the notification line writes title and text.
    std::string tooltip = Utf16ToUtf8(tray.Hint());
    // The replacement contains no line break, so searching on from the same place finds the next
    // one and the loop ends.
    for (std::size_t at = tooltip.find('\n'); at != std::string::npos; at = tooltip.find('\n', at))
        tooltip.replace(at, 1, " | ");
    Print("tray hint: " + tooltip);
    MenuItem* config = tray.Menu ? tray.Menu->Items.Find("Config") : nullptr;
    Print(std::string("config item: ") + (config && config->Enabled ? "enabled" : "disabled"));
    Print(std::string("main window: ") + (f.MainWindow().Visible() ? "visible" : "hidden"));
    Print(std::string("page: ") + (f.ShownPage() == kPageDpi ? "dpi" : "buttons"));
    const ProfileTable& p = c->Program->Profiles;
    // Profiles are counted from 0 inside the program and printed from 1.
    Print("displayed profile: " + std::to_string(p.DisplayedProfile + 1));
    Print("current profile: " + std::to_string(p.CurrentProfile + 1));
    Print("language: " + std::to_string(c->Program->Settings.Language));
    // The question mark stays when the skin has no Battery item or its gauge has no value yet,
    // which a negative number marks.
    std::string battery = "?";
    if (const TSkin* main = f.SkinOf(TForm1::Part::Main))
        if (const TSkinButton* g = main->FindButton("Battery"); g && g->Gauge.Value >= 0)
            battery = std::to_string(GaugeTextPercent(g->Gauge.Value, g->Gauge.Min, g->Gauge.Max));
    Print("battery: " + battery);
    std::string windows;
    TFormHint* hint = c->Program->FormHint.get();
    // Lists the windows of this copy alone, in the order the desktop gives them; the windows of
    // other copies match no name and are left out.
    for (Form* w : desktop_.VisibleWindows()) {
        TFormSetup* setup = c->Program->FormSetup.get();
        const char* name = w == &f.MainWindow()                ? "main"
                           : (hint && w == &hint->HintWindow())       ? "hint"
                           : (setup && w == &setup->SetupWindow())     ? "setup"
                                                                : nullptr;
        if (name) windows += std::string(windows.empty() ? "" : " ") + name;
    }
    Print("windows: " + windows);
}

// Fixed words are tried first, and a word that is none of them is taken as a window's name. keys
// and access need a third word, so they are handled before the word count is checked.
void SimWorld::StepShow(const std::vector<std::string>& w) {
    if (w.size() == 3 && w[1] == "keys") {
        ShowKeys(w[2]);
        return;
    }
    if (w.size() == 3 && w[1] == "access") {
        ShowAccess(w[2]);
        return;
    }
    if (w.size() != 2) throw StepError{"'show' needs one word"};
    if (w[1] == "menu") {
        auto& open = Model().OpenMenus;
        if (open.empty()) throw StepError{"no menu is open"};
        // A std::function because the lambda calls itself for submenus, two blanks deeper each
        // time. A hidden entry is skipped together with what lies below it.
        std::function<void(const MenuItem&, int)> list = [&](const MenuItem& parent, int depth) {
            for (auto& it : parent.Items()) {
                if (!it->Visible) continue;
                std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
                if (it->IsSeparator()) {
                    Print(indent + "-");
                    continue;
                }
                std::string flags;
                if (it->Checked) flags += "checked";
                if (!it->Enabled) flags += std::string(flags.empty() ? "" : " ") + "disabled";
                Print(indent + it->Name + "\t" + Utf16ToUtf8(it->Caption) + (flags.empty() ? "" : "\t" + flags));
                list(*it, depth + 1);
            }
        };
        list(open.back()->Items, 0);
        return;
    }
    if (w[1] == "color") {
        Print("color dialog: " + Hex6(OpenColorDialog().Color));
        return;
    }
    if (w[1] == "pointer") {
        const auto& v = Model().Pointer.Current;
        Print("pointer speed: " + std::to_string(v.Speed));
        Print(std::string("enhance pointer precision: ") + (v.Mouse.Acceleration != 0 ? "on" : "off") + " (thresholds " +
              std::to_string(v.Mouse.Threshold1) + " " + std::to_string(v.Mouse.Threshold2) + ")");
        Print("double-click time: " + std::to_string(v.DoubleClickMs));
        // One special value stands for scrolling by a whole page and is printed in words, not as a
        // number.
        Print("wheel scroll lines: " + (v.WheelLines == kWheelPageScroll ? std::string("one page")
                                                                          : std::to_string(v.WheelLines)));
        return;
    }
    if (w[1] == "file") {
        ShowFileDialog();
        return;
    }
    if (w[1] == "setup") {
        const TFormSetup* setup = Running().Program->FormSetup.get();
        // A closed setup window is an answer here, not an error, so this comes before WindowNamed.
        if (!setup || !setup->IsOpen()) {
            // Nothing of the window is left on the desktop, and no keyboard hook of any window.
            Print("setup window: closed");
            Print("keyboard hooks: " + std::to_string(Model().KeyboardHooks.size()));
            return;
        }
    }
    Target t = WindowNamed(w[1], false);
    for (const TSkinButton& b : t.skin->Controls()) {
        std::string flags = b.Checked ? "checked" : "unchecked";
        flags += b.Enabled ? " enabled" : " disabled";
        if (!b.Active) flags += " inactive";
        if (b.Kind == skSpin) flags += " value=" + std::to_string(b.Spin.Value);
        if (b.Kind == skSlider) flags += " value=" + std::to_string(b.Slider.Value);
        if (b.Kind == skGauge) flags += " value=" + std::to_string(b.Gauge.Value);
        if (b.Kind == skSwatch) flags += " color=" + Hex6(b.SwatchColor);
        Print(b.Name + "\t" + Utf16ToUtf8(b.Caption) + "\t" + flags);
    }
    if (w[1] == "setup") ShowSetupControls();
}

// Answers the open file dialog: `file PATH` (relative to the program folder, or absolute;
// backslashes separate folders as on Windows) or `file cancel`. A name the dialog refuses leaves it
// open; the refusal shows in the transcript.
void SimWorld::StepFile(const std::vector<std::string>& w) {
    auto& open = Model().OpenFileDialogs;
    if (open.empty()) throw StepError{"no file dialog is open"};
    if (w.size() != 2) throw StepError{"'file' needs a path or 'cancel'"};
    FileDialog& dialog = *open.back();
    if (w[1] == "cancel") {
        dialog.Cancel();
        return;
    }
    dialog.Choose(ProgramPath(w[1]));
}

// Relative paths start at the program folder: skins\a.bmp becomes skins/a.bmp below it. Parts such
// as .. are left in place; StepRemove resolves them itself.
std::filesystem::path SimWorld::ProgramPath(std::string text) const {
    std::replace(text.begin(), text.end(), '\\', '/');
    std::filesystem::path p = PathFromUtf8(text);
    if (p.is_relative()) p = options_.ProgramFolder / p;
    return p;
}

void SimWorld::StepRemove(const std::vector<std::string>& w) {
    if (w.size() != 2) throw StepError{"'remove' needs a path"};
    // Only what lies inside the program folder (the folder itself excepted) can be removed.
    const std::filesystem::path p = ProgramPath(w[1]).lexically_normal();
    // Both paths are normalised before they are compared. With /p as the folder, a/../../x becomes
    // /x, which is ../x seen from /p and is refused; a dot stands for the folder itself.
    const std::filesystem::path inside = p.lexically_relative(options_.ProgramFolder.lexically_normal());
    if (inside.empty() || inside == "." || *inside.begin() == "..")
        throw StepError{"'" + w[1] + "' is not inside the program folder"};
    // The error code makes failures end as a StepError with the path in it; RunStep does not catch
    // filesystem exceptions.
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) throw StepError{"there is no '" + w[1] + "' to remove"};
    std::filesystem::remove_all(p, ec);
    if (ec) throw StepError{"'" + w[1] + "' cannot be removed: " + ec.message()};
}

void SimWorld::ShowFileDialog() {
    auto& open = Model().OpenFileDialogs;
    if (open.empty()) throw StepError{"no file dialog is open"};
    const FileDialog& d = *open.back();
    Print(std::string("file dialog: ") + (d.DialogKind() == FileDialog::Kind::Open ? "open" : "save"));
    Print("filter: " + Utf16ToUtf8(d.Filter));
    Print("default extension: " + Utf16ToUtf8(d.DefaultExt));
    Print("folder: " + PathToUtf8(d.InitialDir));
    std::string options;
    const std::pair<unsigned, const char*> names[] = {{kOfHideReadOnly, "hide-read-only"},
                                                      {kOfPathMustExist, "path-must-exist"},
                                                      {kOfFileMustExist, "file-must-exist"},
                                                      {kOfEnableSizing, "sizing"}};
    // Only the bits in the table are named; others that are set do not show.
    for (const auto& [bit, name] : names)
        if (d.Options & bit) options += std::string(options.empty() ? "" : " ") + name;
    Print("options: " + options);
}

void SimWorld::StepFrames(const std::vector<std::string>&) {
    // Prints what was added since the last frames step: with 3 seen and 5 recorded, those at 3 and
    // 4. A second step right after it prints nothing.
    for (std::size_t i = framesSeen_; i < emulator_.Frames.size(); ++i) Print(FrameText(emulator_.Frames[i].Frame));
    framesSeen_ = emulator_.Frames.size();
}

ColorDialog& SimWorld::OpenColorDialog() {
    auto& open = Model().OpenColorDialogs;
    if (open.empty()) throw StepError{"no colour dialog is open"};
    return *open.back();
}

void SimWorld::StepColor(const std::vector<std::string>& w) {
    ColorDialog& dialog = OpenColorDialog();
    if (w.size() == 2 && w[1] == "cancel") {
        dialog.Cancel();
        return;
    }
    if (w.size() != 4) throw StepError{"'color' needs a red, a green and a blue value (0..255), or 'cancel'"};
    std::uint8_t c[3] = {};
    // The three values are checked before the dialog hears of them, so a bad one chooses no
    // colour.
    for (int i = 0; i < 3; ++i) {
        long long v = 0;
        if (!ParseInt(w[1 + i], v) || v < 0 || v > 255) throw StepError{"'" + w[1 + i] + "' is not a value 0..255"};
        c[i] = static_cast<std::uint8_t>(v);
    }
    dialog.Choose(MakeColor(c[0], c[1], c[2]));
}

// Applies its words from left to right, so one step can set several faults, as in latency 20
// no-echo. They stay set over later steps until none clears them.
void SimWorld::StepEmulator(const std::vector<std::string>& w) {
    if (w.size() < 2) throw StepError{"'emulator' needs a fault"};
    auto number = [&](std::size_t i) {
        long long v = 0;
        // i is already at the number when this runs, so w[i - 1] in the message is the fault it
        // belongs to. The bounds test covers a fault that ends the line.
        if (i >= w.size() || !ParseInt(w[i], v) || v < 0) throw StepError{"'" + w[i - 1] + "' needs a number"};
        return v;
    };
    // Command numbers of the faults count from the next command the receiver takes.
    emulator_.CommandsReceived = 0;
    for (std::size_t i = 1; i < w.size(); ++i) {
        const std::string& f = w[i];
        if (f == "latency") {
            emulator_.Config.EchoLatency = number(++i);
        } else if (f == "no-echo") {
            emulator_.Faults.NoEcho = true;
        } else if (f == "late-echo") {
            emulator_.Faults.LateBy = number(++i);
            emulator_.Faults.LateEchoAt = 0;
        } else if (f == "unplug-after") {
            emulator_.Faults.UnplugAfter = static_cast<int>(number(++i));
        } else if (f == "never-confirm") {
            emulator_.Config.Confirm = ConfirmKind::Never;
        } else if (f == "none") {
            // Resets the latency and the confirming as well, since they are kept in the
            // configuration and not among the faults. Words after none in the same step still
            // apply.
            emulator_.Faults = EmulatorFaults{};
            emulator_.Config.EchoLatency = 0;
            emulator_.Config.Confirm = ConfirmKind::ByConfirmReport;
        } else {
            throw StepError{"unknown emulator fault '" + f + "'"};
        }
    }
}

void SimWorld::StepReport(const std::vector<std::string>& w) {
    if (w.size() < 2 || w.size() > 7) throw StepError{"'report' takes one to six bytes"};
    if (!pluggedInto_) throw StepError{"the receiver is not plugged in"};
    // The report id goes in front by itself, so the script gives only the bytes after it. They are
    // read as hex: 10 means 16. Short reports are then filled with zeros to the full length, so
    // report 10 2 sends the id, 16, 2 and zeros.
    std::vector<std::uint8_t> report = {kReceiverReportId};
    for (std::size_t i = 1; i < w.size(); ++i) {
        long long v = 0;
        if (!ParseInt(w[i], v, 16) || v < 0 || v > 255) throw StepError{"'" + w[i] + "' is not a byte in hex"};
        report.push_back(static_cast<std::uint8_t>(v));
    }
    while (report.size() < 1 + kDeviceReportSize) report.push_back(0);
    emulator_.SendRaw(report);
}

// The screen's scale is set anew (the window moved to another screen, or the user changed it).
void SimWorld::StepScale(const std::vector<std::string>& w) {
    long long percent = 0;
    // The limits are those of --scale, so a script can set no scale that the command line would
    // refuse.
    if (!ParseInt(w[1], percent) || percent < kMinScalePercent || percent > kMaxScalePercent)
        throw StepError{"'" + w[1] + "' is not a scale from " + std::to_string(kMinScalePercent) + " to " +
                        std::to_string(kMaxScalePercent) + " percent"};
    SetScreenDpi(desktop_, DpiOfScale(static_cast<int>(percent)));
}

// desktop is tested before the window names and captures the whole screen. The file name is used
// as written and not put below the program folder, unlike in file and remove; its ending selects
// PNG or BMP.
void SimWorld::StepScreenshot(const std::vector<std::string>& w) {
    if (w.size() != 3) throw StepError{"'screenshot' needs a window and a file"};
    Bitmap picture;
    if (w[1] == "desktop") {
        picture = CaptureDesktop(desktop_);
    } else {
        Target t = WindowNamed(w[1], false);
        picture = CaptureWindow(*t.form);
    }
    if (!WritePicture(w[2], picture)) throw StepError{"cannot write '" + w[2] + "'"};
}

}  // namespace talvaron::sim
