// The main window's profile actions: "Save" and "Load" through the file dialogs, and "Reset" and
// "Reset All" with their question, through the running program.
#include "general_fixture.h"

#include <algorithm>
#include <vector>

#include "harness/link_harness.h"
#include "emulator/receiver_emulator.h"
#include "platform/files.h"
#include "platform/text.h"

namespace talvaron::test {
namespace {

using ProfileActionsTest = GeneralFixture;
namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const DeviceProfile& p) {
    auto b = BytesOf(p);
    return {b.begin(), b.end()};
}

// Files of a folder whose names end in the temporary suffix of an atomic save.
std::vector<std::string> TemporaryFiles(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (PathToUtf8(e.path().filename()).ends_with(".tmp~")) found.push_back(PathToUtf8(e.path().filename()));
    return found;
}

// The frames a confirmed write of one profile sends, from a link of its own.
std::vector<CommandFrame> FramesOfAWriteOf(const DeviceProfile& profile) {
    Application app(ClockKind::Virtual);
    HidDeviceController hid(app);
    EmulatedLink harness(app, hid, kBuiltInVendorId, kBuiltInProductId);
    harness.Table.Profiles[0] = profile;
    harness.Mouse.PlugInto(hid);
    hid.Enumerate();
    EXPECT_EQ(WriteProfileAndConfirm(app, harness.Link, 60 * 1000), WriteOutcome::Confirmed);
    std::vector<CommandFrame> frames;
    for (const ReceivedFrame& f : harness.Mouse.Frames) frames.push_back(f.Frame);
    return frames;
}

std::vector<CommandFrame> FramesSince(const ReceiverEmulator& emulator, std::size_t from) {
    std::vector<CommandFrame> frames;
    for (std::size_t i = from; i < emulator.Frames.size(); ++i) frames.push_back(emulator.Frames[i].Frame);
    return frames;
}

TEST_F(ProfileActionsTest, SaveThenLoadRoundTripsThroughTheDialogsUnderAUnicodeName) {
    Open();
    const std::vector<std::uint8_t> fixedBefore = ReadBytes(ProfileFilePath(dir.path(), 0));
    ASSERT_EQ(Play("click buttons 250Hz\nslide buttons \"Slider Pointer Speed\" 3\nclick buttons \"Radio one page\"\n"
                   "click main Save\nshow file\nfile \"config/Профиль 1\"\n"),
              0)
        << err.str();
    // The save dialog offers profile files in the config folder and adds the extension.
    EXPECT_TRUE(Said("file dialog: save"));
    EXPECT_TRUE(Said("filter: Gaming Mouse Profile|*.pro"));
    EXPECT_TRUE(Said("default extension: .pro"));
    EXPECT_TRUE(Said("folder: " + PathToUtf8(dir / "config")));
    EXPECT_TRUE(Said("options: hide-read-only sizing"));
    const fs::path saved = dir / "config" / PathFromUtf8("Профиль 1.pro");
    const ProfileFileReading r = ReadProfileFile(saved);
    ASSERT_TRUE(r.Valid()) << PathToUtf8(saved);
    EXPECT_EQ(r.profile.ReportRate, kRate250);
    EXPECT_EQ(r.profile.PointerSpeed, 16);
    EXPECT_EQ(r.profile.ScrollOnePage, 1);
    EXPECT_EQ(Bytes(r.profile), Bytes(World().FirstRunning()->Program->Profiles.Displayed()));
    EXPECT_EQ(ReadBytes(ProfileFilePath(dir.path(), 0)), fixedBefore) << "a save touched the fixed file";
    EXPECT_TRUE(TemporaryFiles(dir / "config").empty());

    // Loaded into profile 2 it shows at once, and reaches that profile's file only with an apply.
    Take();
    ASSERT_EQ(Play("click main Profile2\nclick main Load\nshow file\nfile \"config/Профиль 1.pro\"\nshow buttons\n"), 0)
        << err.str();
    EXPECT_TRUE(Said("file dialog: open"));
    EXPECT_TRUE(Said("options: hide-read-only path-must-exist file-must-exist sizing"));
    EXPECT_TRUE(Item("250Hz").checked);
    EXPECT_EQ(Item("Slider Pointer Speed").value, 3);
    EXPECT_TRUE(Item("Radio one page").checked);
    EXPECT_FALSE(Item("Radio scrollspeed_ON_OFF").checked);
    EXPECT_EQ(Bytes(FixedFile(1).profile), Bytes(FactoryProfile(1)));
    ASSERT_EQ(Play("click main BUTTON_APPLY\nwait 3000\n"), 0) << err.str();
    EXPECT_EQ(ReadBytes(ProfileFilePath(dir.path(), 1)), ReadBytes(saved));
}

// Only a whole profile with its checksum replaces the displayed one; anything else leaves the
// page as it was, edits included, and says nothing.
TEST_F(ProfileActionsTest, LoadingAnInvalidFileChangesNothing) {
    std::vector<std::uint8_t> valid = Bytes(FactoryProfile(3));
    valid[2228] = kRate500;  // the rate changed, the stored checksum left as it was
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"checksum.pro", valid},
        {"short.pro", std::vector<std::uint8_t>(valid.begin(), valid.end() - 1)},
        {"long.pro", [&] {
             std::vector<std::uint8_t> b = Bytes(FactoryProfile(3));
             b.push_back(0);
             return b;
         }()},
        {"empty.pro", {}},
    };
    Open();
    ASSERT_EQ(Play("click buttons 1000Hz\nslide buttons \"Scroll speed\" 9\n"), 0) << err.str();
    const ProfileTable& profiles = World().FirstRunning()->Program->Profiles;
    const std::vector<std::uint8_t> before = Bytes(profiles.Displayed());
    Take();
    ASSERT_EQ(Play("show buttons\n"), 0) << err.str();
    const std::string shownBefore = Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / "config" / c.name, c.bytes);
        ASSERT_EQ(Play(std::string("click main Load\nfile config/") + c.name + "\n"), 0) << err.str();
        const std::string said = Take();
        EXPECT_EQ(said.find("message box"), std::string::npos) << said;
        ASSERT_EQ(Play("show buttons\n"), 0) << err.str();
        EXPECT_EQ(Take(), shownBefore);
        EXPECT_EQ(Bytes(profiles.Displayed()), before);
    }
}

