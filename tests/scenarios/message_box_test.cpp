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
void Ask(ScenarioTest& t, sim::SimWorld& w, Asked& asked, std::string skin, std::u16string message,
         std::u16string title, std::u16string second) {
    sim::ProgramCopy* copy = w.FirstRunning();
    ASSERT_NE(copy, nullptr);
    TFormHint* hint = copy->Program->FormHint.get();
    copy->App->Post([=, &asked] { asked.result = hint->ShowSkinMessage(skin, message, title, second); });
    (void)t;
}

TEST_F(MessageBox, CentredOverTheMainWindowEvenNearTheScreenEdge) {
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    TForm1& form = *World().FirstRunning()->Program->Form1;
    form.Window.SetBounds(1100, 900, form.Window.Width(), form.Window.Height());
    Asked asked;
    Ask(*this, World(), asked, kMessageSkinFile, u"Message", u"Title", u"");
    ASSERT_EQ(Play("state\nclick hint BUTTON_OK\n"), 0) << err.str();
    EXPECT_TRUE(Said("windows: hint main"));
    EXPECT_EQ(asked.result, 1);
    const TFormHint& hint = *World().FirstRunning()->Program->FormHint;
    EXPECT_EQ(hint.Window.Left(), 1100 + (form.Window.Width() - hint.Window.Width()) / 2);
    EXPECT_EQ(hint.Window.Top(), 900 + (form.Window.Height() - hint.Window.Height()) / 2);
    EXPECT_FALSE(hint.Window.Visible());
    EXPECT_EQ(hint.Skin, nullptr);
}

TEST_F(MessageBox, AnswersOkOnlyForTheOkButtons) {
    struct Case {
        const char* click;
        int result;
    };
    for (const Case& c : {Case{"click hint BUTTON_OK", 1}, Case{"click hint BUTTON_CANCEL", 2}}) {
        SCOPED_TRACE(c.click);
        Asked asked;
        ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
        Ask(*this, World(), asked, kMessageSkinFile, u"Sure?", u"", u"Second");
        ASSERT_EQ(Play(std::string(c.click) + "\n"), 0) << err.str();
        EXPECT_EQ(asked.result, c.result);
    }
}

TEST_F(MessageBox, RussianNoticeWithTheDefaultTitle) {
    std::filesystem::copy_file(dir / "config-set.ini", dir / "config.ini");
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick main Language\nmenu LanguageRussian\n"), 0) << err.str();
    TForm1& form = *World().FirstRunning()->Program->Form1;
    Asked asked;
    Ask(*this, World(), asked, kNoticeSkinFile, form.LanguageText(99), u"", u"");
    Take();
    ASSERT_EQ(Play("show hint\nscreenshot hint " + (dir / "notice.png").string() + "\nclick hint BUTTON_OK1\n"), 0)
        << err.str();
    const std::string t = out.str();
    EXPECT_NE(t.find("Caption Title\tВнимание!\t"), std::string::npos) << t;
    EXPECT_NE(t.find("Caption Message\t" + Utf16ToUtf8(form.LanguageText(99)) + "\t"), std::string::npos) << t;
    EXPECT_NE(t.find("BUTTON_OK1\tОК\t"), std::string::npos) << t;
    EXPECT_EQ(asked.result, 1);
}

TEST_F(MessageBox, ASkinWithOnlyAnOkButtonStillAnswers) {
    WriteText(dir / "skins" / "skin_only_ok.ini",
              "[SCREEN]\nMask=message_mask.bmp\nNormal=message_normal.jpg\nOver=message_over.jpg\n"
              "Down=message_down.jpg\nDisable=message_disable.jpg\n[BUTTONPOS]\n1=BUTTON_OK,170,192,120,34\n");
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    Asked asked;
    Ask(*this, World(), asked, "skin_only_ok.ini", u"Only OK", u"", u"");
    ASSERT_EQ(Play("click hint BUTTON_OK\n"), 0) << err.str();
    EXPECT_EQ(asked.result, 1);
}

TEST_F(MessageBox, AMissingSkinAnswersCancelWithoutShowing) {
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    Asked asked;
    Ask(*this, World(), asked, "skin_nowhere.ini", u"Lost", u"", u"");
    ASSERT_EQ(Play("state\n"), 0) << err.str();
    EXPECT_EQ(asked.result, 2);
    EXPECT_TRUE(Said("windows: main"));
}

TEST_F(MessageBox, ClosingTheMainWindowClosesTheBoxWithCancel) {
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    Asked asked;
    Ask(*this, World(), asked, kMessageSkinFile, u"Reset?", u"", u"");
    ASSERT_EQ(Play("unplug\nwait 100\nstate\n"), 0) << err.str();
    EXPECT_EQ(asked.result, 2);
    EXPECT_TRUE(Said("main window: hidden"));
}

}  // namespace
}  // namespace talvaron::test
