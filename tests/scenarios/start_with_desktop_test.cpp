// "Start with the desktop" in the tray menu: absent unless the desktop offers it; where offered it
// shows whether the program starts with the session, turns that on and off, and says why when it
// cannot (and then shows what really holds).
#include <gtest/gtest.h>

#include "app/main_form.h"
#include "scenario_fixture.h"

namespace talvaron::test {
namespace {

class StartWithDesktopItem : public ScenarioTest {
protected:
    TForm1& Form() { return *World().FirstRunning()->Program->Form1; }
    MenuItem* Item() { return Form().Tray().Menu->Items.Find("StartWithDesktop"); }
    bool on = false;
    std::string refusal;  // when set, turning it on or off fails with this reason
    void Offer() {
        Form().OfferStartWithDesktop({[this] { return on; },
                                                  [this](bool want, std::string& error) {
                                                      if (!refusal.empty()) {
                                                          error = refusal;
                                                          return false;
                                                      }
                                                      on = want;
                                                      return true;
                                                  }});
    }
};

TEST_F(StartWithDesktopItem, HiddenUnlessOfferedThenFollowsAndSwitchesTheEntry) {
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    ASSERT_NE(Item(), nullptr);
    EXPECT_FALSE(IsChoosable(Form().Tray().Menu->Items, *Item()));

    on = true;
    Offer();
    EXPECT_TRUE(Item()->Visible);
    EXPECT_TRUE(Item()->Checked);
    EXPECT_EQ(Item()->Caption, u"Start with the desktop");
    ASSERT_EQ(Play("tray menu\nmenu StartWithDesktop\n"), 0) << err.str();
    EXPECT_FALSE(on);
    EXPECT_FALSE(Item()->Checked);
    ASSERT_EQ(Play("tray menu\nmenu StartWithDesktop\n"), 0) << err.str();
    EXPECT_TRUE(on);
    EXPECT_TRUE(Item()->Checked);

    refusal = "cannot write /home/u/.config/autostart/talvaron.desktop: Permission denied";
    Take();
    ASSERT_EQ(Play("tray menu\nmenu StartWithDesktop\n"), 0) << err.str();
    EXPECT_TRUE(Said("message box: " + refusal)) << out.str();
    EXPECT_TRUE(on);
    EXPECT_TRUE(Item()->Checked);

    ASSERT_EQ(Play("click main Language\nmenu LanguageRussian\n"), 0) << err.str();
    EXPECT_EQ(Item()->Caption, u"Запускать вместе с рабочим столом");
}

}  // namespace
}  // namespace talvaron::test
