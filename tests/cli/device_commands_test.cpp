/*
 * Runs the command-line commands with argument lists and checks the exit status, the output and
 * the error text. Profile files are written into a temporary directory, some are then damaged, and
 * their paths go to the profile frames and apply commands. The expected frame dump follows a whole
 * write: the buttons, one first pass and the final lighting command.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "device/device_profile.h"
#include "device/profile_files.h"
#include "support/test_support.h"

namespace talvaron::cli {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST(DeviceCommands, ProfileFramesPrintsTheWholeConfirmedExchange) {
    test::TempDir dir;
    DeviceProfile p = FactoryProfile(0);
    p.DpiLevel = 2;
    p.ReportRate = 8;
    ASSERT_TRUE(WriteProfileFile(dir / "p.pro", p));
    CliRun r = Cli({"profile", "frames", (dir / "p.pro").string()});
    ASSERT_EQ(r.code, kExitOk) << r.err;
    auto lines = Lines(r.out);
    // Thirteen button frames, a first pass of one lighting and six level frames, then the final
    // lighting frame: the pass starts at index 13 and the final frame is index 20.
    ASSERT_EQ(lines.size(), 13u + 7u + 1u);
    EXPECT_EQ(lines[0], "53 00 ff a5 b5 00");
    EXPECT_EQ(lines[3], "53 03 00 00 00 00");
    // The first pass has 04 in its second byte; the profile's own rate, 8, appears there only in
    // the final frame.
    EXPECT_EQ(lines[13], "31 04 04 20 00 00");
    EXPECT_EQ(lines[14], "b2 00 09 09 00 05");  // profile colour while the indicator is 0
    EXPECT_EQ(lines[19], "b2 02 09 09 00 00");  // the active level last
    EXPECT_EQ(lines[20], "31 08 04 20 00 00");

    r = Cli({"profile", "frames", (dir / "p.pro").string(), "--indicator", "1"});
    ASSERT_EQ(r.code, kExitOk);
    EXPECT_EQ(Lines(r.out)[14], "b2 00 09 00 00 05");  // level 0's own colour
}

TEST(DeviceCommands, BadFilesAndUsage) {
    test::TempDir dir;
    test::WriteBytes(dir / "short.pro", std::vector<std::uint8_t>(100, 0));
    DeviceProfile p = FactoryProfile(1);
    ASSERT_TRUE(WriteProfileFile(dir / "bad.pro", p));
    auto bytes = test::ReadBytes(dir / "bad.pro");
    // One flipped bit leaves the length right, so the rejection has to come from the content,
    // unlike short.pro.
    bytes[10] ^= 1;
    test::WriteBytes(dir / "bad.pro", bytes);
    struct Case {
        Args args;
        int code;
    } cases[] = {
        {{"profile", "frames", (dir / "short.pro").string()}, kExitInvalid},
        {{"profile", "frames", (dir / "bad.pro").string()}, kExitInvalid},
        {{"profile", "frames", (dir / "missing.pro").string()}, kExitUsage},
        {{"profile", "frames"}, kExitUsage},
        {{"profile", "frames", (dir / "bad.pro").string(), "--indicator"}, kExitUsage},
        {{"profile", "frames", (dir / "bad.pro").string(), "--indicator", "x"}, kExitUsage},
        {{"apply", (dir / "bad.pro").string(), "--emulator"}, kExitInvalid},
        {{"apply", (dir / "missing.pro").string(), "--emulator"}, kExitUsage},
        {{"apply"}, kExitUsage},
        {{"apply", "a", "b"}, kExitUsage},
        {{"list", "extra"}, kExitUsage},
    };
    // The rows with a missing or malformed indicator value name the damaged file yet expect the
    // usage status: arguments are judged before file content.
    for (const auto& c : cases) {
        CliRun r = Cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(DeviceCommands, ApplyToTheEmulatorWaitsForConfirmationAndListAnswers) {
    test::TempDir dir;
    ASSERT_TRUE(WriteProfileFile(dir / "p.pro", FactoryProfile(3)));
    CliRun r = Cli({"apply", (dir / "p.pro").string(), "--emulator"});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_NE(r.out.find("confirmed"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "config.ini"));

    // The machine's own receivers: none ends with the device status, as the manual page says.
    r = Cli({"list"});
    // The result depends on what is plugged into the machine, so the expected status is chosen
    // from the printed text.
    EXPECT_EQ(r.code, r.out == "no receiver found\n" ? kExitDevice : kExitOk) << r.out;
    EXPECT_FALSE(r.out.empty());
}

}  // namespace
}  // namespace talvaron::cli
