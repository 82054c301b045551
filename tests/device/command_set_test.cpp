/*
 * Checks the exact frames a device link sends to an emulated mouse, and when it sends them on a
 * virtual clock. Tests edit a profile in the table, call one send method or a whole ApplyToDevice,
 * and compare what the emulator received. A whole write saves files through the host, sends
 * thirteen buttons and a first pass of lighting plus six levels, then leaves a resend cycle
 * pending. That cycle repeats the pass until the mouse confirms, and ends with one lighting
 * command carrying the real rate. Several tests break this path by losing an echo, unplugging or
 * terminating.
 */
#include <algorithm>

#include "device/link_fixture.h"

namespace talvaron::test {
namespace {

using Frames = std::vector<CommandFrame>;

// Builds a macro whose stored count is independent of the number of keys, so a test can store 200
// with only 40 events present. Check is the count xor 0x5A: 4 gives 0x5E. press needs an entry for
// each key used, since both are read with the same index.
ButtonFunction Events(std::vector<std::uint8_t> keys, std::vector<bool> press, std::uint8_t storedCount) {
    ButtonFunction f{};
    f.Category = kCategoryMacro;
    f.EventCount = storedCount;
    f.Check = static_cast<std::uint8_t>(storedCount ^ 0x5A);
    for (std::size_t i = 0; i < keys.size() && i < kMaxEvents; ++i) {
        f.Events[i] = keys[i];
        f.SetPress(i, press[i]);
    }
    return f;
}

class CommandTest : public LinkTest {
protected:
    void SetUp() override { Connect(); }
    DeviceProfile& Shown() { return table.Displayed(); }
};

TEST_F(CommandTest, ButtonsAreSentInShortFormOrAsChunks) {
    ButtonFunction click{};
    click.SingleKey = 0x87;
    ButtonFunction dpiPlus{};
    dpiPlus.Category = kCategoryDevice;
    dpiPlus.Check = 0x5A;
    // Press flags become bits, first event lowest: down, up, down, up gives 0x05 in the first
    // chunk, and the six events below set bits 0, 1 and 4, which is 0x13.
    ButtonFunction doubleClick = Events({0x87, 0x87, 0x87, 0x87}, {true, false, true, false}, 4);
    // Six events: A down, B down, A up, B up, C down, C up.
    ButtonFunction six = Events({0x01, 0x02, 0x01, 0x02, 0x03, 0x03}, {true, true, false, false, true, false}, 6);
    struct Case {
        const char* name;
        ButtonFunction function;
        int j;
        Frames want;
    } cases[] = {
        {"Click", click, 4, {{0x53, 4, 0xFF, 0xA5, 0xB5, 0}}},
        {"DPI +", dpiPlus, 7, {{0x53, 7, 0, 0, 0, 0}}},
        {"Double Click",
         doubleClick,
         2,
         {{0x51, 0, 2, 0x04, 0x5E, 0x05}, {0x51, 4, 0, 0, 0, 0}, {0x51, 8, 0xB5, 0xB5, 0xB5, 0xB5}, {0x52, 0x80, 0, 0, 0, 0}}},
        {"six events",
         six,
         12,
         {{0x51, 0, 12, 6, 6 ^ 0x5A, 0x13},
          {0x51, 4, 0, 0, 0, 0},
          {0x51, 8, 0x1F, 0x32, 0x1F, 0x32},
          {0x51, 12, 0x30, 0x30, 0, 0},
          {0x52, 0x80, 0, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mouse.Frames.clear();
        Shown().Buttons[c.j].Function = c.function;
        EXPECT_TRUE(link.SendButton(c.j));
        EXPECT_EQ(Sent(), c.want);
    }
    EXPECT_TRUE(mouse.Mouse.Buttons[12].Written);
    // An 8-byte header plus 6 keys is 14 bytes, padded to whole 4-byte chunks: 16.
    EXPECT_EQ(mouse.Mouse.Buttons[12].Data.size(), 16u);
}

TEST_F(CommandTest, StoredEventCountAbove40IsSentAs40WithoutReadingPastTheRecord) {
    std::vector<std::uint8_t> keys(40, 0x01);
    std::vector<bool> press(40, true);
    Shown().Buttons[0].Function = Events(keys, press, 200);
    EXPECT_TRUE(link.SendButton(0));
    Frames sent = Sent();
    ASSERT_EQ(sent.size(), 13u);  // 48 bytes in 12 chunks, then the end
    // The check byte is worked out from the limited count, not copied from the record, where
    // Events derived it from 200.
    EXPECT_EQ(sent[0], (CommandFrame{0x51, 0, 0, 40, 40 ^ 0x5A, 0xFF}));
    EXPECT_EQ(sent[11], (CommandFrame{0x51, 44, 0x1F, 0x1F, 0x1F, 0x1F}));
    EXPECT_EQ(sent[12][0], 0x52);
    // Valid button numbers are 0 to 12.
    EXPECT_FALSE(link.SendButton(13));
    EXPECT_FALSE(link.SendButton(-1));
}

// Motion wake-up adds 0x08 to the wake byte. Breathing puts 0x04 there whatever brightness is
// stored, as rows one and four show with 1 and 0; steady light turns brightness 2 into 0x02 and 3
// into 0x04. Speed 2 gives breath byte 0x20, and 9 is limited to 3, giving 0x40.
TEST_F(CommandTest, LightingBytes) {
    struct Case {
        int mode, speed, brightness, motion;
        std::uint8_t wake, breath;
    } cases[] = {
        {1, 2, 1, 1, 0x0C, 0x20},  // breathing, speed 2, motion wake-up
        {0, 3, 2, 0, 0x02, 0x00},  // steady, brightness 2
        {1, 0, 3, 0, 0x04, 0x00},  // breathing at speed 0 is steady
        {1, 9, 0, 0, 0x04, 0x40},  // indices above 3 are limited
        {0, 0, 7, 1, 0x0C, 0x00},
    };
    for (const auto& c : cases) {
        mouse.Frames.clear();
        DeviceProfile& p = table.Current();
        p.LightMode = static_cast<std::uint8_t>(c.mode);
        p.BreathSpeed = static_cast<std::uint8_t>(c.speed);
        p.Brightness = static_cast<std::uint8_t>(c.brightness);
        p.MotionWakeup = static_cast<std::uint8_t>(c.motion);
        p.ReportRate = kRate1000;
        // Passing true asks for the final pass: a single lighting command with the real rate in
        // its second byte and no levels after it.
        EXPECT_TRUE(link.SendLightingPass(true));
        EXPECT_EQ(Sent(), (Frames{{0x31, 8, c.wake, c.breath, 0, 0}}));
    }
}

// The indicator setting picks only the three colour bytes. The last byte is looked up from the
// level's DpiIndex: index 2 sends 0 and index 0 sends 5.
TEST_F(CommandTest, DpiLevelColourFollowsTheIndicatorSetting) {
    DeviceProfile& p = Shown();
    p.DpiLevels[3] = {1, 0, 9, 0, 2};
    p.ProfileColor[0] = 9;
    p.ProfileColor[1] = 0;
    p.ProfileColor[2] = 9;
    values.DpiIndicator = 1;
    EXPECT_TRUE(link.SendDpiLevel(3));
    values.DpiIndicator = 0;
    EXPECT_TRUE(link.SendDpiLevel(3));
    p.DpiLevels[3].DpiIndex = 0;
    EXPECT_TRUE(link.SendDpiLevel(3));
    EXPECT_EQ(Sent(), (Frames{{0xB2, 3, 0, 9, 0, 0}, {0xB2, 3, 9, 0, 9, 0}, {0xB2, 3, 9, 0, 9, 5}}));
}

TEST_F(CommandTest, WholeWriteSendsButtonsLightingAndLevelsThenTheConfirmedRate) {
    table.DisplayedProfile = 2;
    DeviceProfile& p = Shown();
    p.ReportRate = kRate1000;
    p.DpiLevel = 2;
    EXPECT_TRUE(link.ApplyToDevice(true));
    EXPECT_EQ(table.CurrentProfile, 2);
    EXPECT_FALSE(table.ProfilesBusy);
    EXPECT_EQ(host.Calls,
              (std::vector<std::string>{"lock 1", "save choice", "pointer", "save profiles", "lock 0"}));

    Frames sent = Sent();
    ASSERT_EQ(sent.size(), 13u + 7u);
    for (int j = 0; j < 13; ++j) EXPECT_EQ(sent[j][1], j);
    EXPECT_EQ(sent[13], (CommandFrame{0x31, 4, 0x04, 0x20, 0, 0}));
    // Active level 2 is taken out of its numeric place and sent last.
    std::vector<int> levels;
    for (int k = 14; k < 20; ++k) levels.push_back(sent[k][1]);
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 3, 4, 5, 2}));
    EXPECT_TRUE(link.Resend().ResendPending);

    // The mouse confirms; the next tick sends the real rate once and the cycle ends.
    app.RunUntilIdle();
    sent = Sent();
    ASSERT_EQ(sent.size(), 21u);
    EXPECT_EQ(sent[20], (CommandFrame{0x31, 8, 0x04, 0x20, 0, 0}));
    EXPECT_FALSE(link.Resend().ResendPending);
    EXPECT_FALSE(link.ResendCycleRunning());
}

TEST_F(CommandTest, FirstPassRepeatsEvery2000msUntilConfirmedByEitherReport) {
    for (ConfirmKind kind : {ConfirmKind::ByConfirmReport, ConfirmKind::ByDpiReport}) {
        mouse.Frames.clear();
        // The pass count carries over between loop turns; without the reset the second kind would
        // reach ConfirmFromPass too early.
        mouse.Mouse.CompletedPasses = 0;
        mouse.Config.Confirm = kind;
        mouse.Config.ConfirmFromPass = 3;
        ASSERT_TRUE(link.ApplyToDevice(true));
        Millis firstPassEnd = app.Now();
        app.RunUntilIdle();
        Frames sent = Sent();
        // 13 buttons, three first passes of seven commands, one final lighting command.
        ASSERT_EQ(sent.size(), 13u + 3 * 7u + 1u);
        EXPECT_EQ(sent.back()[0], 0x31);
        EXPECT_EQ(sent.back()[1], table.Current().ReportRate);
        std::vector<Millis> passStarts;
        for (const auto& f : mouse.Frames)
            if (f.Frame[0] == 0x31 && f.Frame[1] == 4) passStarts.push_back(f.At);
        ASSERT_EQ(passStarts.size(), 3u);
        // The interval runs from the end of the previous pass, not from its start.
        EXPECT_EQ(passStarts[1] - firstPassEnd, 2000);
        EXPECT_FALSE(link.Resend().ResendPending);
    }
}

TEST_F(CommandTest, MouseThatNeverConfirmsKeepsTheCycleGoing) {
    mouse.Config.Confirm = ConfirmKind::Never;
    ASSERT_TRUE(link.ApplyToDevice(true));
    app.AdvanceBy(10 * 2000);
    // A lower bound leaves room for the virtual time each pass itself takes.
    EXPECT_GE(mouse.Mouse.CompletedPasses, 9);
    EXPECT_TRUE(link.Resend().ResendPending);
    EXPECT_TRUE(link.ResendCycleRunning());
    mouse.Unplug();
    app.ProcessMessages();
    EXPECT_FALSE(link.Resend().ResendPending);
    EXPECT_FALSE(link.ResendCycleRunning());
}

TEST_F(CommandTest, FailedButtonEndsTheWriteAfterTheFilesWereSaved) {
    // Commands are counted from 0, so the sixth gets no echo and the write stops with six frames
    // out.
    mouse.Faults.NoEchoAt = 5;  // the factory buttons are one command each
    EXPECT_FALSE(link.ApplyToDevice(true));
    EXPECT_EQ(Sent().size(), 6u);
    EXPECT_EQ(host.Calls,
              (std::vector<std::string>{"lock 1", "save choice", "pointer", "save profiles", "lock 0"}));
    app.RunUntilIdle();
    EXPECT_EQ(Sent().size(), 6u);
    EXPECT_FALSE(link.ResendCycleRunning());
}

TEST_F(CommandTest, WithoutReceiverTheFilesAreStillSavedAndNothingIsSent) {
    mouse.Unplug();
    app.ProcessMessages();
    // Removal makes host calls of its own, so they are dropped before the write is checked.
    host.Calls.clear();
    EXPECT_FALSE(link.ApplyToDevice(true));
    EXPECT_EQ(host.Calls,
              (std::vector<std::string>{"lock 1", "save choice", "pointer", "save profiles", "lock 0"}));
    host.SaveChoiceSucceeds = false;
    host.Calls.clear();
    EXPECT_FALSE(link.ApplyToDevice(true));
    // A failed choice save skips the pointer and profile saves but still releases the lock.
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"lock 1", "save choice", "lock 0"}));
    EXPECT_TRUE(mouse.Frames.empty());
}