// The open dialog takes only an existing file: a missing one is refused and the dialog stays open
// for another answer; a name without extension finds the profile file.
TEST_F(ProfileActionsTest, TheOpenDialogRefusesAMissingFileAndStaysOpen) {
    WriteUserProfile("mine.pro", [](DeviceProfile& p) { p.ReportRate = kRate1000; });
    Open();
    ASSERT_EQ(Play("click main Load\nfile config/none.pro\nshow file\nfile config/mine\nshow buttons\n"), 0)
        << err.str();
    EXPECT_TRUE(Said("file dialog: file not found: " + PathToUtf8(dir / "config" / "none.pro")));
    EXPECT_TRUE(Said("file dialog: open"));
    EXPECT_TRUE(Item("1000Hz").checked);
    // With no dialog open the step is an error.
    EXPECT_EQ(Play("file cancel\n"), 2);
    EXPECT_NE(err.str().find("no file dialog is open"), std::string::npos) << err.str();
}

// While a dialog is open the window takes no clicks; cancelled or aimed at a folder that does
// not exist, a save leaves no file behind and says nothing.
TEST_F(ProfileActionsTest, ACancelledOrFailedSaveLeavesNoFile) {
    Open();
    const std::size_t framesBefore = World().Emulator().Frames.size();
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) names.push_back(PathToUtf8(e.path()));
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> filesBefore = listing();
    ASSERT_EQ(Play("click main Save\nclick main BUTTON_APPLY\nfile cancel\nclick main Load\nfile cancel\n"
                   "click main Save\nfile gone/mine.pro\nstate\n"),
              0)
        << err.str();
    EXPECT_EQ(World().Emulator().Frames.size(), framesBefore) << "the window took a click under the dialog";
    EXPECT_TRUE(Said("windows: main"));
    EXPECT_EQ(out.str().find("message box"), std::string::npos);
    EXPECT_EQ(listing(), filesBefore);
}

// "Reset" and "Reset All" ask first. Cancel changes nothing; OK restores the factory profile of
// the displayed profile (or all five), shows it, makes it the current one and writes it to the
// mouse and to the files.
TEST_F(ProfileActionsTest, ResetAsksFirstAndOnOkWritesTheFactoryProfile) {
    struct Case {
        const char* item;
        const char* title;
        const char* message;
        bool all;
    };
    const Case cases[] = {
        {"Reset", "Reset current profile to factory settings",
         "Are you sure you want to reset the current profile to the factory settings?", false},
        {"\"Reset All\"", "Reset All profile to factory settings",
         "Are you sure you want to reset all modes to the factory settings?", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // A fresh start: no files of the case before.
        world.reset();
        out.str("");
        fs::remove_all(dir / "config");
        fs::remove(dir / "config.ini");
        fs::remove(dir / "currentDpi.ini");
        Open();
        // Profile 2 is shown with an edit; profile 3 carries one too.
        ASSERT_EQ(Play("click main Profile3\nclick buttons 250Hz\nclick main Profile2\nclick buttons 1000Hz\n"
                       "slide buttons \"Slider Double Click Speed\" 8\n"),
                  0)
            << err.str();
        const ReceiverEmulator& emulator = World().Emulator();
        std::size_t from = emulator.Frames.size();
        Take();
        ASSERT_EQ(Play(std::string("click main ") + c.item + "\nshow hint\nclick hint BUTTON_CANCEL\nshow buttons\nstate\n"),
                  0)
            << err.str();
        EXPECT_EQ(Item("Caption Title").caption, c.title);
        EXPECT_EQ(Item("Caption Message").caption, c.message);
        EXPECT_EQ(Item("Caption Message1").caption, "We recommend saving before resetting your profile!");
        EXPECT_TRUE(Item("1000Hz").checked);
        EXPECT_EQ(Item("Spin Double Click Speed").value, 8);
        EXPECT_TRUE(Said("current profile: 1"));
        EXPECT_EQ(emulator.Frames.size(), from) << "Cancel sent something";
        EXPECT_EQ(Bytes(FixedFile(1).profile), Bytes(FactoryProfile(1)));

        Take();
        ASSERT_EQ(Play(std::string("click main ") + c.item + "\nclick hint BUTTON_OK\nwait 5000\nshow buttons\nstate\n"),
                  0)
            << err.str();
        EXPECT_TRUE(Item("125Hz").checked);
        EXPECT_EQ(Item("Spin Double Click Speed").value, 5);
        EXPECT_TRUE(Said("current profile: 2"));
        EXPECT_EQ(FramesSince(emulator, from), FramesOfAWriteOf(FactoryProfile(1)));
        EXPECT_EQ(Bytes(FixedFile(1).profile), Bytes(FactoryProfile(1)));
        // The apply saves all five files: profile 3 keeps its edit unless all were reset.
        EXPECT_EQ(FixedFile(2).profile.ReportRate, c.all ? kRate125 : kRate250);
    }
}

}  // namespace
}  // namespace talvaron::test
