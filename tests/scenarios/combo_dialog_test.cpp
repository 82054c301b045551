// The key-combination dialog through the running program: modifier switches and a key captured
// through the keyboard hook, what the button then shows and what Apply sends for it, and the
// hook that withholds keys from other programs only while the dialog captures.
#include "scenario_fixture.h"
#include "frame_text.h"

#include <algorithm>
#include <cstdio>

#include "app/main_form.h"
#include "device/device_profile.h"
#include "device/function_templates.h"
#include "device/profile_files.h"
#include "macros/setup_form.h"
#include "records/key_numbers.h"

namespace talvaron::test {
namespace {

using ComboDialog = ScenarioTest;

constexpr std::uint8_t kA = 0x01, kF5 = 0x49, kPad4 = 0x61;

// Each case opens the dialog on button 3 ("Middle Button"), acts, confirms with OK and applies;
// the button's text and the frames of its key sequence are what the mouse gets.
TEST_F(ComboDialog, CombinationsReachTheButtonAndTheMouse) {
    const std::string lc = Code(kKeyLeftCtrl), ls = Code(kKeyLeftShift), la = Code(kKeyLeftAlt), lw = Code(kKeyLeftWin);
    struct Case {
        const char* name;
        std::string steps;
        const char* text;
        std::vector<std::string> frames;  // empty: the button keeps its function and sends it as before
    };
    const Case cases[] = {
        {"Ctrl+Shift+A", "click setup Ctrl\nclick setup Shift\nfocus setup keyboard\nkey A\n", "Ctrl+Shift+A",
         {"51 00 02 06 5c 07", "51 04 00 00 00 00", "51 08 " + lc + " " + ls + " " + Code(kA) + " " + Code(kA),
          "51 0c " + ls + " " + lc + " 00 00"}},
        {"None and F5", "click setup Ctrl\nclick setup None\nfocus setup keyboard\nkey F5\n", "F5",
         {"51 00 02 02 58 01", "51 04 00 00 00 00", "51 08 " + Code(kF5) + " " + Code(kF5) + " 00 00"}},
        {"Alt+Win without a key", "click setup Alt\nclick setup Win+\n", "Alt+Win",
         {"51 00 02 04 5e 03", "51 04 00 00 00 00", "51 08 " + la + " " + lw + " " + lw + " " + la}},
        {"nothing chosen", "", "Middle Button", {"53 02 ff a5 " + Code(kKeyMouseMiddle) + " 00"}},
        {"left Ctrl as the key", "focus setup keyboard\nkey L-CTRL\n", "L-CTRL",
         {"51 00 02 02 58 01", "51 04 00 00 00 00", "51 08 " + lc + " " + lc + " 00 00"}},
        // Num Lock off: the 4 key of the pad reports the Left arrow's virtual key, not extended.
        {"pad 4 with Num Lock off", "focus setup keyboard\nkey 0x25\n", "NPAD 4",
         {"51 00 02 02 58 01", "51 04 00 00 00 00", "51 08 " + Code(kPad4) + " " + Code(kPad4) + " 00 00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnWorld own(true);
        ASSERT_TRUE(own.Plays("start\nplug\nwait 300\nclick buttons Btn3\nmenu HotKey\n" + c.steps +
                              "click setup BUTTON_OK\nstate\nshow buttons\nclick main BUTTON_APPLY\nwait 3000\n"));
        const std::string said = own.out.str();
        EXPECT_NE(said.find("windows: main\n"), std::string::npos) << "the dialog closed";
        EXPECT_NE(said.find(std::string("Btn3\t") + c.text + "\tunchecked enabled\n"), std::string::npos) << said;
        EXPECT_TRUE(ContainsRun(ReceivedFrames(own.world), c.frames));
    }
}

// The dialog shows what the button holds; a combination of modifiers only reopens with an empty
// key field; "None" turns the modifier switches off and unchecking it brings them back. (A script
// that ends while the dialog is open cancels it, so each script closes it.)
TEST_F(ComboDialog, ReopeningShowsTheStoredCombination) {
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick buttons Btn3\nmenu HotKey\nclick setup Alt\nclick setup Win+\n"
                   "focus setup keyboard\nkey B\nclick setup BUTTON_OK\nclick buttons Btn3\nmenu HotKey\nshow setup\n"
                   "focus setup keyboard\nclick setup BUTTON_CANCEL\nshow buttons\n"),
              0)
        << err.str();
    EXPECT_TRUE(Said("key field: \"B\" key 0x02 shown enabled"));
    EXPECT_TRUE(Said("Alt\t\tchecked enabled"));
    EXPECT_TRUE(Said("Win+\t\tchecked enabled"));
    EXPECT_TRUE(Said("Ctrl\t\tunchecked enabled"));
    EXPECT_TRUE(Said("Btn3\tAlt+Win+B\tunchecked enabled"));
    Take();
    ASSERT_EQ(Play("click buttons Btn4\nmenu HotKey\nclick setup Ctrl\nclick setup BUTTON_OK\nclick buttons Btn4\n"
                   "menu HotKey\nshow setup\nclick setup None\nshow setup\nclick setup None\nshow setup\n"
                   "click setup BUTTON_CANCEL\nshow buttons\n"),
              0)
        << err.str();
    const std::string s = Take();
    const auto first = s.find("key field: \"\" key 0x00 shown enabled");
    ASSERT_NE(first, std::string::npos) << s;
    const auto ctrlOn = s.find("Ctrl\t\tchecked enabled\n", first > 300 ? first - 300 : 0);
    const auto off = s.find("Ctrl\t\tunchecked disabled\n", first);
    ASSERT_NE(ctrlOn, std::string::npos) << s;
    ASSERT_NE(off, std::string::npos) << s;
    EXPECT_NE(s.find("Ctrl\t\tchecked enabled\n", off), std::string::npos) << "unchecking None restores the switches";
    EXPECT_NE(s.find("Btn4\tCtrl\tunchecked enabled\n"), std::string::npos) << "Cancel keeps the button";
}

// Opened on a button that holds a macro, the dialog starts empty: the macro's name ("Burst") is
// not read as switches. The button keeps its macro until OK, and OK stores a clean combination.
TEST_F(ComboDialog, OpenedOnAMacroButtonItStartsEmpty) {
    DeviceProfile p = FactoryProfile(0);
    ButtonSlot& macro = p.Buttons[2];
    macro = ButtonSlot{};
    macro.SetMacroName(u"Burst");
    macro.RepeatCount = 3;
    macro.Function.Category = kCategoryMacro;
    macro.Function.NameIndex = kNameIndexMacro;
    macro.Function.ButtonIndex = 2;
    macro.Function.EventCount = 2;
    macro.Function.Check = macro.Function.ExpectedCheck();
    macro.Function.Events[0] = macro.Function.Events[1] = kA;
    macro.Function.SetPress(0, true);
    std::filesystem::create_directories(dir / "config");
    ASSERT_TRUE(WriteProfileFile(dir / "config" / "Default1.pro", p));
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick buttons Btn3\nmenu HotKey\nshow setup\nshow buttons\n"
                   "click setup Ctrl\nfocus setup keyboard\nkey B\nclick setup BUTTON_OK\nshow buttons\n"),
              0)
        << err.str();
    const std::string s = out.str();
    const auto opened = s.find("> show setup\n"), ok = s.find("> click setup BUTTON_OK\n");
    ASSERT_NE(opened, std::string::npos);
    ASSERT_NE(ok, std::string::npos);
    for (const char* item : {"None", "Ctrl", "Shift", "Alt", "Win+"})
        EXPECT_NE(s.find(std::string(item) + "\t\tunchecked enabled\n", opened), std::string::npos) << item << s;
    EXPECT_NE(s.find("key field: \"\" key 0x00", opened), std::string::npos) << s;
    EXPECT_LT(s.find("Btn3\tBurst\tunchecked enabled\n", opened), ok) << s;
    EXPECT_NE(s.find("Btn3\tCtrl+B\tunchecked enabled\n", ok), std::string::npos) << s;
    const ButtonSlot& stored = World().FirstRunning()->Program->Profiles.Displayed().Buttons[2];
    const std::uint8_t expected[5] = {0, 1, 0, 0, 0};
    EXPECT_TRUE(std::equal(expected, expected + 5, stored.Name)) << "only the Ctrl switch is on";
    EXPECT_TRUE(std::all_of(stored.Name + 5, stored.Name + 32, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(stored.RepeatCount, 0);
}

// Placed at the main window's corner plus the skin's start position; centred without one (the
// window keeps its bounds after it closed).
TEST_F(ComboDialog, OpensAtTheSkinsStartPositionOrCentred) {
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick buttons Btn3\nmenu HotKey\nclick setup BUTTON_CANCEL\n"), 0) << err.str();
    const Form& main = World().FirstRunning()->Program->Form1->MainWindow();
    const TFormSetup& setup = *World().FirstRunning()->Program->FormSetup;
    EXPECT_EQ(setup.SetupWindow().Left(), main.Left() + 240);
    EXPECT_EQ(setup.SetupWindow().Top(), main.Top() + 150);
    EXPECT_EQ(setup.SetupWindow().Width(), setup.SetupPicture().Width());

    // The same skin without its start position.
    std::string ini = ReadText(dir / "skins" / "skin_combo.ini");
    const auto at = ini.find("StartPosi=240,150");
    ASSERT_NE(at, std::string::npos);
    ini.erase(at, ini.find('\n', at) + 1 - at);
    WriteText(dir / "skins" / "skin_combo.ini", ini);
    ASSERT_EQ(Play("click buttons Btn3\nmenu HotKey\nclick setup BUTTON_CANCEL\n"), 0) << err.str();
    EXPECT_EQ(setup.SetupWindow().Left(), main.Left() + (main.Width() - setup.SetupWindow().Width()) / 2);
    EXPECT_EQ(setup.SetupWindow().Top(), main.Top() + (main.Height() - setup.SetupWindow().Height()) / 2);
}

// Keys pass on to other programs unless the dialog is active and capturing: with the key field
// unfocused, with another program in front, and after the dialog closed, they go through.
TEST_F(ComboDialog, HookWithholdsKeysOnlyWhileActiveAndCapturing) {
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick buttons Btn3\nmenu HotKey\nkey C\n"
                   "focus setup keyboard\nkey C\nkey 0x7C\nactivate other\nkey D\nshow setup\n"
                   "activate setup\nkey E\nshow setup\nclick setup BUTTON_CANCEL\nkey F\n"),
              0)
        << err.str();
    const std::string s = out.str();
    const auto focused = s.find("> focus setup keyboard\n");
    ASSERT_NE(focused, std::string::npos);
    EXPECT_LT(s.find("key 0x43 down: passed on\nkey 0x43 up: passed on\n"), focused) << s;
    EXPECT_NE(s.find("key 0x43 down: withheld\nkey 0x43 up: withheld\n", focused), std::string::npos) << s;
    // F13 has no key number: withheld, not captured.
    EXPECT_TRUE(Said("key 0x7C down: withheld"));
    EXPECT_TRUE(Said("key 0x44 down: passed on\nkey 0x44 up: passed on"));
    EXPECT_TRUE(Said("key field: \"C\" key 0x03 shown enabled focused"));
    EXPECT_TRUE(Said("recording: off, hook: none (wished)"));
    EXPECT_TRUE(Said("key 0x45 down: withheld"));
    EXPECT_TRUE(Said("key field: \"E\" key 0x05 shown enabled focused"));
    EXPECT_TRUE(Said("key 0x46 down: passed on"));
}

}  // namespace
}  // namespace talvaron::test
