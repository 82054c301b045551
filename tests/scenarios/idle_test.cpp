// The program in the tray with the receiver connected and nothing happening: it is woken only by
// the timers it runs for a reason. After the profile write of the arrival is confirmed, none of
// them runs: the acknowledgement wait and its settle belong to commands, the resend cycle ends
// with the confirmation, the charging animation needs a charging report and the leave-detection
// timer a pointer over the window. An hour on the virtual clock counts every wake-up.
#include "scenario_fixture.h"

#include "app/main_form.h"

namespace talvaron::test {
namespace {

class Idle : public ScenarioTest {};

TEST_F(Idle, AConnectedHourInTheTrayWakesTheProgramNever) {
    // The window the arrival opens is closed into the tray.
    ASSERT_EQ(Play("start\nplug\nwait 5000\nclick main BUTTON_EXIT\nwait 1000\n"), 0) << err.str();
    sim::ProgramCopy& copy = *World().FirstRunning();
    const TForm1& form = *copy.Program->Form1;
    const DeviceLink& link = form.Device();
    ASSERT_FALSE(form.MainWindow().Visible());
    EXPECT_TRUE(form.SkinOf(TForm1::Part::Main)->Released());
    ASSERT_TRUE(link.IsOpen());
    // The arrival's write is confirmed: its resend cycle stopped.
    EXPECT_FALSE(link.ResendCycleRunning());
    const std::uint64_t before = copy.App->DueRuns();
    const Millis start = World().Clock().Now();
    ASSERT_EQ(Play("wait 3600000\n"), 0) << err.str();
    EXPECT_EQ(World().Clock().Now() - start, 3600000);
    EXPECT_EQ(copy.App->DueRuns() - before, 0u) << "wake-ups in an idle hour";
    EXPECT_TRUE(copy.Running());

    // Charging wakes it for the 750 ms animation, four times in three seconds, and no more
    // once the mouse reports it charged.
    World().Emulator().SendCharging();
    ASSERT_EQ(Play("wait 10\n"), 0) << err.str();
    ASSERT_TRUE(link.Charging());
    const std::uint64_t charging = copy.App->DueRuns();
    ASSERT_EQ(Play("wait 3000\n"), 0) << err.str();
    EXPECT_EQ(copy.App->DueRuns() - charging, 4u);
    World().Emulator().SendCharged();
    ASSERT_EQ(Play("wait 10\n"), 0) << err.str();
    EXPECT_FALSE(link.Charging());
    const std::uint64_t charged = copy.App->DueRuns();
    ASSERT_EQ(Play("wait 3600000\n"), 0) << err.str();
    EXPECT_EQ(copy.App->DueRuns() - charged, 0u) << "wake-ups in an idle hour after charging";
}

}  // namespace
}  // namespace talvaron::test
