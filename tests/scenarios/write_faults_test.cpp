// A profile write that goes wrong at any of its commands, through the running program: the
// receiver is pulled out right after the command, never echoes it, or echoes it late (within and
// beyond the acknowledgement timeout). After each of them the window is usable again, the tray
// shows whether the receiver is there, nothing is left waiting, the files saved before the first
// command are intact, and the next plug-in and Apply write the whole profile.
#include "scenario_fixture.h"
#include "link_checks.h"

#include <map>

#include "app/main_form.h"
#include "platform/menu.h"
#include "platform/tray.h"

namespace talvaron::test {
namespace {

enum class WriteFault { Unplug, NoEcho, LateWithinTimeout, LateBeyondTimeout };

struct WriteFaultCase {
    const char* name;
    WriteFault fault;
};

std::ostream& operator<<(std::ostream& os, const WriteFaultCase& c) { return os << c.name; }

class WriteFaults : public ScenarioTest, public ::testing::WithParamInterface<WriteFaultCase> {
protected:
    using Files = std::map<std::string, std::vector<std::uint8_t>>;

    Files SavedFiles() {
        Files f;
        for (int i = 1; i <= 5; ++i) {
            const std::string name = "config/Default" + std::to_string(i) + ".pro";
            f[name] = ReadBytes(dir / name);
        }
        f["config.ini"] = ReadBytes(dir / "config.ini");
        return f;
    }

    void Arm(int k) {
        ReceiverEmulator& emu = World().Emulator();
        emu.Faults = {};
        switch (GetParam().fault) {
            case WriteFault::Unplug: emu.Faults.UnplugAfter = k; break;
            case WriteFault::NoEcho: emu.Faults.NoEchoAt = k; break;
            case WriteFault::LateWithinTimeout:
                emu.Faults.LateEchoAt = k;
                emu.Faults.LateBy = kAckTimeout - 500;
                break;
            case WriteFault::LateBeyondTimeout:
                emu.Faults.LateEchoAt = k;
                emu.Faults.LateBy = kAckTimeout + 500;
                break;
        }
        emu.CommandsReceived = 0;
        emu.Frames.clear();
    }

    void ExpectUnlockedAndFollowingPresence(const TForm1& form, bool present) {
        for (const TForm1::Part part : {TForm1::Part::Main, TForm1::Part::ButtonPage, TForm1::Part::DpiPage})
            EXPECT_TRUE(form.PictureOf(part).Enabled());
        const TrayIcon& tray = form.Tray();
        EXPECT_TRUE(tray.Enabled);
        EXPECT_TRUE(tray.Visible());
        const bool unplugIcon = tray.CurrentIcon().Empty() || tray.CurrentIcon().Source().filename() == "IconUnplug.ico";
        EXPECT_EQ(unplugIcon, !present);
        MenuItem* config = tray.Menu->Items.Find("Config");
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->Enabled, present);
        if (!present) {
            EXPECT_FALSE(form.MainWindow().Visible());
        }
    }
};

TEST_P(WriteFaults, AtEveryCommandOfAWriteTheProgramRecoversAndTheFilesAreIntact) {
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    sim::ProgramCopy& copy = *World().FirstRunning();
    TForm1& form = *copy.Program->Form1;
    ReceiverEmulator& emu = World().Emulator();
    const std::uint8_t rate = copy.Program->Profiles.Displayed().ReportRate;

    // A clean write first: how many commands it takes, and the files every write saves.
    Arm(-1);
    ASSERT_EQ(Play("click main BUTTON_APPLY\nwait 5000\n"), 0) << err.str();
    const std::size_t commands = emu.Frames.size();
    ASSERT_EQ(commands, 13u + 7u + 1u);  // factory buttons take one command each
    const Files saved = SavedFiles();
    ExpectNothingWaiting(World(), copy);

    for (int k = 0; k < static_cast<int>(commands); ++k) {
        SCOPED_TRACE(testing::Message() << GetParam().name << " at command " << k);
        Arm(k);
        const int confirmations = emu.Mouse.Confirmations;
        ASSERT_EQ(Play("click main BUTTON_APPLY\nwait 10000\n"), 0) << err.str();

        // A late echo within the timeout only slows the write down; every other fault ends it
        // at the faulty command, with nothing sent after it.
        if (GetParam().fault == WriteFault::LateWithinTimeout) {
            EXPECT_EQ(emu.Frames.size(), commands);
            EXPECT_EQ(emu.Mouse.Confirmations, confirmations + 1);
        } else {
            EXPECT_EQ(emu.Frames.size(), static_cast<std::size_t>(k + 1));
        }
        ExpectUnlockedAndFollowingPresence(form, emu.Plugged());
        ExpectNothingWaiting(World(), copy);
        EXPECT_TRUE(SavedFiles() == saved) << "a file changed";

        // The next plug-in and Apply write the whole profile and are confirmed.
        Arm(-1);
        if (!emu.Plugged()) {
            ASSERT_EQ(Play("unplug\nplug\nwait 300\n"), 0) << err.str();
        }
        if (!form.MainWindow().Visible()) {
            ASSERT_EQ(Play("tray menu\nmenu Config\n"), 0) << err.str();
        }
        emu.Frames.clear();
        const int before = emu.Mouse.Confirmations;
        ASSERT_EQ(Play("click main BUTTON_APPLY\nwait 5000\n"), 0) << err.str();
        ASSERT_EQ(emu.Frames.size(), commands);
        EXPECT_EQ(emu.Frames.back().Frame[0], kOpLighting);
        EXPECT_EQ(emu.Frames.back().Frame[1], rate);
        EXPECT_EQ(emu.Mouse.Confirmations, before + 1);
        ExpectUnlockedAndFollowingPresence(form, true);
        ExpectNothingWaiting(World(), copy);
        EXPECT_TRUE(SavedFiles() == saved);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaults,
                         ::testing::Values(WriteFaultCase{"Unplug", WriteFault::Unplug},
                                           WriteFaultCase{"NoEcho", WriteFault::NoEcho},
                                           WriteFaultCase{"LateWithinTimeout", WriteFault::LateWithinTimeout},
                                           WriteFaultCase{"LateBeyondTimeout", WriteFault::LateBeyondTimeout}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace talvaron::test
