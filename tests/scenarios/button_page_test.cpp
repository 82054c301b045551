// The button page through the running program: each button's function menu, what a choice
// stores and what Apply then sends and saves, the refusal to reassign the last "Click", the
// hand-over to the assignment dialogs, and edits held per profile until applied or dropped.
#include "scenario_fixture.h"
#include "frame_text.h"

#include <cstdio>

#include "app/main_form.h"
#include "device/device_profile.h"
#include "device/function_templates.h"
#include "device/profile_files.h"
#include "macros/key_names.h"
#include "skin/picture_io.h"

namespace talvaron::test {
namespace {

using ButtonMenu = ScenarioTest;

const ButtonFunction& TemplateFunction(std::string_view entry) {
    const FunctionTemplate* t = FindFunctionTemplate(entry);
    EXPECT_NE(t, nullptr) << entry;
    return t->function;
}

// The function record without the button number, which is set whenever the slot is sent.
std::vector<std::uint8_t> FunctionBytes(ButtonFunction f) {
    f.ButtonIndex = 0;
    auto b = BytesOf(f);
    return {b.begin(), b.end()};
}

// A recorded macro as the macro manager leaves it in a slot.
ButtonSlot MacroSlot() {
    ButtonSlot s{};
    s.SetMacroName(u"Burst");
    s.RepeatCount = 3;
    s.DelaySwitch = 1;
    s.RepeatMode2 = 1;
    s.Function.Category = kCategoryMacro;
    s.Function.NameIndex = kNameIndexMacro;
    s.Function.EventCount = 2;
    s.Function.Check = s.Function.ExpectedCheck();
    s.Function.Events[0] = s.Function.Events[1] = 0x01;
    s.Function.SetPress(0, true);
    return s;
}

ButtonSlot SlotWith(std::string_view entry) {
    ButtonSlot s{};
    s.Function = TemplateFunction(entry);
    return s;
}

const TForm1& Form(sim::SimWorld& w) { return *w.FirstRunning()->Program->Form1; }
ProfileTable& Profiles(sim::SimWorld& w) { return w.FirstRunning()->Program->Profiles; }

// Each entry stores its record in the slot (a shortcut on a macro button keeps the slot's first
// 37 bytes), the button shows the function's name, and Apply sends and saves exactly that.
TEST_F(ButtonMenu, ChoicesAreSentAndSavedOnApply) {
    struct Case {
        int item;               // "Btn<item>", button item - 1
        const char* entry;
        ButtonSlot before;      // the slot before the choice
        const char* text;       // what the button then shows
        std::vector<std::string> frames;
    };
    const std::string ctrl = Code(kKeyLeftCtrl), c = Code(0x03);
    const Case cases[] = {
        {2, "Copy", MacroSlot(), "Copy",
         {"51 00 01 04 5e 03", "51 04 00 00 00 00", "51 08 " + ctrl + " " + c + " " + c + " " + ctrl, "52 80 00 00 00 00"}},
        {3, "MouseBtn4B", SlotWith("MouseBtnMid"), "Backward", {"53 02 ff a5 " + Code(kKeyMouseBack) + " 00"}},
        {4, "DpiDec", SlotWith("Cut"), "DPI -", {"53 03 00 00 00 00"}},
        {5, "DpiInc", SlotWith("Cut"), "DPI +", {"53 04 00 00 00 00"}},
        {6, "Mute", SlotWith("KeyAlt"), "Mute", {"53 05 ff a5 " + Code(0x75) + " 00"}},
        {7, "KeyDisable", SlotWith("KeyCtrl"), "Disable",
         {"51 00 06 01 5b 00", "51 04 00 00 00 00", "51 08 00 00 00 00", "52 80 00 00 00 00"}},
        {8, "MouseBtnLDBClick", SlotWith("KeyShift"), "Double Click",
         {"51 00 07 04 5e 05", "51 04 00 00 00 00", "51 08 b5 b5 b5 b5", "52 80 00 00 00 00"}},
        {10, "FireKey", SlotWith("Cut"), "Fire Key", {"53 09 00 00 00 00"}},
        {13, "DpiCycle", SlotWith("Cut"), "DPI cycle", {"53 0c 00 00 00 00"}},
    };
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    DeviceProfile& shown = Profiles(World()).Displayed();
    std::string script;
    for (const Case& k : cases) {
        shown.Buttons[k.item - 1] = k.before;
        script += "click buttons Btn" + std::to_string(k.item) + "\nmenu " + k.entry + "\n";
    }
    ASSERT_EQ(Play(script + "show buttons\nclick main BUTTON_APPLY\nwait 3000\n"), 0) << err.str();
    const std::vector<std::string> frames = ReceivedFrames(World());
    const DeviceProfile saved = ReadProfileFile(dir / "config" / "Default1.pro").profile;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.entry);
        const ButtonSlot& slot = saved.Buttons[k.item - 1];
        EXPECT_EQ(FunctionBytes(slot.Function), FunctionBytes(TemplateFunction(k.entry)));
        EXPECT_TRUE(std::equal(slot.Name, slot.Name + 37, k.before.Name)) << "the slot's first 37 bytes changed";
        EXPECT_TRUE(Said("Btn" + std::to_string(k.item) + "\t" + k.text + "\tunchecked enabled")) << out.str();
        EXPECT_TRUE(ContainsRun(frames, k.frames));
    }
}

