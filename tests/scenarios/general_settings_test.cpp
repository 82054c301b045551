// The general settings on the button page: what the report-rate, pointer, double-click and
// scroll controls show for a profile, what they store, and how an apply hands the pointer
// settings to the system, through the running program.
#include "general_fixture.h"

#include <vector>

namespace talvaron::test {
namespace {

using GeneralSettingsPage = GeneralFixture;

const char* const kRates[] = {"125Hz", "250Hz", "500Hz", "1000Hz"};

TEST_F(GeneralSettingsPage, ShowsTheStoredValuesOnBothControlsOfEachSetting) {
    struct Case {
        int speed, doubleClick;
        std::uint8_t rate;
        int lines;
        std::uint8_t onePage, precision;
        int speedShown, doubleClickShown;
        const char* rateShown;
        int linesShown;
    };
    const Case cases[] = {
        // (7 - 10) / 2 is cut toward zero; 555 ms rounds down; an unknown rate code shows 500 Hz.
        {7, 555, 3, 3, 0, 0, -1, 5, "500Hz", 3},
        {1, 200, kRate125, 1, 1, 1, -4, 0, "125Hz", 1},
        {20, 900, kRate1000, 10, 0, 1, 5, 9, "1000Hz", 10},
        {3, 269, kRate250, 4, 1, 0, -3, 0, "250Hz", 4},
        {2, 270, kRate500, 5, 0, 0, -4, 1, "500Hz", 5},
        // Values no page stores (from a foreign file) show at the ends of the scales.
        {25, 1000, 0, 0, 0, 0, 5, 9, "500Hz", 1},
        {-3, 100, 16, 11, 0, 0, -4, 0, "500Hz", 10},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + ", double click " + std::to_string(c.doubleClick));
        WriteUserProfile("shown.pro", [&](DeviceProfile& p) {
            p.PointerSpeed = c.speed;
            p.DoubleClickTime = c.doubleClick;
            p.ReportRate = c.rate;
            p.WheelScrollLines = c.lines;
            p.ScrollOnePage = c.onePage;
            p.EnhancePointerPrecision = c.precision;
        });
        Take();
        ASSERT_EQ(Play("click main Load\nfile config/shown.pro\nshow buttons\n"), 0) << err.str();
        EXPECT_EQ(Item("Slider Pointer Speed").value, c.speedShown);
        EXPECT_EQ(Item("Spin Pointer Speed").value, c.speedShown);
        EXPECT_EQ(Item("Spin Pointer Speed").caption, std::to_string(c.speedShown));
        EXPECT_EQ(Item("Slider Double Click Speed").value, c.doubleClickShown);
        EXPECT_EQ(Item("Spin Double Click Speed").value, c.doubleClickShown);
        EXPECT_EQ(Item("Scroll speed").value, c.linesShown);
        EXPECT_EQ(Item("Spin scroll speed").value, c.linesShown);
        for (const char* rate : kRates) EXPECT_EQ(Item(rate).checked, std::string(rate) == c.rateShown) << rate;
        EXPECT_EQ(Item("Enhance pointer precision").checked, c.precision != 0);
        EXPECT_EQ(Item("Radio one page").checked, c.onePage != 0);
        EXPECT_EQ(Item("Radio scrollspeed_ON_OFF").checked, c.onePage == 0);
    }
}

// Each control stores its converted position in the displayed profile, and its partner control
// follows; the apply writes it to the profile's file.
TEST_F(GeneralSettingsPage, ControlsStoreTheirConvertedPosition) {
    struct Case {
        const char* steps;
        int (*stored)(const DeviceProfile&);
        int expected;
        const char* follower;  // the partner control, or the other box of the scroll pair
        int followerValue;     // its value, or 1/0 for checked/unchecked
    };
    auto speed = [](const DeviceProfile& p) { return static_cast<int>(p.PointerSpeed); };
    auto doubleClick = [](const DeviceProfile& p) { return static_cast<int>(p.DoubleClickTime); };
    auto lines = [](const DeviceProfile& p) { return static_cast<int>(p.WheelScrollLines); };
    auto rate = [](const DeviceProfile& p) { return static_cast<int>(p.ReportRate); };
    auto precision = [](const DeviceProfile& p) { return static_cast<int>(p.EnhancePointerPrecision); };
    auto onePage = [](const DeviceProfile& p) { return static_cast<int>(p.ScrollOnePage); };
    const Case cases[] = {
        // The loaded profile has speed 7 (position -1): back to -1 stores 8.
        {"click buttons \"Spin Pointer Speed\" up\nclick buttons \"Spin Pointer Speed\" down\n", speed, 8,
         "Slider Pointer Speed", -1},
        {"slide buttons \"Slider Pointer Speed\" -4\n", speed, 1, "Spin Pointer Speed", -4},
        {"slide buttons \"Slider Pointer Speed\" 4\n", speed, 18, "Spin Pointer Speed", 4},
        // 555 ms shows position 5; choosing 5 again stores 550.
        {"slide buttons \"Slider Double Click Speed\" 4\nslide buttons \"Slider Double Click Speed\" 5\n",
         doubleClick, 550, "Spin Double Click Speed", 5},
        {"click buttons \"Spin Double Click Speed\" up\n", doubleClick, 620, "Slider Double Click Speed", 6},
        {"slide buttons \"Slider Double Click Speed\" 9\n", doubleClick, 900, "Spin Double Click Speed", 9},
        {"slide buttons \"Scroll speed\" 8\n", lines, 8, "Spin scroll speed", 8},
        {"click buttons \"Spin scroll speed\" down\n", lines, 2, "Scroll speed", 2},
        {"click buttons 1000Hz\n", rate, kRate1000, "500Hz", 0},
        {"click buttons 250Hz\n", rate, kRate250, "500Hz", 0},
        {"click buttons \"Enhance pointer precision\"\n", precision, 1, "Enhance pointer precision", 1},
        {"click buttons \"Radio one page\"\n", onePage, 1, "Radio scrollspeed_ON_OFF", 0},
        // Only the one-page box decides: a click on the lines box leaves the choice as it was and
        // keeps its tick.
        {"click buttons \"Radio scrollspeed_ON_OFF\"\n", onePage, 0, "Radio scrollspeed_ON_OFF", 1},
        {"click buttons \"Radio one page\"\nclick buttons \"Radio scrollspeed_ON_OFF\"\n", onePage, 1,
         "Radio one page", 1},
        {"click buttons \"Radio one page\"\nclick buttons \"Radio one page\"\n", onePage, 0,
         "Radio scrollspeed_ON_OFF", 1},
    };
    WriteUserProfile("edge.pro", [](DeviceProfile& p) {
        p.PointerSpeed = 7;
        p.DoubleClickTime = 555;
        p.ReportRate = 3;
    });
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        Take();
        ASSERT_EQ(Play(std::string("click main Load\nfile config/edge.pro\n") + c.steps +
                       "show buttons\nclick main BUTTON_APPLY\nwait 3000\n"),
                  0)
            << err.str();
        const ShownItem follower = Item(c.follower);
        ASSERT_TRUE(follower.found);
        if (follower.value != INT_MIN)
            EXPECT_EQ(follower.value, c.followerValue);
        else
            EXPECT_EQ(follower.checked, c.followerValue != 0);
        const ProfileFileReading saved = FixedFile(0);
        ASSERT_TRUE(saved.Valid());
        EXPECT_EQ(c.stored(saved.profile), c.expected);
    }
}

