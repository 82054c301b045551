// The program stays within reach where the desktop lacks a part: without a receiver a click on the
// icon says so, without a notification area the user is told once how to open the window and a
// second start opens it, and a notification that nothing could show is given again later.
#include "scenario_fixture.h"

#include "app/main_form.h"

namespace talvaron::test {
namespace {

using TrayReach = ScenarioTest;

const std::string kTitle = "Talvaron Wireless Gaming Mouse";
const std::string kNotConnected = "notification: " + kTitle + " | Receiver not connected";
const std::string kNoTray = "notification: " + kTitle +
                            " | There is no notification area on this desktop. Start Talvaron again to open its window.";

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(TrayReach, AClickWithoutTheReceiverSaysSoAndOpensNothing) {
    ASSERT_EQ(Play("start\nwait 100\ntray dblclick\nstate\n"), 0) << err.str();
    EXPECT_TRUE(Said(kNotConnected)) << out.str();
    EXPECT_TRUE(Said("main window: hidden")) << out.str();
    EXPECT_TRUE(Said("tray hint: " + kTitle + " | Receiver not connected")) << out.str();
    // With the receiver the same click opens the window and says nothing.
    Take();
    ASSERT_EQ(Play("plug\nwait 300\nclick main BUTTON_EXIT\ntray dblclick\nstate\n"), 0) << err.str();
    EXPECT_FALSE(Said(kNotConnected)) << out.str();
    EXPECT_TRUE(Said("main window: visible")) << out.str();
    // The tooltip's second line follows the receiver in the chosen language.
    Take();
    ASSERT_EQ(Play("click main Language\nmenu LanguageRussian\nunplug\nwait 100\nstate\n"), 0) << err.str();
    EXPECT_TRUE(Said("tray hint: " + kTitle + " | Приёмник не подключён")) << out.str();
}

TEST_F(TrayReach, WithoutANotificationAreaTheUserIsToldOnceAndASecondStartOpensTheWindow) {
    World().Model().TrayHost = false;
    ASSERT_EQ(Play("start\nwait 3000\n"), 0) << err.str();
    EXPECT_EQ(Count(out.str(), kNoTray), 0u) << "told before the panel had time to come up";
    ASSERT_EQ(Play("wait 2000\n"), 0) << err.str();
    EXPECT_EQ(Count(out.str(), kNoTray), 1u) << out.str();
    // A second start without the receiver: there is no window to open, and it says why.
    Take();
    ASSERT_EQ(Play("start\nstate\n"), 0) << err.str();
    EXPECT_TRUE(Said(kNotConnected)) << out.str();
    EXPECT_TRUE(Said("main window: hidden")) << out.str();
    // With the receiver, hidden with the window's close button: a second start opens it.
    Take();
    ASSERT_EQ(Play("plug\nwait 300\nclick main BUTTON_EXIT\nstart\nstate\nwait 60000\n"), 0) << err.str();
    EXPECT_TRUE(Said("main window: visible")) << out.str();
    EXPECT_FALSE(Said(kNotConnected)) << out.str();
    EXPECT_EQ(Count(out.str(), kNoTray), 0u) << "told more than once";
}

// Where a tray shows the icon, the notice about a missing one is never given, and a second start
// without the receiver shows nothing, as the tray icon already says it.
TEST_F(TrayReach, WithANotificationAreaNothingIsSaidAboutIt) {
    ASSERT_EQ(Play("start\nwait 10000\nstart\n"), 0) << err.str();
    EXPECT_EQ(Count(out.str(), kNoTray), 0u) << out.str();
    EXPECT_FALSE(Said(kNotConnected)) << out.str();
}

// No notification service and no tray to show a balloon: the low-battery notice is not counted as
// given, and the next low reading gives it, once the balloon can show.
TEST_F(TrayReach, ANoticeThatNothingShowedIsGivenAgain) {
    World().Model().NotificationService = false;
    World().Model().TrayHost = false;
    const std::string low = "balloon: " + kTitle + " | Mouse battery low: ";
    ASSERT_EQ(Play("start Hide\nplug\nwait 300\nreport 75 d8\nwait 10\nreport 75 d8\nwait 10\n"), 0) << err.str();
    EXPECT_EQ(Count(out.str(), low), 0u) << out.str();
    World().Model().TrayHost = true;
    ASSERT_EQ(Play("report 75 d8\nwait 10\nreport 75 d8\nwait 10\n"), 0) << err.str();
    EXPECT_EQ(Count(out.str(), low), 1u) << out.str();
    EXPECT_EQ(Count(out.str(), "notification: "), 0u) << out.str();
}

}  // namespace
}  // namespace talvaron::test
