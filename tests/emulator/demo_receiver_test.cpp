/*
 * Checks how demonstration options are read from environment variables, and how a receiver built
 * from such options arrives, reports its battery, logs frames and leaves. Each receiver test
 * builds a DemoBench, whose application clock moves only when the test advances it, so event times
 * can be compared as exact numbers. The receiver plugs into the bench's device controller, the
 * test claims the device there, and then reports come back through OnDeviceData while frames go
 * out through Write. The bench has to outlive the receiver, which uses its application and
 * controller until it is destroyed.
 */
#include <gtest/gtest.h>

#include <map>

#include "emulator/demo_receiver.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;
using Env = std::map<std::string, std::string>;

// The lookup keeps a reference to the map, so the map must live as long as the returned function.
// An unset variable gives nullopt and a set but empty one gives an empty string. The cases below
// depend on that difference: a missing arrival delay means 0, an empty one is refused.
EnvironmentLookup LookupIn(const Env& env) {
    return [&env](const char* name) -> std::optional<std::string> {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
}

TEST(DemoOptions, ReadFromTheEnvironment) {
    // The last two members have defaults so that rows about the arrival delay can leave them out.
    struct Case {
        Env env;
        bool ok;
        bool enabled;
        Millis arrive;
        std::string log;
        int battery = 0;
        const char* named = "TALVARON_DEMO_ARRIVE_MS";  // the variable a refusal names
    };
    // Only the exact text "1" turns the demonstration on; "yes" and " 1" leave it off without an
    // error. While it is off the other variables have no effect, so the log path stays empty even
    // when one is given. Once it is on, a bad number refuses the whole set and leaves default
    // options. Battery readings are tried at the edges: 254 is accepted, 0 and 255 are not.
    const Case cases[] = {
        {{}, true, false, 0, ""},
        {{{"TALVARON_DEMO", "0"}}, true, false, 0, ""},
        {{{"TALVARON_DEMO", "yes"}}, true, false, 0, ""},
        {{{"TALVARON_DEMO", " 1"}}, true, false, 0, ""},
        {{{"TALVARON_DEMO", ""}, {"TALVARON_DEMO_LOG", "f.txt"}}, true, false, 0, ""},
        {{{"TALVARON_DEMO", "1"}}, true, true, 0, ""},
        {{{"TALVARON_DEMO", "1"}, {"TALVARON_DEMO_ARRIVE_MS", "2500"}, {"TALVARON_DEMO_LOG", "f.txt"}},
         true, true, 2500, "f.txt"},
        {{{"TALVARON_DEMO", "1"}, {"TALVARON_DEMO_LOG", ""}}, true, true, 0, ""},
        {{{"TALVARON_DEMO", "1"}, {"TALVARON_DEMO_ARRIVE_MS", ""}}, false, false, 0, ""},
        {{{"TALVARON_DEMO", "1"}, {"TALVARON_DEMO_ARRIVE_MS", "-5"}}, false, false, 0, ""},
        {{{"TALVARON_DEMO", "1"}, {"TALVARON_DEMO_ARRIVE_MS", "12ms"}}, false, false, 0, ""},
        {{{"TALVARON_DEMO", "1"}, {"TALVARON_DEMO_ARRIVE_MS", "99999999999"}}, false, false, 0, ""},
        // The arrival delay of a program that is not demonstrating is never looked at.
        {{{"TALVARON_DEMO_ARRIVE_MS", "junk"}}, true, false, 0, ""},
        {{{"TALVARON_DEMO", "1"}, {"TALVARON_DEMO_BATTERY", "216"}}, true, true, 0, "", 216},
        {{{"TALVARON_DEMO", "1"}, {"TALVARON_DEMO_BATTERY", "254"}}, true, true, 0, "", 254},
        {{{"TALVARON_DEMO", "1"}, {"TALVARON_DEMO_BATTERY", "0"}}, false, false, 0, "", 0, "TALVARON_DEMO_BATTERY"},
        {{{"TALVARON_DEMO", "1"}, {"TALVARON_DEMO_BATTERY", "255"}}, false, false, 0, "", 0, "TALVARON_DEMO_BATTERY"},
        {{{"TALVARON_DEMO", "1"}, {"TALVARON_DEMO_BATTERY", "low"}}, false, false, 0, "", 0, "TALVARON_DEMO_BATTERY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.env));
        DemoOptions o;
        o.Enabled = true;  // whatever was there before is replaced
        std::string error;
        EXPECT_EQ(ReadDemoOptions(LookupIn(c.env), o, error), c.ok);
        // A message is present exactly when the read is refused, so callers can show it without a
        // second test.
        EXPECT_EQ(error.empty(), c.ok);
        if (!c.ok) {
            EXPECT_NE(error.find(c.named), std::string::npos) << error;
        }
        EXPECT_EQ(o.Enabled, c.enabled);
        EXPECT_EQ(o.ArriveAfter, c.arrive);
        EXPECT_EQ(o.FrameLog, std::filesystem::path(c.log));
        EXPECT_EQ(o.BatteryReading, c.battery);
    }
}

// The controller is built from a reference to the application, so app must stay declared before
// hid. The handlers capture this, so a bench must not be copied or moved.
struct DemoBench {
    Application app;
    HidDeviceController hid{app};
    std::vector<std::string> events;

    DemoBench() {
        // The event text carries the simulated time, which lets one string comparison check both
        // the order and the moment, as in "arrival 1500".
        hid.OnArrival = [this](HidDevice& d) { events.push_back("arrival " + std::to_string(app.Now())); (void)d; };
        hid.OnDeviceUnplug = [this](HidDevice&) { events.push_back("removal " + std::to_string(app.Now())); };
    }
    // The callback accepts whichever device it is offered, which is enough because a test has just
    // one. Callers assert the result before using it.
    HidDevicePtr Claim() { return hid.CheckOutByCallback([](HidDevice&) { return true; }); }
    // Demonstration options with the receiver arriving after that delay.
    static DemoOptions Arriving(Millis after) {
        DemoOptions o;
        o.Enabled = true;
        o.ArriveAfter = after;
        return o;
    }
};

TEST(DemoReceiver, ArrivesAfterTheDelayWithTheProgramsIdentityAndLeavesWhenDestroyed) {
    DemoBench b;
    {
        DemoReceiver demo(b.app, b.hid, DemoBench::Arriving(1500), 0x1234, 0xABCD);
        // One millisecond short of the delay nothing may have happened; the single step that
        // follows reaches 1500 exactly.
        b.app.AdvanceBy(1499);
        EXPECT_FALSE(demo.Arrived());
        EXPECT_TRUE(b.hid.Devices().empty());
        b.app.AdvanceBy(1);
        b.app.ProcessMessages();
        ASSERT_TRUE(demo.Arrived());
        ASSERT_EQ(b.hid.Devices().size(), 1u);
        EXPECT_EQ(b.hid.Devices()[0]->VendorID(), 0x1234);
        EXPECT_EQ(b.hid.Devices()[0]->ProductID(), 0xABCD);
        EXPECT_EQ(b.hid.Devices()[0]->Caps().UsagePage, kReceiverUsagePage);
    }
    // The receiver was destroyed at the end of the inner block. The clock has not moved since its
    // arrival, so the removal is stamped 1500 as well.
    b.app.ProcessMessages();
    EXPECT_TRUE(b.hid.Devices().empty());
    EXPECT_EQ(b.events, (std::vector<std::string>{"arrival 1500", "removal 1500"}));
}

// As the mouse does, the receiver reports its battery soon after it arrives and every so often
// after that: readings the program accepts, falling one step each time.
TEST(DemoReceiver, ReportsTheBatteryAfterItsArrivalAndNowAndThen) {
    DemoBench b;
    DemoReceiver demo(b.app, b.hid, DemoBench::Arriving(1000), 1, 2);
    b.app.AdvanceBy(1000);
    HidDevicePtr d = b.Claim();
    ASSERT_TRUE(d);
    std::vector<std::pair<Millis, std::vector<std::uint8_t>>> reports;  // the bytes after the report id
    b.hid.OnDeviceData = [&](HidDevice&, std::uint8_t, const std::uint8_t* data, std::size_t size) {
        reports.push_back({b.app.Now(), std::vector<std::uint8_t>(data, data + size)});
    };
    // The advance ends on the very millisecond the third report is due, so exactly three fit: one
    // after the first delay and one after each of two intervals.
    b.app.AdvanceBy(DemoReceiver::kFirstBatteryAfter + 2 * DemoReceiver::kBatteryInterval);
    b.app.ProcessMessages();
    ASSERT_EQ(reports.size(), 3u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].first,
                  1000 + DemoReceiver::kFirstBatteryAfter + static_cast<Millis>(i) * DemoReceiver::kBatteryInterval);
        ASSERT_GE(reports[i].second.size(), 2u);
        EXPECT_EQ(reports[i].second[0], kReportBattery);
        // The reading follows the report kind and drops by one each time, so the third report (i =
        // 2) carries kBatteryTop - 2.
        EXPECT_EQ(reports[i].second[1], DemoReceiver::kBatteryTop - i);
    }
}

