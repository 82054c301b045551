/*
 * Checks how the link finds, opens and loses its receiver, and how a single command waits for its
 * echo. Most tests plug an emulated receiver into the HID controller and process messages so that
 * the link opens it; commands then go out as frames and echoes come back as input reports.
 * SendCommand keeps handling messages while it waits, so reports, removal and program end all take
 * effect during the wait. The virtual clock makes waits exact, which lets tests compare elapsed
 * time for equality.
 */
#include <random>

#include "device/link_fixture.h"

namespace talvaron::test {
namespace {

using Frame = CommandFrame;

// ---------------------------------------------------------------------------------------------
// Which devices are receivers.

struct IdentityCase {
    const char* name;
    // Alters an identity that would otherwise be accepted, so a refusal can be traced to the one
    // property the row touches. The lambdas capture nothing, which lets them convert to this plain
    // function pointer.
    void (*change)(HidIdentity&);
    bool receiver;
};

const IdentityCase kIdentityCases[] = {
    {"receiver", [](HidIdentity&) {}, true},
    {"usage page 0xFF00", [](HidIdentity& id) { id.Caps.UsagePage = 0xFF00; }, false},
    {"usage 0x0001", [](HidIdentity& id) { id.Caps.Usage = 0x0001; }, false},
    {"input length 9", [](HidIdentity& id) { id.Caps.InputReportByteLength = 9; }, false},
    {"output length 8", [](HidIdentity& id) { id.Caps.OutputReportByteLength = 8; }, false},
    {"id 5 only among output values", [](HidIdentity& id) { id.InputValueCaps[0].ReportID = 4; }, false},
    {"id 5 only among input values", [](HidIdentity& id) { id.OutputValueCaps.clear(); }, false},
    {"value caps unavailable", [](HidIdentity& id) { id.ValueCapsAvailable = false; }, false},
    {"other vendor", [](HidIdentity& id) { id.VendorID = 0x1234; }, false},
    {"other product", [](HidIdentity& id) { id.ProductID = 0x0001; }, false},
    {"id 5 after other ids",
     [](HidIdentity& id) {
         // Goes in at the front, so looking only at the first value cap would wrongly refuse this
         // device.
         id.InputValueCaps.insert(id.InputValueCaps.begin(), HidValueCap{0xF1F2, 9, 3, 8, 2});
     },
     true},
};

TEST_F(LinkTest, IsReceiverChecksEveryIdentityProperty) {
    for (const auto& c : kIdentityCases) {
        SCOPED_TRACE(c.name);
        HidIdentity id = ReceiverIdentity(kVid, kPid);
        c.change(id);
        // There is no emulator behind this device: the answer has to come from its identity and
        // the ids in the settings.
        HidDevice device(id, nullptr);
        EXPECT_EQ(link.IsReceiver(device), c.receiver);
    }
}

TEST_F(LinkTest, NoDeviceIsOpenedWithOtherIdsInTheSettings) {
    values.VendorId = 1;
    values.ProductId = 1;
    mouse.PlugInto(hid);
    hid.Enumerate();
    app.RunUntilIdle();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_TRUE(host.Calls.empty());
    // With no receiver open the command fails at once and no frame goes out.
    EXPECT_FALSE(link.SendCommand(kOpDpiLevel, 0, 0, 0, 0, 0));
    EXPECT_TRUE(mouse.Frames.empty());
}

// ---------------------------------------------------------------------------------------------
// Arrival, removal and enumeration.

TEST_F(LinkTest, ArrivalOpensReceiverShowsWindowOnceAndResetsState) {
    mouse.PlugInto(hid);
    // Stale values from an earlier connection; opening has to reset both, or an old pending flag
    // would survive into the new connection.
    DeviceLinkTestAccess::Battery(link).BatteryLevel = 230;
    DeviceLinkTestAccess::Resend(link).ResendPending = true;
    app.ProcessMessages();  // the arrival notification
    ASSERT_TRUE(link.IsOpen());
    EXPECT_EQ(link.Battery().BatteryLevel, -1);
    EXPECT_FALSE(link.Resend().ResendPending);
    EXPECT_EQ(app.Now(), 100);  // the controller's device-thread sleep
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"presence", "show 1 1"}));
    // The flag is used up by the first arrival, which is why the second one below is recorded as
    // "show 0 1" instead of "show 1 1".
    EXPECT_FALSE(values.ShowOnArrival);
    EXPECT_TRUE(mouse.Frames.empty());  // nothing is written on arrival

    mouse.Unplug();
    app.ProcessMessages();
    EXPECT_FALSE(link.IsOpen());
    mouse.PlugInto(hid);
    app.ProcessMessages();
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"presence", "show 1 1", "presence", "close", "presence", "show 0 1"}));
}