TEST_F(CommandTest, ApplyAskedForDuringAResendTickRunsAfterTheTick) {
    // Confirming only from the second pass makes the first tick send a full pass instead of the
    // final command.
    mouse.Config.ConfirmFromPass = 2;
    mouse.Config.EchoLatency = 10;
    ASSERT_TRUE(link.ApplyToDevice(true));
    std::size_t afterFirst = Sent().size();
    bool asked = false;
    // Inside the tick's first command wait, the user presses Apply.
    app.Schedule(2005, [&] {
        // The tick starts 2000 ms after the write and waits 10 ms for its first echo, so 2005
        // falls inside that wait.
        ASSERT_EQ(link.ResendTickSending(), true);
        // False here means the write was put off until the tick ends, not dropped.
        EXPECT_FALSE(link.ApplyToDevice(true));
        asked = true;
    });
    app.RunUntilIdle();
    ASSERT_TRUE(asked);
    Frames sent = Sent();
    // The tick's pass is sent whole (7 commands) before the held-back write starts with button 0.
    ASSERT_GT(sent.size(), afterFirst + 7 + 13);
    for (std::size_t k = afterFirst; k < afterFirst + 7; ++k) EXPECT_NE(sent[k][0], 0x53);
    EXPECT_EQ(sent[afterFirst + 7], (CommandFrame{0x53, 0, 0xFF, 0xA5, 0xB5, 0}));
    EXPECT_EQ(sent.back()[0], 0x31);
    EXPECT_FALSE(link.Resend().ResendPending);
}

