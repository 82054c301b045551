// The skinned message box as the program shows it: placement, texts, and its answers.
#include "scenario_fixture.h"

#include "app/main_form.h"
#include "pages/hint_form.h"
#include "platform/files.h"
#include "records/records.h"

namespace talvaron::test {
namespace {

using MessageBox = ScenarioTest;

const TForm1& MainForm(sim::SimWorld& w) { return *w.FirstRunning()->Program->Form1; }

// The main window dragged until its top-left corner is at (x, y).
std::string DragMainTo(sim::SimWorld& w, int x, int y) {
    const Form& window = MainForm(w).MainWindow();
    return "drag main " + std::to_string(x - window.Left()) + " " + std::to_string(y - window.Top()) + "\n";
}

// "Reset" asks its question in the box centred over the main window; where that would put the box
// partly beyond the screen's edge, it is moved just inside.
TEST_F(MessageBox, CentredOverTheMainWindowAndKeptOnTheScreenNearItsEdge) {
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    ASSERT_EQ(Play(DragMainTo(World(), 900, 430) + "click main Reset\nstate\nclick hint BUTTON_CANCEL\n"), 0)
        << err.str();
    EXPECT_TRUE(Said("windows: hint main"));
    // The box keeps its bounds once it has closed.
    const Form& main = MainForm(World()).MainWindow();
    const TFormHint& hint = *World().FirstRunning()->Program->FormHint;
    ASSERT_GT(900 + (main.Width() + hint.HintWindow().Width()) / 2, World().SharedDesktop().ScreenWidth());
    EXPECT_EQ(hint.HintWindow().Left() + hint.HintWindow().Width(), World().SharedDesktop().ScreenWidth());
    EXPECT_EQ(hint.HintWindow().Top(), 430 + (main.Height() - hint.HintWindow().Height()) / 2);
    EXPECT_FALSE(hint.HintWindow().Visible());
    EXPECT_EQ(hint.HintSkin(), nullptr);
}

// The button page refuses to give the last "Click" away with a notice in the chosen language.
TEST_F(MessageBox, RussianNoticeWithTheDefaultTitle) {
    std::filesystem::copy_file(dir / "config-set.ini", dir / "config.ini");
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick main Language\nmenu LanguageRussian\n"), 0) << err.str();
    Take();
    ASSERT_EQ(Play("click buttons Btn1\nshow hint\nscreenshot hint " + (dir / "notice.png").string() +
                   "\nclick hint BUTTON_OK1\nstate\n"),
              0)
        << err.str();
    const std::string t = out.str();
    EXPECT_NE(t.find("Caption Title\tВнимание!\t"), std::string::npos) << t;
    EXPECT_NE(t.find("Caption Message\t" + Utf16ToUtf8(MainForm(World()).LanguageText(99)) + "\t"), std::string::npos)
        << t;
    EXPECT_NE(t.find("BUTTON_OK1\tОК\t"), std::string::npos) << t;
    EXPECT_NE(t.find("windows: main\n"), std::string::npos) << t;
}

// The box answers OK only for its OK buttons (whichever of them the skin has), and cancel for
// its cancel button, for a skin it cannot show, and when the main window closes under it. Only
// OK to "Reset" brings the displayed profile back to its factory report rate.
TEST(MessageBoxAnswers, OkOnlyForAnOkButton) {
    struct Case {
        const char* what;
        const char* skin;   // what skins/skin_message.ini holds (null: the delivered one; "": none)
        const char* steps;  // played once the box is asked for
        bool ok;
        const char* said;  // a line the transcript then holds, if any
    };
    const char* const onlyOk =
        "[SCREEN]\nMask=message_mask.bmp\nNormal=message_normal.jpg\nOver=message_over.jpg\n"
        "Down=message_down.jpg\nDisable=message_disable.jpg\n[BUTTONPOS]\n1=BUTTON_OK,170,192,120,34\n";
    const Case cases[] = {
        {"OK", nullptr, "click hint BUTTON_OK\n", true, nullptr},
        {"cancel", nullptr, "click hint BUTTON_CANCEL\n", false, nullptr},
        {"a skin with only an OK button", onlyOk, "click hint BUTTON_OK\n", true, nullptr},
        {"a missing skin", "", "state\n", false, "windows: main"},
        {"the main window closing", nullptr, "unplug\nwait 100\nstate\n", false, "main window: hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnWorld own(true);
        const std::filesystem::path skin = own.folder / "skins" / kMessageSkinFile;
        if (c.skin && *c.skin)
            WriteText(skin, c.skin);
        else if (c.skin)
            std::filesystem::remove(skin);
        // An OK writes the factory profile to the mouse: the script waits for that to end.
        ASSERT_EQ(own.world.RunText(std::string("start\nplug\nwait 300\nclick buttons 1000Hz\nclick main Reset\n") +
                                    c.steps + "wait 5000\n"),
                  0)
            << own.err.str();
        ASSERT_NE(own.world.FirstRunning(), nullptr);
        const ProfileTable& profiles = own.world.FirstRunning()->Program->Profiles;
        EXPECT_EQ(profiles.Displayed().ReportRate, c.ok ? kRate125 : kRate1000);
        if (c.said) {
            EXPECT_NE(own.out.str().find(std::string(c.said) + "\n"), std::string::npos) << own.out.str();
        }
    }
}

}  // namespace
}  // namespace talvaron::test