TEST_F(ButtonMenu, MenuOffersTheDeviceFunctionsOnlyOnTheirOwnButton) {
    const std::string common =
        "MacroManagement\tMacro Manager\nMouseBtnLeft\tClick\nMouseBtnRight\tRight Click\nMouseBtnMid\tMiddle Button\n"
        "MouseBtn5F\tForward\nMouseBtn4B\tBackward\nMouseBtnLDBClick\tDouble Click\nHotKey\tCombo Key\n"
        "Editor\tEdit\n  Copy\tCopy\n  Cut\tCut\n  New\tNew\n  Open\tOpen\n  Paste\tPaste\n  Print\tPrint\n"
        "  Repeat\tRedo\n  Save\tSave\n  SelectAll\tSelect All\n  Cancel\tUndo\n  KeyCtrl\tCTRL\n  KeyAlt\tALT\n"
        "  KeyShift\tSHIFT\n  WindowGUI\tWIN\n"
        "MultiMedia\tMultimedia\n  MediaCenter\tMedia player\n  PreviousTrack\tPrev Track\n  NextTrack\tNext Track\n"
        "  PlayPause\tPlay / Pause\n  Stop\tStop\n  Mute\tMute\n  VolInc\tVolume +\n  VolDec\tVolume -\n"
        "Window\tWindows\n  MyComputer\tMy computer\n  WindowMail\tMail\n  ACHome\tHOME\n  WindowWebSearch\tWWW Search\n"
        "  CloseWindow\tClose windows\n  Search\tSearch\n  Max\tMaximized\n  Min\tMinimized\n  WindowFiles\tFile\n"
        "  Desktop\tShow Desktop\n  Execute\tRun\n";
    struct Case {
        const char* item;
        std::string listing;
    };
    const Case cases[] = {
        {"Btn5", common + "DpiInc\tDPI +\nKeyDisable\tDisable\n"},
        {"Btn2", common + "KeyDisable\tDisable\n"},
        {"Btn4", common + "DpiDec\tDPI -\nKeyDisable\tDisable\n"},
        {"Btn10", common + "FireKey\tFire Key\nKeyDisable\tDisable\n"},
        {"Btn13", common + "DpiCycle\tDPI cycle\nKeyDisable\tDisable\n"},
    };
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Take();
        ASSERT_EQ(Play(std::string("click buttons ") + c.item + "\nshow menu\nmenu dismiss\n"), 0) << err.str();
        EXPECT_NE(out.str().find("> show menu\n" + c.listing + "> menu dismiss"), std::string::npos) << out.str();
    }
}

