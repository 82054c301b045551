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

// Names follow the language; a focus move and a value change are told to the reader.
TEST_F(Accessibility, NamesFollowTheLanguageAndFocusAndValueChangesAreTold) {
    ASSERT_EQ(Play(kOpen), 0) << err.str();
    Form* window = nullptr;
    for (Form* f : World().SharedDesktop().VisibleWindows())
        if (f == &World().FirstRunning()->Program->Form1->MainWindow()) window = f;
    ASSERT_NE(window, nullptr);
    std::vector<std::string> told;
    window->Accessible.Notify = [&](AccessibleWindow::Change change, std::size_t index) {
        const std::vector<AccessibleItem> items = window->Accessible.Items();
        const std::string name = index < items.size() ? Utf16ToUtf8(items[index].name) : "?";
        told.push_back(change == AccessibleWindow::Change::Focus   ? "focus " + name
                       : change == AccessibleWindow::Change::Value ? "value " + name
                                                                   : std::string("names"));
    };
    // Tab to the pointer-speed slider (the 23rd stop) and move it; then Russian.
    std::string keys;
    for (int i = 0; i < 23; ++i) keys += "key 0x09\n";
    ASSERT_EQ(Play(keys + "key 0x27\nclick main Language\nmenu LanguageRussian\nshow access main\n"), 0) << err.str();
    ASSERT_GE(told.size(), 25u);
    EXPECT_EQ(told[0], "focus Website");
    EXPECT_EQ(told[22], "focus Mouse Point Speed");
    EXPECT_EQ(told[23], "value Mouse Point Speed");
    EXPECT_EQ(told.back(), "names");
    EXPECT_TRUE(Said("  push button \"Закрыть\" action=press")) << out.str();
    EXPECT_TRUE(Said("  push button \"Свернуть\" action=press"));
    window->Accessible.Notify = nullptr;
}

}  // namespace
}  // namespace talvaron::test
