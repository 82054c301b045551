/*
 * Runs the macro subcommands new, check and show through Cli and compares exit code, output and
 * error text with fixed expectations. The fixture holds a temporary folder; images are built in
 * memory, written there, and read back by the command under test. WriteImage gives an image a
 * matching checksum, while tests that need a wrong checksum or size write the bytes directly. For
 * a bad file, check prints its verdict to out and leaves err empty, whereas show puts the reason
 * into err and leaves out empty.
 */
#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "macros/macro_store.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace talvaron::cli {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ImageBytes(const MacroFileImage& image) {
    const auto b = BytesOf(image);
    return {b.begin(), b.end()};
}

class MacroCommandsTest : public testing::Test {
protected:
    std::string PathOf(const char* name) const { return PathToUtf8(dir / name); }
    // Writes an image with its checksum set right.
    std::string WriteImage(const char* name, MacroFileImage image) {
        // The image is a by-value copy, so the caller's own image keeps the checksum it had.
        image.Checksum = MacroFileChecksum(image);
        test::WriteBytes(dir / name, ImageBytes(image));
        return PathOf(name);
    }
    test::TempDir dir;
};

// The folder "sub" is not there beforehand, so the new command has to create it along with the
// file.
TEST_F(MacroCommandsTest, NewWritesAnEmptyValidFile) {
    const std::string file = PathOf("sub/macro.ruv");
    const CliRun r = Cli({"macro", "new", file});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    const auto bytes = test::ReadBytes(dir / "sub" / "macro.ruv");
    ASSERT_EQ(bytes.size(), kMacroFileSize);
    // The checksum fills the last two bytes, low byte first: 0x51 then 0x38 is 0x3851.
    EXPECT_EQ(bytes[8802], 0x51);
    EXPECT_EQ(bytes[8803], 0x38);
    EXPECT_EQ(Cli({"macro", "check", file}).out, "valid\n");
    EXPECT_EQ(Cli({"macro", "show", file}).out, "macros 0\n");
}

TEST_F(MacroCommandsTest, CheckSaysWhyAFileIsInvalid) {
    // This image is written through WriteImage, so its checksum matches and the count of 101 is
    // what check must object to.
    MacroFileImage full{};
    full.Count = 101;
    // The sum for a lone Count of 1 is 0x3852, one above the 0x3851 of an empty file. WriteImage
    // would replace the stored 0x1234, so these bytes are written directly.
    MacroFileImage badSum{};
    badSum.Count = 1;
    badSum.Checksum = 0x1234;
    test::WriteBytes(dir / "bad.ruv", ImageBytes(badSum));
    test::WriteBytes(dir / "long.ruv", std::vector<std::uint8_t>(kMacroFileSize + 1));
    test::WriteBytes(dir / "empty.ruv", {});
    fs::create_directories(dir / "folder.ruv");

    struct Case {
        Args args;
        int code;
        std::string out;
        std::string errPart;
    };
    // Readable files with bad contents give kExitInvalid. Missing files, folders and wrong
    // arguments give kExitUsage with one line in err.
    const Case cases[] = {
        {{"macro", "check", WriteImage("full.ruv", full)}, kExitInvalid, "invalid: too many macros: 101, at most 100\n", ""},
        {{"macro", "check", PathOf("bad.ruv")}, kExitInvalid, "invalid: bad checksum: stored 0x1234, computed 0x3852\n", ""},
        {{"macro", "check", PathOf("long.ruv")}, kExitInvalid, "invalid: wrong size: 8805 bytes, expected 8804\n", ""},
        {{"macro", "check", PathOf("empty.ruv")}, kExitInvalid, "invalid: wrong size: 0 bytes, expected 8804\n", ""},
        {{"macro", "check", PathOf("missing.ruv")}, kExitUsage, "", "cannot read"},
        {{"macro", "check", PathOf("folder.ruv")}, kExitUsage, "", "cannot read"},
        {{"macro", "show", PathOf("bad.ruv")}, kExitInvalid, "", "bad checksum: stored 0x1234, computed 0x3852"},
        {{"macro", "show", PathOf("missing.ruv")}, kExitUsage, "", "cannot read"},
        {{"macro", "check"}, kExitUsage, "", "usage: talvaronctl macro check FILE"},
        {{"macro", "show", "a", "b"}, kExitUsage, "", "usage: talvaronctl macro show FILE"},
        {{"macro", "new", "--force"}, kExitUsage, "", "usage: talvaronctl macro new FILE"},
        {{"macro", "new", PathOf("folder.ruv")}, kExitUsage, "", "cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        if (c.errPart.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
            // The first line break must be the last character, which rules out both a second line
            // and a missing final break.
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
        }
    }
    // The failed new command must leave the folder in place.
    EXPECT_TRUE(fs::is_directory(dir / "folder.ruv"));
}

TEST_F(MacroCommandsTest, ShowListsNamesRepeatSettingsAndEvents) {
    MacroStore store;
    ButtonSlot w{};
    NewMacro(store, w);
    RenameMacro(store, w, 0, u"Copy \"all\"");
    AppendEvent(w, 0x7F, true);   // L-CTRL
    AppendEvent(w, 0x01, true);   // A
    AppendEvent(w, 0x01, false);
    AppendEvent(w, 0x7F, false);
    AppendEvent(w, 0x87, true);   // mouse left: no name
    AppendEvent(w, 0x6C, false);  // NPAD Enter
    // A stored repeat count of 0 is shown as "repeat 1".
    w.RepeatCount = 0;
    StoreMacro(store, 0, w);

    NewMacro(store, w);
    RenameMacro(store, w, 1, u"\u041C\u0430\u043A\u0440\u043E");
    w.DelaySwitch = 0;
    w.RepeatCount = 12;
    // With mode 1 off and mode 3 on, show prints "mode 3". The third macro turns mode 1 off and
    // sets no other, which prints "mode none".
    w.RepeatMode1 = 0;
    w.RepeatMode3 = 1;
    StoreMacro(store, 1, w);

    NewMacro(store, w);
    w.RepeatMode1 = 0;
    // Even indices press and odd ones release, giving the 20 pairs that the expected text repeats.
    for (int i = 0; i < 40; ++i) AppendEvent(w, 0x39, i % 2 == 0);
    // Set after the appends, so the 40 real events are already in place. show must stop at 40 and
    // print the stored 200 beside it.
    w.Function.EventCount = 200;  // from a hand-made file
    StoreMacro(store, 2, w);

    const CliRun r = Cli({"macro", "show", WriteImage("m.ruv", store.Image)});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    std::string spaces;
    for (int i = 0; i < 20; ++i) spaces += " +Spacebar -Spacebar";
    const std::string expected =
        "macros 3\n"
        "0 \"Copy \\\"all\\\"\" repeat 1 delay on mode 1 events 6: +L-CTRL +A -A -L-CTRL +0x87 -NPAD Enter\n"
        "1 \"\xD0\x9C\xD0\xB0\xD0\xBA\xD1\x80\xD0\xBE\" repeat 12 delay off mode 3 events 0\n"
        "2 \"\" repeat 1 delay on mode none events 40 (stored 200):" + spaces + "\n";
    EXPECT_EQ(r.out, expected);
}

}  // namespace
}  // namespace talvaron::cli