// Width of the red line that starts at (x, y) of the picture and runs right.
int RedRunFrom(const Bitmap& screen, int x, int y) {
    int n = 0;
    while (screen.Pixel(x + n, y) == MakeColor(255, 0, 0)) ++n;
    return n;
}

// The menu opens beside the clicked item and its entries are as wide as the item allows: measured by
// the page where the skinned look cannot be attached, by the look (at least the item's width on
// the top level while the menu is open) where it can.
TEST_F(ButtonMenu, MenuOpensBesideTheItemAtItsWidth) {
    const std::filesystem::path top = dir.path() / "top.bmp", sub = dir.path() / "sub.bmp";
    for (const bool skinned : {false, true}) {
        SCOPED_TRACE(skinned ? "skinned" : "owner-drawn");
        world.reset();
        World().Model().TakesMenuPainter = skinned;
        ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
        const TForm1& form = Form(World());
        EXPECT_EQ(MenuSkinInstalled(World().SharedDesktop()), skinned);
        const PixelRect r = form.SkinOf(TForm1::Part::ButtonPage)->FindButton("Btn7")->Main.Rect;
        const talvaron::Form& window = form.MainWindow();
        ASSERT_EQ(Play("drag main " + std::to_string(140 - window.Left()) + " " + std::to_string(90 - window.Top()) +
                       "\nclick buttons Btn7\nscreenshot desktop " + top.string() + "\nmenu hover Editor\n" +
                       "screenshot desktop " + sub.string() + "\nmenu dismiss\n"),
                  0)
            << err.str();
        const PopupMenu& menu = form.ButtonMenu();
        EXPECT_EQ(menu.OwnerDraw, !skinned);
        const Image& page = form.PictureOf(TForm1::Part::ButtonPage);
        const Point at = menu.Position();
        EXPECT_EQ(at.x, 140 + page.Left() + r.right + 1);
        EXPECT_EQ(at.y, 90 + page.Top() + r.top + 1);
        EXPECT_EQ(form.ButtonPageLogic()->MenuButton(), 6);
        int width = 0, height = 0;
        if (!skinned) {
            // Every item, submenu entries and headings alike, at the owner's size.
            for (const char* name : {"Copy", "Editor", "Mute", "KeyDisable"}) {
                const MenuItem* item = menu.Items.Find(name);
                ASSERT_NE(item, nullptr) << name;
                menu.MeasureItem(*item, width, height);
                EXPECT_EQ(width, r.Width() - 1 - 18) << name;
                EXPECT_EQ(height, 19) << name;
            }
            continue;
        }
        // While the menu was open, its top level (items and the frame on both sides) was as wide as
        // the item allows; the submenu, which opens over the top level's right frame, had no minimum.
        const MenuMetrics m;
        const int minimum = r.Width() - m.CheckWidth - 2 * m.FrameWidth + 1;
        Bitmap shown;
        ASSERT_TRUE(LoadBmpFile(top, shown));
        const int right = at.x + minimum + 2 * m.FrameWidth - 1;
        for (int y = at.y; y < at.y + 100; y += 20) {
            EXPECT_EQ(shown.Pixel(at.x, y), MakeColor(255, 0, 0)) << y;
            EXPECT_EQ(shown.Pixel(right, y), MakeColor(255, 0, 0)) << y;
        }
        EXPECT_EQ(RedRunFrom(shown, at.x, at.y), minimum + 2 * m.FrameWidth);
        ASSERT_TRUE(LoadBmpFile(sub, shown));
        int editorTop = m.FrameHeight;
        for (auto& it : menu.Items.Items()) {
            if (!it->Visible) continue;
            if (it->Name == "Editor") break;
            menu.MeasureItem(*it, width, height);
            editorTop += height;
        }
        const int submenuWidth = RedRunFrom(shown, right - m.FrameWidth + 1, at.y + editorTop - m.FrameHeight);
        EXPECT_GT(submenuWidth, 2 * m.FrameWidth);
        EXPECT_LT(submenuWidth, minimum);
        // Once the menu has closed, the minimum is gone.
        menu.MeasureItem(*menu.Items.Find("Editor"), width, height);
        EXPECT_LT(width, minimum);
        EXPECT_EQ(height, 19);
    }
}

