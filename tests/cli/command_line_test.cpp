// How talvaronctl reads a command line: the usage lines of the command table decide which words
// are options and operands, and every usage error quotes the command's own line.
#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "device/device_profile.h"
#include "device/profile_files.h"
#include "platform/text.h"
#include "support/test_support.h"
#include "version/version.h"

namespace talvaron::cli {
namespace {

TEST(CommandLine, WrongWordsGetTheCommandsOwnUsageLine) {
    struct Case {
        Args args;
        std::string err;
    };
    const Case cases[] = {
        {{"profile", "new"}, "talvaronctl: usage: talvaronctl profile new [--index K] FILE\n"},
        {{"profile", "new", "a", "-x"}, "talvaronctl: usage: talvaronctl profile new [--index K] FILE\n"},
        {{"profile", "new", "a", "--index"}, "talvaronctl: --index needs a profile number 0..4\n"},
        {{"profile", "new", "a", "b", "--index", "9"}, "talvaronctl: --index needs a profile number 0..4\n"},
        {{"profile", "check", ""}, "talvaronctl: usage: talvaronctl profile check FILE\n"},
        {{"profile", "check", "a", "--index", "1"}, "talvaronctl: usage: talvaronctl profile check FILE\n"},
        {{"profile", "frames", "a", "--indicator", "1x"},
         "talvaronctl: usage: talvaronctl profile frames FILE [--indicator N]\n"},
        {{"profile", "frames", "--emulator", "a"}, "talvaronctl: usage: talvaronctl profile frames FILE [--indicator N]\n"},
        {{"macro", "show"}, "talvaronctl: usage: talvaronctl macro show FILE\n"},
        {{"keys", "x"}, "talvaronctl: usage: talvaronctl keys\n"},
        {{"list", "--emulator"}, "talvaronctl: usage: talvaronctl list\n"},
        {{"apply", "a", "--emulator", "b"}, "talvaronctl: usage: talvaronctl apply FILE [--emulator]\n"},
        // The skin commands take every word as it stands and count them only.
        {{"skin", "check", "a"}, "usage: talvaronctl skin check SKINDIR FILE\n"},
        {{"skin", "render", "a", "b", "c", "d"}, "usage: talvaronctl skin render SKINDIR FILE OUT.bmp\n"},
        {{"skin", "check", "-d", "x.ini"}, "talvaronctl: not a folder: -d\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.code, kExitUsage);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

// Options stand before or after the operand, repeat (the last one counts), and take values that
// start with '-'.
TEST(CommandLine, OptionsGoAnywhereAndTheLastOneCounts) {
    test::TempDir dir;
    const std::string file = PathToUtf8(dir / "p.pro");
    struct Case {
        Args args;
        int index;
    };
    const Case cases[] = {
        {{"profile", "new", "--index", "3", file}, 3},
        {{"profile", "new", file, "--index", "4"}, 4},
        {{"profile", "new", "--index", "1", file, "--index", "2"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ASSERT_EQ(Cli(c.args).code, kExitOk);
        const ProfileFileReading r = ReadProfileFile(dir / "p.pro");
        ASSERT_TRUE(r.Valid());
        EXPECT_EQ(r.profile.ProfileName(), FactoryProfile(c.index).ProfileName());
    }
    const CliRun plain = Cli({"profile", "frames", file});
    const CliRun before = Cli({"profile", "frames", "--indicator", "1", file});
    const CliRun after = Cli({"profile", "frames", file, "--indicator", "1"});
    ASSERT_EQ(before.code, kExitOk) << before.err;
    EXPECT_NE(before.out, plain.out);  // the indicator shows in the frames
    EXPECT_EQ(after.out, before.out);
    const CliRun negative = Cli({"profile", "frames", "--indicator", "-5", file});
    EXPECT_EQ(negative.code, kExitOk) << negative.err;
    EXPECT_EQ(negative.out, plain.out);
}

// The version is the build's, alone on its line; the help lists the option.
TEST(CommandLine, VersionPrintsTheBuildsVersion) {
    const CliRun r = Cli({"--version"});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.out, "talvaronctl " + std::string(build::kVersion) + "\n");
    EXPECT_EQ(r.err, "");
    const CliRun extra = Cli({"--version", "x"});
    EXPECT_EQ(extra.code, kExitUsage);
    EXPECT_EQ(extra.err, "talvaronctl: usage: talvaronctl --version\n");
    EXPECT_NE(Cli({"--help"}).out.find("\n  talvaronctl --version\n"), std::string::npos);
}

}  // namespace
}  // namespace talvaron::cli