// A rate code the mouse does not know shows as 500 Hz but is kept: the final lighting command
// of the write carries it as it is.
TEST_F(GeneralSettingsPage, AnUnknownRateCodeShowsFiveHundredAndIsSentUnchanged) {
    WriteUserProfile("rate3.pro", [](DeviceProfile& p) { p.ReportRate = 3; });
    Open();
    ASSERT_EQ(Play("click main Load\nfile config/rate3.pro\nshow buttons\nclick main BUTTON_APPLY\nwait 5000\n"), 0)
        << err.str();
    EXPECT_TRUE(Item("500Hz").checked);
    std::vector<std::uint8_t> lightingRates;
    for (const ReceivedFrame& f : World().Emulator().Frames)
        if (f.Frame[0] == kOpLighting) lightingRates.push_back(f.Frame[1]);
    EXPECT_EQ(lightingRates, (std::vector<std::uint8_t>{4, 3}));
    EXPECT_EQ(FixedFile(0).profile.ReportRate, 3);
}

TEST_F(GeneralSettingsPage, ApplySetsOnlyWhatDiffersAndKeepsTheThresholds) {
    WriteUserProfile("pointer.pro", [](DeviceProfile& p) {
        p.EnhancePointerPrecision = 0;
        p.PointerSpeed = 14;
        p.DoubleClickTime = 620;
        p.WheelScrollLines = 5;
    });
    Open();
    PointerSettingsModel& pointer = World().Model().Pointer;
    pointer.Current.Mouse = {4, 12, 1};
    pointer.Changes.clear();
    ASSERT_EQ(Play("click main Load\nfile config/pointer.pro\nclick main BUTTON_APPLY\nwait 3000\nshow pointer\n"), 0)
        << err.str();
    EXPECT_TRUE(Said("pointer speed: 14"));
    EXPECT_TRUE(Said("enhance pointer precision: off (thresholds 4 12)"));
    EXPECT_TRUE(Said("double-click time: 620"));
    EXPECT_TRUE(Said("wheel scroll lines: 5"));
    EXPECT_EQ(pointer.Changes, (std::vector<std::string>{"mouse 4 12 0", "speed 14", "doubleclick 620", "wheel 5"}));

    // The system already holds these values: a second apply changes nothing; the one-page choice
    // sets the wheel to a page per notch, and precision on sets the acceleration back.
    pointer.Changes.clear();
    ASSERT_EQ(Play("click main BUTTON_APPLY\nwait 3000\n"), 0) << err.str();
    EXPECT_TRUE(pointer.Changes.empty());
    ASSERT_EQ(Play("click buttons \"Radio one page\"\nclick buttons \"Enhance pointer precision\"\n"
                   "click main BUTTON_APPLY\nwait 3000\nshow pointer\n"),
              0)
        << err.str();
    EXPECT_EQ(pointer.Changes, (std::vector<std::string>{"mouse 4 12 1", "wheel -1"}));
    EXPECT_TRUE(Said("wheel scroll lines: one page"));

    // A click on the ticked lines box is no choice: the next apply leaves the wheel alone.
    pointer.Changes.clear();
    ASSERT_EQ(Play("click buttons \"Radio one page\"\nclick main BUTTON_APPLY\nwait 3000\n"
                   "click buttons \"Radio scrollspeed_ON_OFF\"\nclick main BUTTON_APPLY\nwait 3000\n"),
              0)
        << err.str();
    EXPECT_EQ(pointer.Changes, (std::vector<std::string>{"wheel 5"}));
}