// A receiver another program holds is tried again, sooner first and then less often, with a line
// that says why; once it is free the next try opens it, and the tries stop.
TEST_F(LinkTest, AReceiverHeldElsewhereIsTriedAgainWithGrowingPausesUntilItOpens) {
    mouse.Faults.HeldElsewhere = true;
    mouse.PlugInto(hid);
    app.ProcessMessages();
    EXPECT_FALSE(link.IsOpen());
    ASSERT_EQ(host.DebugLines.size(), 1u);
    EXPECT_NE(host.DebugLines[0].find(u"sharing violation"), std::u16string::npos);
    EXPECT_NE(host.DebugLines[0].find(u"250 ms"), std::u16string::npos);
    // The pause doubles after each failure: 250, 500 and 1000 ms add up to the 1750 ms advanced
    // here. With the first attempt that makes four failures and four lines, the last announcing
    // 2000 ms.
    app.AdvanceBy(kFirstOpenRetry + 2 * kFirstOpenRetry + 4 * kFirstOpenRetry);  // three tries
    EXPECT_FALSE(link.IsOpen());
    ASSERT_EQ(host.DebugLines.size(), 4u);
    EXPECT_NE(host.DebugLines[3].find(u"2000 ms"), std::u16string::npos);
    mouse.Faults.HeldElsewhere = false;  // the other program lets go
    const Millis released = app.Now();
    // Eight times the first pause is the 2000 ms already announced, so the pending try falls
    // within this advance.
    app.AdvanceBy(8 * kFirstOpenRetry);
    EXPECT_TRUE(link.IsOpen());
    EXPECT_LE(app.Now() - released, 8 * kFirstOpenRetry + hid.DeviceThreadSleepTime);
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"presence", "show 1 1"}));
    EXPECT_TRUE(link.SendDpiLevel(0));  // and it works
    app.AdvanceBy(60000);
    EXPECT_EQ(host.DebugLines.size(), 4u);  // no more tries
}

TEST_F(LinkTest, HandlersDoNothingBeforeStartOrWhileEnding) {
    values.AppStarted = false;
    mouse.PlugInto(hid);
    hid.Enumerate();
    app.ProcessMessages();
    EXPECT_FALSE(link.IsOpen());
    // Setting the started flag again leaves program end as the only reason for the next
    // enumeration to be ignored.
    values.AppStarted = true;
    app.Terminate();
    hid.Enumerate();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_TRUE(host.Calls.empty());
}

TEST_F(LinkTest, SecondReceiverIsIgnoredUntilTheFirstIsRemoved) {
    ReceiverEmulator second(app, ReceiverConfig());
    mouse.PlugInto(hid);
    second.PlugInto(hid);
    hid.Enumerate();
    app.ProcessMessages();
    ASSERT_TRUE(link.IsOpen());
    // Kept for comparison, to show that the link later moves to a different device object.
    HidDevicePtr first = link.Transport().OpenReceiver;
    EXPECT_TRUE(link.SendCommand(kOpDpiLevel, 1, 2, 3, 4, 5));
    EXPECT_EQ(mouse.Frames.size(), 1u);
    EXPECT_TRUE(second.Frames.empty());

    mouse.Unplug();
    app.ProcessMessages();
    // No new plug-in or enumeration was needed: handling the removal is enough for the link to
    // take up the other receiver.
    ASSERT_TRUE(link.IsOpen());
    EXPECT_NE(link.Transport().OpenReceiver, first);
    EXPECT_TRUE(link.SendCommand(kOpDpiLevel, 1, 2, 3, 4, 5));
    EXPECT_EQ(second.Frames.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Commands and their echo.

TEST_F(LinkTest, SettleFollowsTheEchoOfLightingAndButtonEndOnly) {
    struct Case {
        std::uint8_t opcode;
        Millis latency;
        Millis took;
    } cases[] = {
        {kOpLighting, 50, 150}, {kOpButtonEnd, 0, 100}, {kOpButtonShort, 20, 120},
        {kOpDpiLevel, 0, 0},    {kOpButtonChunk, 30, 30},
    };
    Connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opcode);
        mouse.Config.EchoLatency = c.latency;
        Millis start = app.Now();
        EXPECT_TRUE(link.SendCommand(c.opcode, 1, 2, 3, 4, 5));
        EXPECT_EQ(app.Now() - start, c.took);
        EXPECT_FALSE(link.Transport().AckPending);
    }
    // The opcode leads the frame and the five arguments follow in call order.
    EXPECT_EQ(mouse.Frames.back().Frame, (Frame{kOpButtonChunk, 1, 2, 3, 4, 5}));
}

TEST_F(LinkTest, MissingEchoTimesOutAfter3000AndALateEchoStillClearsThePendingFlag) {
    Connect();
    mouse.Faults.LateEchoAt = 0;
    mouse.Faults.LateBy = 5000;
    Millis start = app.Now();
    EXPECT_FALSE(link.SendCommand(kOpDpiLevel, 0, 0, 0, 0, 0));
    EXPECT_EQ(app.Now() - start, kAckTimeout);
    // The flag outlives the failed call; only an echo clears it here.
    EXPECT_TRUE(link.Transport().AckPending);
    EXPECT_EQ(link.Transport().LastCommand, (Frame{kOpDpiLevel, 0, 0, 0, 0, 0}));
    // 3000 ms of waiting plus these 2000 reach the 5000 ms at which the late echo arrives.
    app.AdvanceBy(2000);
    EXPECT_FALSE(link.Transport().AckPending);
}

