// The skinned message box: placement, texts, and its answers.
#include "scenario_fixture.h"

#include "app/main_form.h"
#include "pages/hint_form.h"
#include "platform/files.h"

namespace talvaron::test {
namespace {

using MessageBox = ScenarioTest;

struct Asked {
    int result = -1;
};

// Opens the box from the program's own message loop, as a page would, and plays the answer.
void Ask(sim::SimWorld& w, Asked& asked, std::string skin, std::u16string message, std::u16string title,
         std::u16string second) {
    sim::ProgramCopy* copy = w.FirstRunning();
    ASSERT_NE(copy, nullptr);
    TFormHint* hint = copy->Program->FormHint.get();
    copy->App->Post([=, &asked] { asked.result = hint->ShowSkinMessage(skin, message, title, second); });
}

TEST_F(MessageBox, CentredOverTheMainWindowEvenNearTheScreenEdge) {
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    TForm1& form = *World().FirstRunning()->Program->Form1;
    form.Window.SetBounds(1100, 900, form.Window.Width(), form.Window.Height());
    Asked asked;
    Ask(World(), asked, kMessageSkinFile, u"Message", u"Title", u"");
    ASSERT_EQ(Play("state\nclick hint BUTTON_OK\n"), 0) << err.str();
    EXPECT_TRUE(Said("windows: hint main"));
    EXPECT_EQ(asked.result, 1);
    const TFormHint& hint = *World().FirstRunning()->Program->FormHint;
    EXPECT_EQ(hint.Window.Left(), 1100 + (form.Window.Width() - hint.Window.Width()) / 2);
    EXPECT_EQ(hint.Window.Top(), 900 + (form.Window.Height() - hint.Window.Height()) / 2);
    EXPECT_FALSE(hint.Window.Visible());
    EXPECT_EQ(hint.Skin, nullptr);
}

TEST_F(MessageBox, RussianNoticeWithTheDefaultTitle) {
    std::filesystem::copy_file(dir / "config-set.ini", dir / "config.ini");
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick main Language\nmenu LanguageRussian\n"), 0) << err.str();
    TForm1& form = *World().FirstRunning()->Program->Form1;
    Asked asked;
    Ask(World(), asked, kNoticeSkinFile, form.LanguageText(99), u"", u"");
    Take();
    ASSERT_EQ(Play("show hint\nscreenshot hint " + (dir / "notice.png").string() + "\nclick hint BUTTON_OK1\n"), 0)
        << err.str();
    const std::string t = out.str();
    EXPECT_NE(t.find("Caption Title\tВнимание!\t"), std::string::npos) << t;
    EXPECT_NE(t.find("Caption Message\t" + Utf16ToUtf8(form.LanguageText(99)) + "\t"), std::string::npos) << t;
    EXPECT_NE(t.find("BUTTON_OK1\tОК\t"), std::string::npos) << t;
    EXPECT_EQ(asked.result, 1);
}

// The box answers OK only for its OK buttons (whichever of them the skin has), and cancel for
// its cancel button, for a skin it cannot show, and when the main window closes under it.
TEST(MessageBoxAnswers, OkOnlyForAnOkButton) {
    struct Case {
        const char* what;
        const char* skin;
        const char16_t* second;  // the box's second line
        const char* steps;       // played once the box is asked for
        int result;
        const char* said;  // a line the transcript then holds, if any
    };
    const Case cases[] = {
        {"OK", kMessageSkinFile, u"Second", "click hint BUTTON_OK\n", kModalOk, nullptr},
        {"cancel", kMessageSkinFile, u"Second", "click hint BUTTON_CANCEL\n", kModalCancel, nullptr},
        {"a skin with only an OK button", "skin_only_ok.ini", u"", "click hint BUTTON_OK\n", kModalOk, nullptr},
        {"a missing skin", "skin_nowhere.ini", u"", "state\n", kModalCancel, "windows: main"},
        {"the main window closing", kMessageSkinFile, u"", "unplug\nwait 100\nstate\n", kModalCancel,
         "main window: hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnWorld own(true);
        WriteText(own.folder / "skins" / "skin_only_ok.ini",
                  "[SCREEN]\nMask=message_mask.bmp\nNormal=message_normal.jpg\nOver=message_over.jpg\n"
                  "Down=message_down.jpg\nDisable=message_disable.jpg\n[BUTTONPOS]\n1=BUTTON_OK,170,192,120,34\n");
        ASSERT_EQ(own.world.RunText("start\nplug\nwait 300\n"), 0) << own.err.str();
        Asked asked;
        Ask(own.world, asked, c.skin, u"Sure?", u"", c.second);
        ASSERT_EQ(own.world.RunText(c.steps), 0) << own.err.str();
        EXPECT_EQ(asked.result, c.result);
        if (c.said) {
            EXPECT_NE(own.out.str().find(std::string(c.said) + "\n"), std::string::npos) << own.out.str();
        }
    }
}

}  // namespace
}  // namespace talvaron::test
