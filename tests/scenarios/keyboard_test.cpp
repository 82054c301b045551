// The skinned windows without a mouse: the focus order of each window, the keys of each kind of
// control and of the skinned menus, the message box's and the setup windows' Enter and Esc, and
// stopping a recording from the keyboard.
#include "scenario_fixture.h"
#include "frame_text.h"
#include "link_checks.h"

#include "app/main_form.h"
#include "macros/macro_store.h"
#include "platform/menu.h"
#include "skin/skin.h"

namespace talvaron::test {
namespace {

// Virtual-key codes as the steps give them.
const std::string kTab = "key 0x09\n", kEnter = "key 0x0D\n", kEsc = "key 0x1B\n", kSpace = "key 0x20\n",
                  kDown = "key 0x28\n", kUp = "key 0x26\n", kRight = "key 0x27\n", kLeft = "key 0x25\n",
                  kHome = "key 0x24\n", kEnd = "key 0x23\n", kPageUp = "key 0x21\n";
const std::string kBackTab = "key 0xA0 down\nkey 0x09\nkey 0xA0 up\n";

std::string Times(int n, const std::string& step) {
    std::string s;
    for (int i = 0; i < n; ++i) s += step;
    return s;
}

const std::string kOpen = "start\nplug\nwait 300\n";

// The lines `show keys` printed last, as one string per stop ("* " marks the focus).
std::vector<std::string> LastOrder(const std::string& transcript) {
    const std::size_t at = transcript.rfind("> show keys ");
    std::vector<std::string> out;
    if (at == std::string::npos) return out;
    std::size_t line = transcript.find('\n', at) + 1;
    while (line < transcript.size() && (transcript[line] == ' ' || transcript[line] == '*')) {
        const std::size_t end = transcript.find('\n', line);
        out.push_back(transcript.substr(line, end - line));
        line = end + 1;
    }
    return out;
}

std::vector<std::string> Plain(std::vector<std::string> order) {
    for (std::string& s : order) s = s.substr(2);
    return order;
}

using Keyboard = ScenarioTest;

// Each window's stops, as the eye reads the window: the main window with either page (the button
// column before the settings panel beside it; a row of spin and slider from the left), the message
// box, the key-combination window and the macro manager. A radio group is one stop.
TEST_F(Keyboard, FocusOrderOfEachWindowFollowsItsLayout) {
    const std::vector<std::string> top = {"WWW", "Language", "Help", "BUTTON_MIN", "BUTTON_EXIT", "Button Page", "Profile1"};
    const std::vector<std::string> bottom = {"Save", "Load", "Reset", "Reset All", "BUTTON_OK", "BUTTON_CANCEL", "BUTTON_APPLY"};
    auto with = [&](std::vector<std::string> page) {
        std::vector<std::string> all = top;
        all.insert(all.end(), page.begin(), page.end());
        all.insert(all.end(), bottom.begin(), bottom.end());
        return all;
    };
    std::vector<std::string> buttonPage;
    for (int i = 1; i <= 13; ++i) buttonPage.push_back("Btn" + std::to_string(i));
    for (const char* s : {"125Hz", "Enhance pointer precision", "Slider Pointer Speed", "Spin Pointer Speed",
                          "Slider Double Click Speed", "Spin Double Click Speed", "Radio scrollspeed_ON_OFF",
                          "Radio one page", "Scroll speed", "Spin scroll speed", "Mode2", "BreathLightColor"})
        buttonPage.push_back(s);
    ASSERT_EQ(Play(kOpen + "show keys main\n"), 0) << err.str();
    EXPECT_EQ(Plain(LastOrder(out.str())), with(buttonPage));

    // The page tabs are a radio group: Right moves to the DPI page, whose stops then follow.
    ASSERT_EQ(Play(Times(6, kTab) + kRight + "state\nshow keys main\n"), 0) << err.str();
    EXPECT_TRUE(Said("page: dpi"));
    const std::vector<std::string> dpiOrder = Plain(LastOrder(out.str()));
    ASSERT_GT(dpiOrder.size(), top.size() + bottom.size());
    EXPECT_EQ(dpiOrder[5], "DPI Page");
    EXPECT_EQ(std::vector<std::string>(dpiOrder.begin(), dpiOrder.begin() + 5),
              std::vector<std::string>(top.begin(), top.begin() + 5));
    EXPECT_EQ(std::vector<std::string>(dpiOrder.end() - 7, dpiOrder.end()), bottom);
    EXPECT_EQ(LastOrder(out.str())[5], "* DPI Page");
    for (const std::string& s : dpiOrder) EXPECT_EQ(s.rfind("Btn", 0), std::string::npos) << s << " of the hidden page";

    Take();
    ASSERT_EQ(Play(kEsc + "click main Reset\nshow keys hint\n" + kEsc + "wait 3000\n"), 0) << err.str();
    EXPECT_EQ(Plain(LastOrder(out.str())), (std::vector<std::string>{"BUTTON_EXIT", "BUTTON_OK", "BUTTON_CANCEL"}));

    ASSERT_EQ(Play("click main \"Button Page\"\nclick buttons Btn3\nmenu HotKey\nshow keys setup\n" + kEsc), 0) << err.str();
    EXPECT_EQ(Plain(LastOrder(out.str())), (std::vector<std::string>{"BUTTON_EXIT", "(keyboard)", "None", "Ctrl", "Shift",
                                                                     "Alt", "Win+", "BUTTON_OK", "BUTTON_CANCEL"}));
    ASSERT_EQ(Play("click buttons Btn3\nmenu MacroManagement\nshow keys setup\n" + kEsc), 0) << err.str();
    EXPECT_EQ(Plain(LastOrder(out.str())),
              (std::vector<std::string>{"BUTTON_EXIT", "(macros)", "(sequence)", "Macro", "BUTTON_LoopTimes_ON_OFF",
                                        "repeat1", "BUTTON_New", "BUTTON_Start_Record", "BUTTON_OK", "BUTTON_CANCEL"}));
}

// Tab and Shift+Tab walk the order round; the focus mark is drawn only where the focus is.
TEST_F(Keyboard, TabAndShiftTabWalkTheOrderRound) {
    ASSERT_EQ(Play(kOpen + kTab + "show keys main\n"), 0) << err.str();
    EXPECT_EQ(LastOrder(out.str()).front(), "* WWW");
    ASSERT_EQ(Play(kBackTab + "show keys main\n"), 0) << err.str();
    EXPECT_EQ(LastOrder(out.str()).back(), "* BUTTON_APPLY");
    ASSERT_EQ(Play(kTab + "show keys main\n"), 0) << err.str();
    EXPECT_EQ(LastOrder(out.str()).front(), "* WWW");
    const TSkin* main = World().FirstRunning()->Program->Form1->SkinOf(TForm1::Part::Main);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->FocusMarked(), nullptr);
    EXPECT_EQ(main->FocusMarked()->Name, "WWW");
}

// A click on a control gives it the focus, as on every desktop: Space presses it again and Tab
// goes on from there. The mark shows only once the keyboard is used in the window; a click after
// that moves the mark along. A click on the bare surface or a label leaves the focus where it is.
TEST_F(Keyboard, AClickMovesTheFocusAndTheMarkShowsOnceKeysAreUsed) {
    ASSERT_EQ(Play(kOpen + "click buttons Btn2\nmenu dismiss\nshow keys main\n"), 0) << err.str();
    const TForm1& form = *World().FirstRunning()->Program->Form1;
    const TSkin& main = *form.SkinOf(TForm1::Part::Main);
    const TSkin& page = *form.SkinOf(TForm1::Part::ButtonPage);
    std::vector<std::string> order = LastOrder(out.str());
    EXPECT_NE(std::find(order.begin(), order.end(), "* Btn2"), order.end()) << out.str();
    EXPECT_EQ(page.FocusMarked(), nullptr);  // a mouse user sees no mark
    EXPECT_EQ(main.FocusMarked(), nullptr);
    // Space on the clicked item opens its menu again, and now the mark shows.
    Take();
    ASSERT_EQ(Play(kSpace + "show menu\nmenu dismiss\n"), 0) << err.str();
    EXPECT_TRUE(Said("MouseBtnLeft\tClick")) << out.str();
    EXPECT_EQ(page.FocusMarked(), page.FindButton("Btn2"));
    // A click elsewhere takes the mark along (to another skin of the window); Tab goes on from the
    // clicked profile tab to the first mouse button, past the rest of its group.
    ASSERT_EQ(Play("click main Profile3\n"), 0) << err.str();
    EXPECT_EQ(page.FocusMarked(), nullptr);
    EXPECT_EQ(main.FocusMarked(), main.FindButton("Profile3"));
    ASSERT_EQ(Play(kTab + "show keys main\n"), 0) << err.str();
    order = LastOrder(out.str());
    EXPECT_NE(std::find(order.begin(), order.end(), "* Btn1"), order.end()) << out.str();
    // A click on a slider's track focuses the slider; arrows then move it.
    ASSERT_EQ(Play("slide buttons \"Slider Pointer Speed\" -2\n" + kLeft + "show buttons\n"), 0) << err.str();
    EXPECT_TRUE(Said("Spin Pointer Speed\t-3\tunchecked enabled value=-3")) << out.str();
    // Hidden and shown again, the window starts without a mark; a click focuses without one.
    ASSERT_EQ(Play("click main BUTTON_EXIT\ntray dblclick\nclick buttons Btn3\nmenu dismiss\n"), 0) << err.str();
    EXPECT_EQ(page.FocusMarked(), nullptr);
    EXPECT_EQ(form.Keyboard().Focused().name, "Btn3");
}

// The frame of the focus mark is the skins' frame colour, inside the control, and grows with the
// screen's scale; a control without the focus shows none.
TEST_F(Keyboard, FocusMarkIsDrawnInTheFrameColourAtEveryScale) {
    for (int scale : {100, 200}) {
        SCOPED_TRACE(scale);
        OwnWorld own(true);
        ASSERT_TRUE(own.Plays("scale " + std::to_string(scale) + "\n" + kOpen + Times(8, kTab)));
        const TForm1& form = *own.world.FirstRunning()->Program->Form1;
        const TSkin& page = *form.SkinOf(TForm1::Part::ButtonPage);
        const Bitmap& shown = page.CompositePicture();
        const TSkinButton* btn1 = page.FindButton("Btn1");
        const TSkinButton* btn2 = page.FindButton("Btn2");
        ASSERT_EQ(page.FocusMarked(), btn1);
        const int band = scale / 50;  // two logical pixels
        const PixelRect r = ToDevice(btn1->Main.Rect, page.Dpi());
        for (int i = 0; i < band; ++i) {
            EXPECT_EQ(shown.Pixel(r.left + i, (r.top + r.bottom) / 2), kSkinFrameColor) << i;
            EXPECT_EQ(shown.Pixel((r.left + r.right) / 2, r.bottom - 1 - i), kSkinFrameColor) << i;
        }
        // Inside the band a light line keeps the mark apart from a red picture.
        EXPECT_EQ(shown.Pixel(r.left + band, (r.top + r.bottom) / 2), MakeColor(255, 255, 255));
        const PixelRect r2 = ToDevice(btn2->Main.Rect, page.Dpi());
        EXPECT_NE(shown.Pixel(r2.left, (r2.top + r2.bottom) / 2), kSkinFrameColor);
    }
}

// A changed profile applied with the keyboard alone (Tab to a button item, Enter opens its menu,
// arrows to an entry, Enter, Tab to Apply, Enter) sends the mouse what the same change made with
// the mouse sends.
TEST_F(Keyboard, ApplyWithTheKeyboardSendsWhatTheMouseSends) {
    auto framesOf = [](const std::string& script) {
        OwnWorld own(true);
        EXPECT_TRUE(own.Plays(script));
        EXPECT_NE(own.out.str().find("Btn3\tRight Click\t"), std::string::npos) << own.out.str();
        return ReceivedFrames(own.world);
    };
    const std::vector<std::string> byMouse =
        framesOf(kOpen + "click buttons Btn3\nmenu MouseBtnRight\nshow buttons\nclick main BUTTON_APPLY\nwait 3000\n");
    // Btn3 is the tenth stop; the menu starts with Macro Manager, Click, Right Click. Back from Btn3
    // past the first stop, Shift+Tab comes round to Apply, the last.
    const std::string keys = kOpen + Times(10, kTab) + kEnter + "show menu\n" + Times(3, kDown) + kEnter +
                             "show buttons\n" + Times(10, kBackTab) + "show keys main\n" + kEnter + "wait 3000\n";
    const std::vector<std::string> byKeys = framesOf(keys);
    ASSERT_FALSE(byMouse.empty());
    EXPECT_EQ(byKeys, byMouse);
}

// The skinned menu from the keyboard: Up from nothing goes to the last entry and on up, Right
// enters a submenu and Left leaves it, Enter chooses, Esc closes the menu without a choice.
TEST_F(Keyboard, MenuTakesArrowsEnterAndEsc) {
    struct Case {
        std::string keys;
        const char* btn1;
    };
    const Case cases[] = {
        {kUp + kUp + kRight + kEnter, "Btn2\tMy computer\t"},
        {kUp + kUp + kRight + kLeft + kDown + kEnter, "Btn2\tDisable\t"},
        {kDown + kDown + kEnter, "Btn2\tClick\t"},
        {kDown + kDown + kEsc, "Btn2\tRight Click\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        OwnWorld own;
        // Btn2, the ninth stop (Btn1 keeps its click and says so).
        ASSERT_TRUE(own.Plays(kOpen + Times(9, kTab) + kSpace + c.keys + "show buttons\n"));
        EXPECT_NE(own.out.str().find(c.btn1), std::string::npos) << own.out.str();
    }
}

// Sliders and spins move by their own steps (the pointer speed runs from -4 to 5, a page is one
// step there); arrows walk a radio group and check as they go (the report-rate radios, the
// profile tabs).
TEST(KeyboardControls, SlidersSpinsAndRadioGroupsTakeTheirKeys) {
    struct Case {
        int tabs;  // to the control: 23 is Slider Pointer Speed, 21 the report rates, 7 the profiles
        std::string keys;
        const char* shows;
    };
    const Case cases[] = {
        {23, kRight, "Spin Pointer Speed\t1\t"},
        {23, kRight + kPageUp, "Spin Pointer Speed\t2\t"},
        {23, kHome, "Spin Pointer Speed\t-4\t"},
        {23, kEnd, "Spin Pointer Speed\t5\t"},
        {23, kEnd + kLeft + kLeft, "Spin Pointer Speed\t3\t"},
        // The spin beside it: Down steps it, and the slider follows.
        {24, kDown, "Slider Pointer Speed\t\tunchecked enabled value=-1"},
        {21, kRight + kRight, "500Hz\t\tchecked enabled"},
        {21, kLeft, "1000Hz\t\tchecked enabled"},
        {7, kRight + kRight + "state\n", "displayed profile: 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tabs) + " " + c.keys);
        OwnWorld own;
        ASSERT_TRUE(own.Plays(kOpen + Times(c.tabs, kTab) + c.keys + "show buttons\n"));
        EXPECT_NE(own.out.str().find(c.shows), std::string::npos) << own.out.str();
    }
}

// The message box: Enter chooses the default button (OK), Esc the cancelling one; a button with the
// focus is the one Enter presses.
TEST_F(Keyboard, MessageBoxEnterIsOkEscIsCancel) {
    ASSERT_EQ(Play(kOpen + "frames\n"), 0) << err.str();
    const std::size_t before = ReceivedFrames(World()).size();
    // Reset asks first; Esc says no: nothing is written.
    ASSERT_EQ(Play("click main Reset\n" + kEsc + "wait 3000\nstate\n"), 0) << err.str();
    EXPECT_TRUE(Said("windows: main"));
    EXPECT_EQ(ReceivedFrames(World()).size(), before);
    // Tab to Cancel, Enter: still nothing.
    ASSERT_EQ(Play("click main Reset\n" + Times(3, kTab) + kEnter + "wait 3000\n"), 0) << err.str();
    EXPECT_EQ(ReceivedFrames(World()).size(), before);
    // Enter says yes: the profile goes to the mouse.
    ASSERT_EQ(Play("click main Reset\n" + kEnter + "wait 5000\nstate\n"), 0) << err.str();
    EXPECT_GT(ReceivedFrames(World()).size(), before);
    // Closed by the system: as its close control, no.
    const std::size_t after = ReceivedFrames(World()).size();
    ASSERT_EQ(Play("click main Reset\nclose hint\nwait 3000\nstate\n"), 0) << err.str();
    EXPECT_EQ(ReceivedFrames(World()).size(), after);
}

// The setup windows: Esc is Cancel, Enter is OK; while the key field records, Esc and Enter are
// recorded like any key, and holding Esc for a second leaves the field with the key it had.
TEST_F(Keyboard, SetupWindowsEscCancelsEnterConfirmsAndTheKeyFieldRecordsThem) {
    const std::string combo = kOpen + "click buttons Btn3\nmenu HotKey\n";
    ASSERT_EQ(Play(combo + kEsc + "state\nshow buttons\n"), 0) << err.str();
    EXPECT_TRUE(Said("windows: main"));
    EXPECT_TRUE(Said("Btn3\tMiddle Button\tunchecked enabled"));
    // Into the key field: Enter is recorded there, and so is Esc; held, Esc leaves the field.
    ASSERT_EQ(Play("click buttons Btn3\nmenu HotKey\n" + kTab + kTab + "key F5\n" + kEnter +
                   "show setup\nkey 0x1B down\nwait 1000\nkey 0x1B up\nshow setup\nshow keys setup\n" + kEnter +
                   "state\nshow buttons\n"),
              0)
        << err.str();
    const std::string t = out.str();
    EXPECT_NE(t.find("key field: \"Enter\""), std::string::npos) << t;
    EXPECT_NE(t.rfind("key field: \"Enter\""), t.find("key field: \"Enter\"")) << "the held Esc replaced the key: " << t;
    EXPECT_EQ(LastOrder(t)[2], "* None");
    // Enter on a check box is the window's OK.
    EXPECT_TRUE(Said("windows: main"));
    EXPECT_NE(out.str().rfind("Btn3\t"), std::string::npos);
    EXPECT_EQ(out.str().find("Btn3\tMiddle Button", out.str().rfind("> show buttons")), std::string::npos) << out.str();
}

// A macro recorded and stopped from the keyboard alone: Esc and Enter pressed briefly are recorded,
// Esc held for a second stops the recording without being recorded, and the window's hint says so
// while it records.
TEST(KeyboardRecording, RecordingStopsWhenEscIsHeldForASecond) {
    // New (the seventh stop), a name and Enter, then Tab: where does the focus stand? (The Space
    // that starts the recording gives it no release.)
    const std::string named =
        kOpen + "click buttons Btn3\nmenu MacroManagement\n" + Times(7, kTab) + kSpace + "type Burst\n" + kEnter + kTab;
    int steps = -1;
    {
        OwnWorld look;
        ASSERT_TRUE(look.Plays(named + "show keys setup\n"));
        const std::vector<std::string> order = LastOrder(look.out.str());
        int at = -1, record = -1;
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (order[i][0] == '*') at = static_cast<int>(i);
            if (order[i].substr(2) == "BUTTON_Start_Record") record = static_cast<int>(i);
        }
        ASSERT_GE(at, 0) << look.out.str();
        ASSERT_GT(record, at) << look.out.str();
        steps = record - at;
    }
    OwnWorld own(true);
    ASSERT_TRUE(own.Plays(named + Times(steps, kTab) + kSpace + "show setup\nkey A\n" + kEsc + kEnter +
                          "key 0x1B down\nwait 600\nshow setup\nwait 500\nkey 0x1B up\nshow setup\n" + kTab +
                          kEnter + "state\n"));
    const std::string t = own.out.str();
    EXPECT_NE(t.find("Caption Key Sequence\tHold Esc 1 s to stop recording"), std::string::npos) << t;
    EXPECT_NE(t.find("recording: on"), std::string::npos) << t;
    // After 0.6 s the held Esc is still only a key being recorded; at a second it stops the
    // recording and is left out, and the hint is the list's caption again.
    EXPECT_NE(t.find("key sequence: 7 shown disabled: +A -A +Esc -Esc +Enter -Enter +Esc\n"), std::string::npos) << t;
    EXPECT_NE(t.find("key sequence: 6 shown enabled: +A -A +Esc -Esc +Enter -Enter\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Caption Key Sequence\tKey sequence", t.find("key sequence: 7 shown")), std::string::npos) << t;
    EXPECT_NE(t.find("windows: main"), std::string::npos) << t;
    MacroStore store;
    LoadMacroFile(store, MacroFilePath(own.folder.path()), true);
    ASSERT_EQ(MacroCount(store), 1u);
    EXPECT_EQ(store.Image.Records[0].Function.EventCount, 6);
}

}  // namespace
}  // namespace talvaron::test