TEST(DemoReceiver, DestroyedBeforeItsArrivalNeverArrives) {
    DemoBench b;
    { DemoReceiver demo(b.app, b.hid, DemoBench::Arriving(100), 1, 2); }
    // Running everything still pending would bring the device in if the destructor had left its
    // arrival timer behind.
    b.app.RunUntilIdle();
    EXPECT_TRUE(b.hid.Devices().empty());
    EXPECT_TRUE(b.events.empty());
}

// A reading given to the demonstration mouse is reported soon after the arrival and then every
// five seconds, unchanged, as long as it is plugged in.
TEST(DemoReceiver, ReportsTheBatteryReadingItWasGivenAtIntervals) {
    DemoBench b;
    DemoOptions o;
    o.Enabled = true;
    o.ArriveAfter = 500;
    o.BatteryReading = 216;
    std::vector<std::string> reports;
    b.hid.OnDeviceData = [&](HidDevice&, std::uint8_t id, const std::uint8_t* data, std::size_t size) {
        // Other reports are filtered out, and the size is tested before two bytes are read.
        if (id == kReceiverReportId && size >= 2) reports.push_back(std::to_string(b.app.Now()) + " " +
                                                                    std::to_string(data[0]) + " " + std::to_string(data[1]));
    };
    DemoReceiver demo(b.app, b.hid, o, 1, 2);
    b.app.AdvanceBy(500);
    b.app.ProcessMessages();
    HidDevicePtr d = b.Claim();
    ASSERT_TRUE(d);
    b.app.AdvanceBy(DemoReceiver::kFirstBatteryAfter + 2 * kDemoBatteryPeriod);
    b.app.ProcessMessages();
    const std::string u = " " + std::to_string(kReportBattery) + " 216";
    // The mouse arrives at 500 and first reports 500 later, at 1000; two periods of 5000 then give
    // 6000 and 11000.
    EXPECT_EQ(reports, (std::vector<std::string>{"1000" + u, "6000" + u, "11000" + u}));
    demo.Emulator().Unplug();
    // Three more periods would have produced three more reports if unplugging had not stopped the
    // timer.
    b.app.AdvanceBy(3 * kDemoBatteryPeriod);
    b.app.ProcessMessages();
    EXPECT_EQ(reports.size(), 3u) << "an unplugged mouse reports nothing";
}