TEST_F(GeneralSettingsPage, AFailingSystemSettingIsSkippedAndTheOthersStillApply) {
    struct Case {
        const char* failing;
        std::vector<std::string> changes;
    };
    const Case cases[] = {
        {"mouse", {"speed 14", "doubleclick 620", "wheel 5"}},
        {"speed", {"mouse 6 10 0", "doubleclick 620", "wheel 5"}},
        {"doubleclick", {"mouse 6 10 0", "speed 14", "wheel 5"}},
        {"wheel", {"mouse 6 10 0", "speed 14", "doubleclick 620"}},
    };
    WriteUserProfile("pointer.pro", [](DeviceProfile& p) {
        p.PointerSpeed = 14;
        p.DoubleClickTime = 620;
        p.WheelScrollLines = 5;
    });
    Open();
    ASSERT_EQ(Play("click main Load\nfile config/pointer.pro\n"), 0) << err.str();
    PointerSettingsModel& pointer = World().Model().Pointer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        pointer.Current = {};
        pointer.Changes.clear();
        pointer.Failing = {c.failing};
        ASSERT_EQ(Play("click main BUTTON_APPLY\nwait 3000\n"), 0) << err.str();
        EXPECT_EQ(pointer.Changes, c.changes);
    }
}

TEST_F(GeneralSettingsPage, OutOfRangeValuesAreNotHandedToTheSystem) {
    WriteUserProfile("foreign.pro", [](DeviceProfile& p) {
        p.EnhancePointerPrecision = 1;
        p.PointerSpeed = 21;
        p.DoubleClickTime = 199;
        p.WheelScrollLines = 0;
    });
    Open();
    PointerSettingsModel& pointer = World().Model().Pointer;
    pointer.Current.Mouse.Acceleration = 0;
    pointer.Current.Speed = 3;
    pointer.Changes.clear();
    ASSERT_EQ(Play("click main Load\nfile config/foreign.pro\nclick main BUTTON_APPLY\nwait 3000\n"), 0) << err.str();
    EXPECT_EQ(pointer.Changes, (std::vector<std::string>{"mouse 6 10 1"}));
}

}  // namespace
}  // namespace talvaron::test
