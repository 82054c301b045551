// The confirmation cycle after a profile write: what a confirmation during a pass does, and which
// profile a repeated pass sends.
#include <functional>
#include <memory>

#include "device/link_fixture.h"

namespace talvaron::test {
namespace {

using Frames = std::vector<CommandFrame>;

class ResendCycleTest : public LinkTest {
protected:
    void SetUp() override {
        mouse.Config.EchoLatency = 10;
        Connect();
    }

    // Runs `action` once, as soon as the emulator has received a frame matching `match` (checked
    // every virtual millisecond, so it lands inside the pass that frame belongs to).
    void WhenReceived(std::function<bool(const CommandFrame&)> match, std::function<void()> action) {
        // The scheduled events own the poll; it only knows itself weakly, so nothing is left behind.
        auto poll = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = poll;
        *poll = [this, match, action, self] {
            for (const auto& f : mouse.Frames)
                if (match(f.Frame)) {
                    action();
                    return;
                }
            if (auto again = self.lock()) app.Schedule(1, [again] { (*again)(); });
        };
        app.Schedule(1, [poll] { (*poll)(); });
    }

    std::vector<CommandFrame> SentFrom(std::size_t first) const {
        Frames v = Sent();
        return Frames(v.begin() + static_cast<std::ptrdiff_t>(std::min(first, v.size())), v.end());
    }
};

// A mouse that confirms a first pass before the program has finished sending it: the
// confirmation must not be overwritten by the end of the pass, so the next tick sends the final
// pass instead of repeating the first.
TEST_F(ResendCycleTest, ConfirmationArrivingDuringTheFirstPassEndsTheCycle) {
    struct Case {
        const char* what;
        std::function<bool(const CommandFrame&)> when;  // the frame after which the mouse confirms
        bool byDpiReport;
    };
    const auto lighting = [](const CommandFrame& f) { return f[0] == kOpLighting; };
    const auto thirdLevel = [](const CommandFrame& f) { return f[0] == kOpDpiLevel && f[1] == 3; };
    const Case cases[] = {
        {"b after the lighting command", lighting, false},
        {"b during the levels", thirdLevel, false},
        {"v of the active level after the lighting command", lighting, true},
        {"v of the active level during the levels", thirdLevel, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mouse.Config.Confirm = ConfirmKind::Never;  // only the report sent below confirms
        mouse.Frames.clear();
        table.Displayed().ReportRate = kRate1000;
        table.Displayed().DpiLevel = 1;
        WhenReceived(c.when, [&] {
            if (c.byDpiReport)
                mouse.SendDpi(1);
            else
                mouse.SendConfirm();
        });
        ASSERT_TRUE(link.ApplyToDevice(true));
        ASSERT_EQ(Sent().size(), 13u + 7u);
        app.AdvanceBy(3 * kResendInterval);
        const Frames after = SentFrom(13 + 7);
        ASSERT_EQ(after.size(), 1u) << "the first pass was repeated";
        EXPECT_EQ(after[0][0], kOpLighting);
        EXPECT_EQ(after[0][1], kRate1000);
        EXPECT_FALSE(link.Resend().ResendPending);
        EXPECT_FALSE(link.ResendCycleRunning());
    }
}

// The window may show another profile while the cycle runs: a repeated pass and the final pass
// still send the profile the mouse runs (the one written), never the displayed one.
TEST_F(ResendCycleTest, RepeatedAndFinalPassesSendTheCurrentProfileNotTheDisplayedOne) {
    values.DpiIndicator = 1;
    mouse.Config.ConfirmFromPass = 2;
    table.DisplayedProfile = 1;
    DeviceProfile& written = table.Displayed();
    written.ReportRate = kRate250;
    written.LightMode = 0;
    written.Brightness = 1;
    written.DpiLevel = 4;
    for (int i = 0; i < 6; ++i) written.DpiLevels[i] = {1, std::uint8_t(i), std::uint8_t(9 - i), 2, std::uint8_t(i)};
    ASSERT_TRUE(link.ApplyToDevice(true));
    ASSERT_EQ(table.CurrentProfile, 1);
    const Frames firstPass = SentFrom(13);
    ASSERT_EQ(firstPass.size(), 7u);

    // The user turns to another profile with other levels, lighting and rate, without applying.
    table.DisplayedProfile = 3;
    DeviceProfile& shown = table.Displayed();
    shown.ReportRate = kRate125;
    shown.LightMode = 1;
    shown.BreathSpeed = 2;
    shown.DpiLevel = 0;
    shown.MotionWakeup = written.MotionWakeup ? 0 : 1;
    for (int i = 0; i < 6; ++i) shown.DpiLevels[i] = {1, 7, 7, 7, std::uint8_t(5 - i)};

    app.RunUntilIdle();
    const Frames rest = SentFrom(13 + 7);
    ASSERT_EQ(rest.size(), 7u + 1u);
    // The repeated pass is the first pass again, frame for frame: profile 1's lighting and levels,
    // its active level 4 last.
    EXPECT_EQ(Frames(rest.begin(), rest.begin() + 7), firstPass);
    EXPECT_EQ(rest[6][1], 4);
    EXPECT_EQ(rest[6], (CommandFrame{kOpDpiLevel, 4, 4, 5, 2, kDpiCodes[4]}));
    // The final pass carries profile 1's real rate and lighting.
    EXPECT_EQ(rest[7], (CommandFrame{kOpLighting, kRate250, firstPass[0][2], 0x00, 0, 0}));
    EXPECT_EQ(firstPass[0][2] & 0x07, 0x01);
    EXPECT_FALSE(link.Resend().ResendPending);
}

}  // namespace
}  // namespace talvaron::test