TEST(DemoReceiver, AppendsEveryFrameToTheLogAsTheToolsPrintIt) {
    TempDir dir;
    const auto log = dir.path() / "frames.txt";
    // Text already in the file must survive, which shows that the log is opened for appending.
    WriteText(log, "earlier run\n");
    DemoBench b;
    DemoOptions o;
    o.Enabled = true;
    o.FrameLog = log;
    DemoReceiver demo(b.app, b.hid, o, 1, 2);
    // ArriveAfter is left at its default, so the receiver is there once constructed, with no
    // advance of the clock.
    EXPECT_TRUE(demo.Arrived());
    EXPECT_EQ(demo.LogError(), "");
    HidDevicePtr d = b.Claim();
    ASSERT_TRUE(d);
    // The leading 5 is the report id and is not logged; the six bytes after it become one line of
    // lower-case hex.
    EXPECT_EQ(d->Write(std::vector<std::uint8_t>{5, 0xB2, 3, 0x0A, 0xFF, 0, 9}), HidWriteResult::Written);
    // Each frame is in the file as soon as it was taken, before the echo.
    EXPECT_EQ(ReadText(log), "earlier run\nb2 03 0a ff 00 09\n");
    EXPECT_EQ(d->Write(std::vector<std::uint8_t>{5, 0x31}), HidWriteResult::Failed);  // malformed: not a frame
    EXPECT_EQ(d->Write(std::vector<std::uint8_t>{5, 0x52, 0x80, 0, 0, 0, 0}), HidWriteResult::Written);
    EXPECT_EQ(ReadText(log), "earlier run\nb2 03 0a ff 00 09\n52 80 00 00 00 00\n");
}

TEST(DemoReceiver, ALogThatCannotBeWrittenIsReportedAndTheReceiverStillWorks) {
    TempDir dir;
    DemoBench b;
    DemoOptions o;
    o.Enabled = true;
    // The parent folder does not exist, so the log cannot be opened there.
    o.FrameLog = dir.path() / "no such folder" / "frames.txt";
    DemoReceiver demo(b.app, b.hid, o, 1, 2);
    EXPECT_NE(demo.LogError().find("frames.txt"), std::string::npos);
    HidDevicePtr d = b.Claim();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Write(std::vector<std::uint8_t>{5, 0x31, 0, 0, 0, 0, 0}), HidWriteResult::Written);
    // The emulator still records the frame, so a failed log costs only the log.
    EXPECT_EQ(demo.Emulator().Frames.size(), 1u);
}

}  // namespace
}  // namespace talvaron