TEST_F(CommandTest, UnplugAfterAnyCommandNeverHangsOrSendsMore) {
    const std::size_t full = 13 + 7 + 1;
    for (int k = 0; k < static_cast<int>(full); ++k) {
        SCOPED_TRACE(k);
        if (!mouse.Plugged()) {
            mouse.PlugInto(hid);
            app.ProcessMessages();
        }
        ASSERT_TRUE(link.IsOpen());
        mouse.Frames.clear();
        mouse.Mouse.CompletedPasses = 0;
        mouse.Faults = {};
        mouse.Faults.UnplugAfter = k;
        // Faults are matched against this running count, so it has to restart for UnplugAfter to
        // mean command k of this turn.
        mouse.CommandsReceived = 0;
        // The result depends on k and is not checked: with k = 20 the loss hits the final command,
        // which a tick sends after ApplyToDevice has returned.
        link.ApplyToDevice(true);
        app.RunUntilIdle();
        EXPECT_EQ(Sent().size(), static_cast<std::size_t>(k + 1));
    }
}

TEST_F(CommandTest, ProgramEndDuringAWriteStopsIt) {
    mouse.Config.EchoLatency = 30;
    // Each button command takes 30 ms for its echo and 100 ms to settle, so 200 ms falls within
    // the second button.
    app.Schedule(200, [&] { app.Terminate(); });
    EXPECT_FALSE(link.ApplyToDevice(true));
    EXPECT_LT(Sent().size(), 13u);
    EXPECT_EQ(host.Calls.back(), "lock 0");
}

}  // namespace
}  // namespace talvaron::test