TEST_F(LinkTest, EchoOfAnotherOpcodeAndOtherReportsDoNotEndTheWait) {
    Connect();
    mouse.Faults.WrongEchoAt = 0;
    mouse.Faults.WrongOpcode = kOpButtonChunk;
    // Arrives 10 ms into the wait, to show that other reports are handled without ending it.
    app.Schedule(10, [&] { mouse.SendBattery(230); });
    Millis start = app.Now();
    EXPECT_FALSE(link.SendCommand(kOpDpiLevel, 0, 0, 0, 0, 0));
    EXPECT_EQ(app.Now() - start, kAckTimeout);
    EXPECT_EQ(link.Battery().BatteryLevel, 230);  // handled during the wait
}

TEST_F(LinkTest, FailedOrTimedOutWriteReturnsAtOnce) {
    Connect();
    mouse.Faults.FailWriteAt = 0;
    // Failed writes count as well, so the second attempt has index 1 although no frame was
    // received.
    mouse.Faults.TimeOutWriteAt = 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt == 0 ? "failed" : "timed out");
        Millis start = app.Now();
        EXPECT_FALSE(link.SendCommand(kOpLighting, 4, 0, 0, 0, 0));
        // Without a successful write there is no echo to wait for, so no virtual time passes.
        EXPECT_EQ(app.Now(), start);
        EXPECT_TRUE(mouse.Frames.empty());
    }
    // The link is still usable: the next command goes through.
    EXPECT_TRUE(link.SendCommand(kOpLighting, 4, 0, 0, 0, 0));
    EXPECT_EQ(mouse.Frames.size(), 1u);
}

TEST_F(LinkTest, RemovalOrProgramEndDuringAWaitEndsItAtOnce) {
    Connect();
    mouse.Config.EchoLatency = 1000;
    app.Schedule(40, [&] { mouse.Unplug(); });
    Millis start = app.Now();
    EXPECT_FALSE(link.SendCommand(kOpDpiLevel, 0, 0, 0, 0, 0));
    // The wait ends at the removal, well before the echo due at 1000 ms or the timeout.
    EXPECT_EQ(app.Now() - start, 40);
    EXPECT_FALSE(link.IsOpen());

    mouse.PlugInto(hid);
    app.ProcessMessages();
    ASSERT_TRUE(link.IsOpen());
    // Read again because opening the receiver after the new plug-in takes virtual time too.
    start = app.Now();
    app.Schedule(25, [&] { app.Terminate(); });
    EXPECT_FALSE(link.SendCommand(kOpLighting, 4, 0, 0, 0, 0));
    EXPECT_EQ(app.Now() - start, 25);
}

TEST_F(LinkTest, UnplugRightAfterTheWriteFailsTheCommand) {
    Connect();
    mouse.Faults.UnplugAfter = 0;
    Millis start = app.Now();
    EXPECT_FALSE(link.SendCommand(kOpLighting, 4, 0, 0, 0, 0));
    // The frame did arrive, but the command fails without waiting for an echo. The link itself
    // closes only once the removal message is processed below.
    EXPECT_EQ(app.Now(), start);
    app.ProcessMessages();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(link.SendCommand(kOpLighting, 4, 0, 0, 0, 0));
    EXPECT_EQ(mouse.Frames.size(), 1u);
}

TEST_F(LinkTest, InputReportsOfAnyIdSizeAndContentAreHandledSafely) {
    Connect();
    // A fixed seed gives the same reports on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        std::vector<std::uint8_t> r(rng() % 12);
        for (auto& b : r) b = static_cast<std::uint8_t>(rng());
        // Random ids would seldom match, so about half of the reports get the accepted one. An
        // empty report has no first byte to set.
        if (!r.empty() && rng() % 2) r[0] = kReceiverReportId;
        mouse.SendRaw(r);
    }
    app.ProcessMessages();
    EXPECT_TRUE(link.IsOpen());
    EXPECT_TRUE(mouse.Frames.empty());  // reports never make the program send anything

    // Only id 5 with exactly five data bytes is taken.
    DeviceLinkTestAccess::Transport(link).DeviceReport = {};
    // Three near misses: a wrong id with the right length, then the right id with four and with
    // six data bytes.
    mouse.SendRaw({4, kReportBattery, 200, 0, 0, 0});
    mouse.SendRaw({5, kReportBattery, 200, 0, 0});
    mouse.SendRaw({5, kReportBattery, 200, 0, 0, 0, 0});
    app.ProcessMessages();
    EXPECT_EQ(link.Transport().DeviceReport[0], 0);
    mouse.SendRaw({5, kReportBattery, 200, 0, 0, 0});
    app.ProcessMessages();
    EXPECT_EQ(link.Transport().DeviceReport[0], kReportBattery);
}

}  // namespace
}  // namespace talvaron::test
