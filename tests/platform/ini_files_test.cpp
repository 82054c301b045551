/*
 * Checks INI text handling first in memory and then through real files, followed by the whole-file
 * helpers beneath such storage. IniDocument is built from text, queried with Get or changed with
 * Set, and its Text is compared byte for byte, so spacing and line endings count. The file tests
 * each work in their own TempDir and read results back independently with ReadText.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/ini.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

TEST(IniRead, PrivateProfileRules) {
    IniDocument doc(
        "; comment\r\n"
        "[Other]\r\nVID=1\r\n"
        "  [ setting ]  \r\n"
        "  vid =  12ab  \r\n"
        "VID=ffff\r\n"          // duplicate: the first one wins
        "Quoted = \"a b\"\r\n"
        "noequals\r\n"
        "Empty=\r\n"
        "[Setting]\r\nLate=1\r\n");  // a second section of the same name is not read
    // An absent key and an empty one differ: "Empty=" yields an empty string, while "noequals",
    // having no equals sign, yields nullopt.
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> want;
    } cases[] = {
        {"Setting", "VID", "12ab"}, {"SETTING", "vid", "12ab"}, {"Other", "vid", "1"},
        {"Setting", "Quoted", "a b"}, {"Setting", "Empty", ""},  {"Setting", "noequals", std::nullopt},
        {"Setting", "Late", std::nullopt}, {"Missing", "VID", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(doc.Get(c.section, c.key), c.want) << c.section << "/" << c.key;
}

TEST(IniWrite, UpdatesInPlaceAppendsKeyOrSection) {
    // Matching ignores case, but a replaced line takes the caller's spelling and loses its spaces:
    // "DPI = 3" set through "dpi" becomes "dpi=4". A new key goes before the blank line that ends
    // its section. Added lines follow the text's own line endings, and an unterminated last line
    // is ended first.
    struct Case {
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"", "Setting", "DPI", "-1", "[Setting]\r\nDPI=-1\r\n"},
        {"[Setting]\r\nA=1\r\nDPI = 3\r\nB=2\r\n", "setting", "dpi", "4", "[Setting]\r\nA=1\r\ndpi=4\r\nB=2\r\n"},
        {"[Setting]\r\nA=1\r\n\r\n[X]\r\nC=3\r\n", "Setting", "B", "2", "[Setting]\r\nA=1\r\nB=2\r\n\r\n[X]\r\nC=3\r\n"},
        {"[X]\nC=3\n", "Setting", "B", "2", "[X]\nC=3\n[Setting]\nB=2\n"},
        {"[X]\r\nC=3", "Setting", "B", "2", "[X]\r\nC=3\r\n[Setting]\r\nB=2\r\n"},
    };
    for (const auto& c : cases) {
        IniDocument doc(c.before);
        doc.Set(c.section, c.key, c.value);
        EXPECT_EQ(doc.Text(), c.after) << c.before;
    }
}

TEST(IniFile, MissingFileGivesDefaultAndWriteCreatesIt) {
    TempDir dir;
    auto f = dir / "config.ini";
    EXPECT_EQ(IniReadString(f, "Setting", "VID", "dflt"), "dflt");
    ASSERT_TRUE(IniWriteString(f, "Setting", "VID", "1A2B"));
    EXPECT_EQ(IniReadString(f, "setting", "vid"), "1A2B");
    EXPECT_EQ(ReadText(f), "[Setting]\r\nVID=1A2B\r\n");
}

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporary) {
    TempDir dir;
    auto f = dir / u8"профиль.pro";
    WriteText(f, "old");
    ASSERT_TRUE(WriteFileAtomic(f, std::string("new")));
    EXPECT_EQ(ReadText(f), "new");
    // Counted before the copy adds a second entry; a leftover temporary beside the target would
    // make this 2.
    int count = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++count;
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(CopyFileBytes(f, dir / "copy.pro"));
    EXPECT_EQ(ReadText(dir / "copy.pro"), "new");
    EXPECT_FALSE(CopyFileBytes(dir / "missing", dir / "x"));
    // The failed copy must not leave an empty destination behind.
    EXPECT_FALSE(FileExists(dir / "x"));
}

TEST(Files, WriteIntoMissingFolderFailsAndReadHonoursLimit) {
    TempDir dir;
    EXPECT_FALSE(WriteFileAtomic(dir / "no" / "such" / "f", std::string("x")));
    WriteText(dir / "big", std::string(100, 'a'));
    std::vector<std::uint8_t> bytes;
    // The limit is inclusive: 100 bytes are refused at 99 and accepted at 100.
    EXPECT_FALSE(ReadWholeFile(dir / "big", bytes, 99));
    EXPECT_TRUE(ReadWholeFile(dir / "big", bytes, 100));
    EXPECT_EQ(bytes.size(), 100u);
    EXPECT_FALSE(ReadWholeFile(dir.path(), bytes));  // a folder is not a file
    // Missing parents are created too, here "a" before "b".
    EXPECT_TRUE(CreateFolder(dir / "a" / "b"));
}

}  // namespace
}  // namespace talvaron
