// Checks shared by the scenarios that stress the link: after the program has settled, nothing of
// it runs or waits.
#pragma once

#include <gtest/gtest.h>

#include "app/main_form.h"
#include "sim/world.h"

namespace talvaron::test {

// No link timer enabled (an unanswered command leaves only its flag behind, which a late echo
// still clears), no profile operation marked busy, and no work due on the program's or the
// receiver's clock.
inline void ExpectNothingWaiting(sim::SimWorld& world, sim::ProgramCopy& copy) {
    const DeviceLink& link = copy.Program->Form1->Device();
    EXPECT_FALSE(link.AckTimerRunning());
    EXPECT_FALSE(link.ResendCycleRunning());
    EXPECT_EQ(link.ResendTickSending(), false);
    EXPECT_FALSE(link.Charging());
    EXPECT_FALSE(copy.Program->Profiles.ProfilesBusy);
    Millis due = 0;
    EXPECT_FALSE(copy.App->NextDueTime(due)) << "the program has work due at " << due;
    EXPECT_FALSE(world.Clock().NextDueTime(due)) << "the receiver has work due at " << due;
}

}  // namespace talvaron::test
