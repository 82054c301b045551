// What the skinned windows tell a screen reader, on the in-memory desktop: each control with its
// role, name (pictures named in the current language), states, value and default action; a press
// through it does what a click does; names follow the language, and focus moves and value
// changes are told.
#include "scenario_fixture.h"

#include "app/main_form.h"

namespace talvaron::test {
namespace {

using Accessibility = ScenarioTest;

const std::string kOpen = "start\nplug\nwait 300\n";

// The main window as a screen reader reads it: a table of lines that must be there.
TEST_F(Accessibility, MainWindowTellsEveryControlWithRoleNameStatesAndValue) {
    ASSERT_EQ(Play(kOpen + "report 75 d8\nwait 10\nshow access main\n"), 0) << err.str();
    for (const char* line : {
             "window \"Talvaron Wireless Gaming Mouse\"",
             "  push button \"Website\" action=press",
             "  push button \"Minimise\" action=press",
             "  push button \"Close\" action=press",
             "  page tab \"GENERAL\" checked action=press",
             "  page tab \"DPI / LIGHT\" action=press",
             "  page tab \"Profile1\" checked action=press",
             "  push button \"Middle Button\" action=press",
             "  static text \"POLLING RATE\"",
             "  radio button \"125 Hz\" checked action=press",
             "  check box \"Enhance Pointer Precision\" action=press",
             "  slider \"Mouse Point Speed\" value=0 (-4..5)",
             "  spin box \"Mouse Point Speed\" value=0 (-4..5) text=\"0\"",
             "  radio button \"1200\" checked action=press",
             "  push button \"Restore\" action=press",
             "  push button \"Apply\" action=press",
         })
        EXPECT_TRUE(Said(line)) << line << "\n" << out.str();
    // The battery gauge tells its percentage.
    EXPECT_NE(out.str().find("  progress bar \"Battery\" value="), std::string::npos) << out.str();
    // Nothing the reader would have to guess at: every control has a name.
    EXPECT_EQ(out.str().find(" \"\""), std::string::npos) << out.str();
}

// A press through the screen reader on "Restore" opens the message box, whose controls are told
// in turn (its close picture named); Esc there answers no.
TEST_F(Accessibility, PressOnRestoreOpensTheMessageBoxWhichTellsItsControls) {
    ASSERT_EQ(Play(kOpen + "press main Restore\nstate\nshow access hint\nkey 0x1B\nwait 3000\nstate\n"), 0) << err.str();
    EXPECT_TRUE(Said("windows: hint main")) << out.str();
    EXPECT_TRUE(Said("  push button \"Close\" action=press"));
    EXPECT_TRUE(Said("  push button \"OK\" action=press"));
    EXPECT_TRUE(Said("  push button \"Cancel\" action=press"));
    EXPECT_TRUE(Said("  static text \"Reset current profile to factory settings\""));
}

// On the DPI page every control has a name: each level's colour swatch, check box and spin its
// own (the level in use too, disabled), the label beside a swatch its caption, the light's sliders
// and the steps beside them.
TEST_F(Accessibility, DpiPageControlsAllHaveNames) {
    ASSERT_EQ(Play(kOpen + "click main \"DPI Page\"\nshow access main\n"), 0) << err.str();
    for (const char* line : {
             "  push button \"Colour of DPI level 3\" action=press",
             "  static text \"Profile3\"",
             "  check box \"Use DPI level 3\" checked action=press",
             "  check box \"Use DPI level 2\" checked disabled",  // the level in use, told though it cannot be worked
             "  spin box \"DPI of level 3\" value=2 (0..5) text=\"1600\"",
             "  slider \"Brightness\" value=2 (0..3)",
             "  radio button \"Brightness 2\" checked action=press",
             "  slider \"Breathing speed\" value=2 (0..3)",
             "  radio button \"Steady light\" action=press",
             "  radio button \"Breathing light\" checked action=press",
             "  check box \"DPI indicator\" action=press",
         })
        EXPECT_TRUE(Said(line)) << line << "\n" << out.str();
    EXPECT_EQ(out.str().find("level Mode"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find(" \"\""), std::string::npos) << "a control without a name\n" << out.str();
}

// An open menu is read after its window: each entry with its caption, the check mark of the
// current choice, the highlight as the focus (it follows the keys) and its submenu's entries.
TEST_F(Accessibility, AnOpenMenuIsReadWithItsEntries) {
    ASSERT_EQ(Play(kOpen + "click main Language\nkey 0x28\nkey 0x28\nshow access menu\nmenu dismiss\n"
                           "click buttons Btn2\nmenu hover Editor\nshow access main\nmenu dismiss\n"),
              0)
        << err.str();
    for (const char* line : {
             "popup menu",
             "  menu item \"English\" checked action=press",
             "  menu item \"中文(简体)\" focused action=press",
             "  menu item \"Russian\" action=press",
             "  push button \"Right Click\" focused action=press",
             "  menu item \"Macro Manager\" action=press",
             "  menu item \"Edit\" focused submenu",
             "    menu item \"Copy\" action=press",
             "  menu item \"Disable\" action=press",
         })
        EXPECT_TRUE(Said(line)) << line << "\n" << out.str();
}

// What the main window tells its screen reader, one line per event: "value NAME VALUE", "checked NAME",
// "focus NAME", "names", ... (a control without a name as "#INDEX").
class Told {
public:
    explicit Told(Form& window) : window_(window) {
        window_.Accessible.Notify = [this](AccessibleWindow::Change change, std::size_t index) {
            const std::vector<AccessibleItem> items = window_.Accessible.Items();
            std::string name = index < items.size() ? Utf16ToUtf8(items[index].name) : "?";
            if (name.empty()) name = "#" + std::to_string(index);
            switch (change) {
            case AccessibleWindow::Change::Focus: lines.push_back("focus " + name); break;
            case AccessibleWindow::Change::Value:
                lines.push_back("value " + name + " " + (index < items.size() ? std::to_string(items[index].value) : "?"));
                break;
            case AccessibleWindow::Change::Checked: lines.push_back("checked " + name); break;
            case AccessibleWindow::Change::Disabled: lines.push_back("disabled " + name); break;
            case AccessibleWindow::Change::Pressed: lines.push_back("pressed " + name); break;
            case AccessibleWindow::Change::Name: lines.push_back("name " + name); break;
            case AccessibleWindow::Change::Names: lines.push_back("names"); break;
            case AccessibleWindow::Change::Items: lines.push_back("items"); break;
            }
        };
    }
    ~Told() { window_.Accessible.Notify = nullptr; }
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::size_t Count(const std::string& line) const { return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line)); }
    std::string All() const {
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return all;
    }
    std::vector<std::string> lines;

private:
    Form& window_;
};

Form& MainWindowOf(sim::SimWorld& world) { return const_cast<Form&>(world.FirstRunning()->Program->Form1->MainWindow()); }

// Names follow the language; a focus move and a key's value change are told to the reader.
TEST_F(Accessibility, NamesFollowTheLanguageAndFocusAndValueChangesAreTold) {
    ASSERT_EQ(Play(kOpen), 0) << err.str();
    Told told(MainWindowOf(World()));
    // Tab to the pointer-speed slider (the 23rd stop) and move it; then Russian.
    std::string keys;
    for (int i = 0; i < 23; ++i) keys += "key 0x09\n";
    ASSERT_EQ(Play(keys + "key 0x27\nclick main Language\nmenu LanguageRussian\nshow access main\n"), 0) << err.str();
    std::vector<std::string> focus;
    for (const std::string& l : told.lines)
        if (l.rfind("focus ", 0) == 0) focus.push_back(l);
    ASSERT_GE(focus.size(), 23u) << told.All();
    EXPECT_EQ(focus[0], "focus Website");
    EXPECT_EQ(focus[22], "focus Mouse Point Speed");
    // One value event for the slider and one for the spin field beside it, which follows it.
    EXPECT_EQ(told.Count("value Mouse Point Speed 1"), 2u) << told.All();
    EXPECT_TRUE(told.Has("names")) << told.All();
    EXPECT_TRUE(told.Has("name Закрыть")) << told.All();
    EXPECT_TRUE(Said("  push button \"Закрыть\" action=press")) << out.str();
    EXPECT_TRUE(Said("  push button \"Свернуть\" action=press"));
}

// Whatever changes a value or a state (the mouse, a profile switch, the mouse's own reports),
// the reader hears of it once per change, as it does for keys.
TEST_F(Accessibility, EveryChangeOfAValueOrStateIsTold) {
    struct Case {
        const char* what;
        std::string before;  // played before the reader listens
        std::string steps;
        std::vector<std::pair<std::string, std::size_t>> told;  // a line and how often it is told
    };
    // The pointer speed's slider and its spin field share their name.
    const Case cases[] = {
        {"a slider dragged along its track", "", "slide buttons \"Slider Pointer Speed\" -4\n",
         {{"value Mouse Point Speed -4", 2}, {"focus Mouse Point Speed", 1}}},
        {"a spin field's arrow", "", "click buttons \"Spin Pointer Speed\" up\n",
         {{"value Mouse Point Speed 1", 2}, {"focus Mouse Point Speed", 1}}},
        {"a profile switch sets the values", "slide buttons \"Slider Pointer Speed\" -4\n", "click main Profile2\n",
         {{"value Mouse Point Speed 0", 2}, {"checked Profile1", 1}, {"checked Profile2", 1}}},
        {"the mouse reports another DPI level", "", "report 76 03\nwait 10\n", {{"checked 1200", 1}, {"checked 2400", 1}}},
        {"a battery report", "", "report 75 e0\nwait 10\n", {{"value Battery 27", 1}}},
        {"the same battery level again", "report 75 e0\nwait 10\n", "report 75 e0\nwait 10\nreport 75 e0\nwait 10\n",
         {{"value Battery 27", 0}}},
        {"a check box clicked", "", "click buttons \"Enhance pointer precision\"\n",
         {{"checked Enhance Pointer Precision", 1}}},
        {"a button pressed and let go", "", "click main BUTTON_APPLY\nwait 3000\n", {{"pressed Apply", 2}, {"focus Apply", 1}}},
        {"a level switched off disables its radio", "click main \"DPI Page\"\n", "click dpi DPICheck3\n", {{"disabled 1600", 1}}},
        {"another page", "", "click main \"DPI Page\"\n", {{"items", 1}, {"checked DPI / LIGHT", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnWorld own(true);
        ASSERT_TRUE(own.Plays(kOpen + c.before + "wait 10\n"));
        Told told(MainWindowOf(own.world));
        ASSERT_TRUE(own.Plays(c.steps));
        for (const auto& [line, times] : c.told) EXPECT_EQ(told.Count(line), times) << line << "\n" << told.All();
    }
}

}  // namespace
}  // namespace talvaron::test