// On the desktop the button menu shows the program's look: the red frame around translucent black
// over the blurred screen, the red bar on the open group, and the group's submenu beside it with a
// panel of its own.
TEST_F(ButtonMenu, OpenMenuAndSubmenuShowTheSkinnedLook) {
    const std::filesystem::path shot = dir.path() / "menu.bmp";
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick buttons Btn4\nmenu hover Editor\nscreenshot desktop " +
                   shot.string() + "\nmenu dismiss\n"),
              0)
        << err.str();
    Bitmap screen;
    ASSERT_TRUE(LoadBmpFile(shot, screen));
    const PopupMenu& menu = Form(World()).ButtonMenu();
    const Point at = menu.Position();
    const Color red = MakeColor(255, 0, 0);
    ASSERT_EQ(screen.Pixel(at.x, at.y), red);
    // Inside the frame: a quarter of what lies behind (the dark window art), so dark.
    const Color inside = screen.Pixel(at.x + 1, at.y + 1);
    EXPECT_LT(RedOf(inside) + GreenOf(inside) + BlueOf(inside), 3 * 64);
    // The top frame line spans the level's width.
    int width = 0;
    while (screen.Pixel(at.x + width, at.y) == red) ++width;
    EXPECT_GT(width, Form(World()).SkinOf(TForm1::Part::ButtonPage)->FindButton("Btn4")->Main.Rect.Width() - 18);
    // The open group's entry carries the highlight bar; its submenu opens beside it, level with it.
    int top = 3;
    for (auto& it : menu.Items.Items()) {
        if (!it->Visible) continue;
        if (it->Name == "Editor") break;
        int w = 0, h = 0;
        menu.MeasureItem(*it, w, h);
        top += h;
    }
    EXPECT_EQ(screen.Pixel(at.x + 10, at.y + top + 1), red);
    const Point sub{at.x + width - 3, at.y + top - 3};
    EXPECT_EQ(screen.Pixel(sub.x, sub.y), red);
    EXPECT_EQ(screen.Pixel(sub.x + 20, sub.y), red);
    EXPECT_EQ(screen.Pixel(sub.x, sub.y + 20), red);
}

// The one button that clicks cannot be given another function; once another button clicks, it can.
TEST_F(ButtonMenu, TheLastClickIsRefusedUntilAnotherButtonClicks) {
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick buttons Btn1\nstate\nshow hint\nclick hint BUTTON_OK1\nstate\n"), 0)
        << err.str();
    std::string t = out.str();
    EXPECT_NE(t.find("windows: hint main\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Caption Title\tWarning!\t"), std::string::npos) << t;
    EXPECT_NE(t.find("Caption Message\tAt least one key must be \"click.\"\t"), std::string::npos) << t;
    EXPECT_NE(t.find("> click hint BUTTON_OK1\n> state\nrunning: yes"), std::string::npos) << t;
    EXPECT_TRUE(World().Model().OpenMenus.empty());
    EXPECT_EQ(Form(World()).ButtonPageLogic()->MenuButton(), -1) << "the menu opened for the last click";

    Take();
    ASSERT_EQ(Play("click buttons Btn2\nmenu MouseBtnLeft\nclick buttons Btn1\nmenu Copy\nshow buttons\n"), 0)
        << err.str();
    EXPECT_TRUE(Said("Btn1\tCopy\tunchecked enabled"));
    EXPECT_TRUE(Said("Btn2\tClick\tunchecked enabled"));
    // Now Btn2 holds the last click.
    Take();
    ASSERT_EQ(Play("click buttons Btn2\nstate\nclick hint BUTTON_OK1\n"), 0) << err.str();
    EXPECT_TRUE(Said("windows: hint main"));
    EXPECT_EQ(Profiles(World()).Displayed().Buttons[1].Function.NameIndex, kNameIndexClick);
}

