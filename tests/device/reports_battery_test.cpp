/*
 * Feeds input reports from an emulated receiver into the link and checks the battery, DPI and
 * confirmation state they change. Battery readings are averaged, turned into a picture index and a
 * gauge value, and passed to the recording host; a reading of 0 starts a timed charging animation
 * instead. DPI reports update the current profile and can also confirm a write, as the
 * confirmation report does. Where a state is awkward to reach by reports, the tests set the link's
 * private fields through the access struct.
 */
#include "device/link_fixture.h"

namespace talvaron::test {
namespace {

class ReportsTest : public LinkTest {
protected:
    void SetUp() override { Connect(); }
};

TEST_F(ReportsTest, BatteryReadingsAreSmoothedOverSixteenSamples) {
    Report(kReportBattery, 230);
    EXPECT_EQ(link.Battery().BatteryLevel, 230);
    // Index 3 shows BatteryState2: the picture number is one below the index.
    EXPECT_EQ(link.BatteryPictureIndex(), 3);
    EXPECT_EQ(host.Picture, "BatteryState2.bmp");
    EXPECT_EQ(host.GaugeValue, 230);
    Report(kReportBattery, 240);
    EXPECT_EQ(link.Battery().BatteryLevel, 235);

    link.ResetBattery();
    Report(kReportBattery, 100);
    for (int i = 0; i < 15; ++i) Report(kReportBattery, 200);
    // Integer division: 3100 / 16 gives 193.
    EXPECT_EQ(link.Battery().BatteryLevel, (100 + 15 * 200) / 16);
    Report(kReportBattery, 200);  // the seventeenth drops the first
    EXPECT_EQ(link.Battery().BatteryLevel, 200);
    EXPECT_EQ(link.Battery().BatteryHistoryCount, 16);

    Report(kReportBattery, 250);  // above BatteryValidMax 249: ignored
    Report(kReportBattery, 255);  // charged while not charging: ignored
    EXPECT_EQ(link.Battery().BatteryLevel, 200);
}

TEST_F(ReportsTest, PictureIndexFollowsTheThresholds) {
    struct Case {
        int level, index;
    } cases[] = {{-1, 0}, {0, 1}, {212, 1}, {213, 1}, {218, 1}, {219, 2}, {230, 3}, {254, 7}, {255, 7}, {400, 7}};
    // The rows fit steps of seven above 212: 219 starts index 2, 230 is 18 above, two whole steps,
    // so index 3, and 254 is six steps, so index 7.
    for (const auto& c : cases) {
        // Set directly because reports could not deliver all of these levels: readings of 250 and
        // more are ignored here, and 400 does not fit in a byte.
        DeviceLinkTestAccess::Battery(link).BatteryLevel = c.level;
        EXPECT_EQ(link.BatteryPictureIndex(), c.index) << c.level;
    }
    values.BatteryEmpty = values.BatteryFull = 200;  // no division by an empty range
    DeviceLinkTestAccess::Battery(link).BatteryLevel = 201;
    EXPECT_EQ(link.BatteryPictureIndex(), 7);
}

TEST_F(ReportsTest, GaugeThresholdFollowsTheLowMarkAndNothingIsShownWithoutSkin) {
    // The rows fit five percent times the mark plus one, with the mark limited to 5: 2 gives 15,
    // while 5 and 200 both give 30.
    for (auto [low, percent] : {std::pair{0, 5}, {2, 15}, {5, 30}, {200, 30}}) {
        table.Displayed().BatteryLowLevel = static_cast<std::uint8_t>(low);
        link.RefreshBattery();
        EXPECT_EQ(host.GaugeThreshold, percent);
    }
    host.BatteryDisplay = false;
    host.Picture.clear();
    Report(kReportBattery, 230);
    EXPECT_TRUE(host.Picture.empty());
}

TEST_F(ReportsTest, ChargingAnimationCyclesAndStopsThreeSecondsAfterTheLastReport) {
    std::vector<std::string> pictures;
    Report(kReportBattery, 0);
    for (int i = 0; i < 4; ++i) {
        // The picture changes every 750 ms, and the fourth step lands on 3000 ms, when the lack of
        // reports ends the charging state.
        app.AdvanceBy(750);
        pictures.push_back(host.Picture);
    }
    EXPECT_EQ(pictures, (std::vector<std::string>{"BatteryState1.bmp", "BatteryState2.bmp", "BatteryState3.bmp",
                                                  "BatteryStateNone.bmp"}));
    EXPECT_FALSE(link.Charging());
    EXPECT_EQ(host.GaugeValue, -1);

    // Reports every second keep it going through all seven frames and round again.
    pictures.clear();
    Report(kReportBattery, 0);
    Millis start = app.Now();
    for (int tick = 1; tick <= 9; ++tick) {
        while (app.Now() < start + tick * 750) {
            // Stops at the animation tick or the next whole second, whichever is first, so reports
            // stay on time and no picture is missed. From 1300 with a tick due at 1850 it stops at
            // 1850, then at 2000 for the report.
            Millis next = std::min(start + tick * 750, (app.Now() / 1000 + 1) * 1000);
            app.AdvanceBy(next - app.Now());
            if (app.Now() % 1000 == 0) Report(kReportBattery, 0);
        }
        pictures.push_back(host.Picture);
    }
    EXPECT_EQ(pictures, (std::vector<std::string>{"BatteryState1.bmp", "BatteryState2.bmp", "BatteryState3.bmp",
                                                  "BatteryState4.bmp", "BatteryState5.bmp", "BatteryState6.bmp",
                                                  "BatteryState0.bmp", "BatteryState1.bmp", "BatteryState2.bmp"}));
    // 255 counts only while charging: here it ends the animation and shows the full picture at
    // once, without averaging.
    Report(kReportBattery, 255);
    EXPECT_FALSE(link.Charging());
    EXPECT_EQ(host.Picture, "BatteryState6.bmp");
    EXPECT_EQ(host.GaugeValue, 255);
}

TEST_F(ReportsTest, DpiReportsUpdateTheCurrentProfileOnceAndConfirmWrites) {
    table.Current().DpiLevel = 1;
    Report(kReportDpi, 3);
    EXPECT_EQ(values.LastDeviceDpi, 3);
    EXPECT_EQ(table.Current().DpiLevel, 3);
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"save dpi 3", "dpi page"}));
    Report(kReportDpi, 3);
    EXPECT_EQ(host.Calls.size(), 2u);
    // Levels run from 0 to 5, so 6 changes nothing.
    Report(kReportDpi, 6);
    EXPECT_EQ(values.LastDeviceDpi, 3);

    // During a write the table is left alone, but a matching level confirms it.
    table.ProfilesBusy = true;
    // Set without a write, so only the reports below can clear it.
    DeviceLinkTestAccess::Resend(link).ResendPending = true;
    Report(kReportDpi, 4);
    EXPECT_TRUE(link.Resend().ResendPending);
    EXPECT_EQ(table.Current().DpiLevel, 3);
    Report(kReportDpi, 3);
    EXPECT_FALSE(link.Resend().ResendPending);

    // Another profile displayed: the table changes, the page is not refreshed.
    table.ProfilesBusy = false;
    table.DisplayedProfile = 4;
    host.Calls.clear();
    Report(kReportDpi, 0);
    EXPECT_EQ(table.Current().DpiLevel, 0);
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"save dpi 0"}));
}

TEST_F(ReportsTest, ConfirmationReportEndsTheWaitForConfirmationOnly) {
    DeviceLinkTestAccess::Resend(link).ResendPending = true;
    Report(kReportConfirm, 0);
    EXPECT_FALSE(link.Resend().ResendPending);
    EXPECT_TRUE(host.Calls.empty());
}

}  // namespace
}  // namespace talvaron::test