// A profile file in which no button clicks (loaded with "Load File") refuses nothing: "Click" can be
// given to any button, which then holds the last one.
TEST_F(ButtonMenu, AProfileWithoutAnyClickLetsClickBeAssigned) {
    DeviceProfile p = FactoryProfile(0);
    p.Buttons[0].Function = TemplateFunction("MouseBtnRight");
    std::filesystem::create_directories(dir / "config");
    ASSERT_TRUE(WriteProfileFile(dir / "config" / "noclick.pro", p));
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick main Load\nfile config/noclick.pro\nclick buttons Btn2\nmenu Copy\n"
                   "click buttons Btn1\nmenu MouseBtnLeft\nshow buttons\nclick buttons Btn1\nstate\nclick hint BUTTON_OK1\n"),
              0)
        << err.str();
    EXPECT_TRUE(Said("Btn1\tClick\tunchecked enabled"));
    EXPECT_TRUE(Said("Btn2\tCopy\tunchecked enabled"));
    EXPECT_TRUE(Said("windows: hint main")) << "Btn1 now holds the last click";
}

// "Combo Key" and "Macro Manager" hand the button to their dialog: it works on a copy of the
// slot, which starts from the entry's empty record unless the button already holds that kind,
// and only its OK replaces the whole slot.
TEST_F(ButtonMenu, DialogEntriesWorkOnACopyOfTheSlot) {
    ButtonSlot combination = SlotWith("HotKey");
    combination.Name[1] = 1;  // Ctrl
    combination.Function.EventCount = 4;
    combination.Function.Check = combination.Function.ExpectedCheck();
    const std::string comboOk = "click setup Shift\nfocus setup keyboard\nkey B\nclick setup BUTTON_OK\n";
    struct Case {
        const char* what;
        const char* entry;
        ButtonSlot before;
        const char* dialogItem;  // an item only that dialog's skin has
        const char* opensWith;   // a line `show setup` holds for the copy the dialog starts from
        std::string answer;      // the steps that end the dialog
        const char* text;        // what the button shows afterwards
    };
    const Case cases[] = {
        {"a combination for a plain button", "HotKey", SlotWith("MouseBtn5F"), "Single Key", "Ctrl\t\tunchecked enabled",
         comboOk, "Shift+B"},
        {"a combination for a combination", "HotKey", combination, "Single Key", "Ctrl\t\tchecked enabled", comboOk,
         "Ctrl+Shift+B"},
        {"the macro manager for a plain button", "MacroManagement", SlotWith("MouseBtn5F"), "BUTTON_New",
         "name edit: \"\" hidden enabled", "click setup BUTTON_CANCEL\n", "Forward"},
        // Another kind's description bytes do not come along: a macro's name is no combination,
        // and a combination's switches are no macro name.
        {"a combination for a macro", "HotKey", MacroSlot(), "Single Key", "Ctrl\t\tunchecked enabled",
         "click setup BUTTON_CANCEL\n", "Burst"},
        {"the macro manager for a combination", "MacroManagement", combination, "BUTTON_New",
         "name edit: \"\" hidden enabled", "click setup BUTTON_CANCEL\n", "Ctrl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnWorld own(true);
        DeviceProfile p = FactoryProfile(0);
        p.Buttons[11] = c.before;
        std::filesystem::create_directories(own.folder / "config");
        ASSERT_TRUE(WriteProfileFile(own.folder / "config" / "Default1.pro", p));
        ASSERT_TRUE(own.Plays("start\nplug\nwait 300\n"));
        const ButtonSlot& slot = Profiles(own.world).Displayed().Buttons[11];
        const std::vector<std::uint8_t> before(BytesOf(slot).begin(), BytesOf(slot).end());
        ASSERT_EQ(own.world.RunText(std::string("click buttons Btn12\nmenu ") + c.entry + "\nshow setup\n" + c.answer +
                                    "state\nshow buttons\n"),
                  0)
            << own.err.str();
        const std::string said = own.out.str();
        const std::size_t shown = said.find("> show setup\n");
        ASSERT_NE(shown, std::string::npos);
        EXPECT_NE(said.find(std::string(c.dialogItem) + "\t", shown), std::string::npos) << said;
        EXPECT_NE(said.find(std::string(c.opensWith) + "\n", shown), std::string::npos) << said;
        EXPECT_NE(said.find("windows: main\n", shown), std::string::npos) << "the dialog closed";
        EXPECT_NE(said.find(std::string("Btn12\t") + c.text + "\tunchecked enabled\n", shown), std::string::npos) << said;
        const std::vector<std::uint8_t> after(BytesOf(slot).begin(), BytesOf(slot).end());
        if (c.answer == comboOk) {
            EXPECT_NE(after, before);
        } else {
            EXPECT_EQ(after, before) << "a cancelled dialog changed the slot";
        }
    }
}

// Switching the profile tab keeps every profile's edits in memory; Cancel drops them all, and the
// next opening shows the files' values.
TEST_F(ButtonMenu, EditsStayPerProfileUntilCancelDropsThem) {
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick buttons Btn2\nmenu Copy\nclick main Profile2\nshow buttons\n"), 0)
        << err.str();
    EXPECT_TRUE(Said("Btn2\tRight Click\tunchecked enabled"));
    Take();
    ASSERT_EQ(Play("click buttons Btn3\nmenu Paste\nclick main Profile1\nshow buttons\n"), 0) << err.str();
    EXPECT_TRUE(Said("Btn2\tCopy\tunchecked enabled"));
    EXPECT_TRUE(Said("Btn3\tMiddle Button\tunchecked enabled"));
    Take();
    ASSERT_EQ(Play("click main Profile2\nshow buttons\n"), 0) << err.str();
    EXPECT_TRUE(Said("Btn3\tPaste\tunchecked enabled"));
    Take();
    ASSERT_EQ(Play("click main BUTTON_CANCEL\ntray menu\nmenu Config\nshow buttons\nframes\n"), 0) << err.str();
    EXPECT_TRUE(Said("Btn2\tRight Click\tunchecked enabled"));
    EXPECT_TRUE(Said("Btn3\tMiddle Button\tunchecked enabled"));
    const ProfileTable& p = Profiles(World());
    EXPECT_EQ(p.Profiles[0].Buttons[1].Function.NameIndex, 14);
    EXPECT_EQ(p.Profiles[1].Buttons[2].Function.NameIndex, 15);
    EXPECT_TRUE(World().Emulator().Frames.empty());
}

// The buttons and the menu speak the chosen language.
TEST_F(ButtonMenu, ButtonTextsFollowTheLanguage) {
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick buttons Btn2\nmenu Copy\nclick main Language\nmenu LanguageRussian\n"
                   "show buttons\nclick buttons Btn3\nshow menu\nmenu dismiss\n"),
              0)
        << err.str();
    const TForm1& form = Form(World());
    EXPECT_TRUE(Said("Btn1\t" + Utf16ToUtf8(form.LanguageText(13)) + "\tunchecked enabled")) << out.str();
    EXPECT_TRUE(Said("Btn2\t" + Utf16ToUtf8(form.LanguageText(36)) + "\tunchecked enabled")) << out.str();
    EXPECT_TRUE(Said("  Copy\t" + Utf16ToUtf8(form.LanguageText(36))));
    EXPECT_TRUE(Said("Editor\t" + Utf16ToUtf8(form.LanguageText(11))));
    EXPECT_NE(form.LanguageText(36), u"Copy");
}

}  // namespace
}  // namespace talvaron::test
