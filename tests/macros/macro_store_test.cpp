/*
 * Exercises a macro store that keeps its macros in two places: a fixed-size image, which is what
 * the file holds, and a list of names with a selection. The file tests save, load or damage that
 * image in a temporary folder and compare raw bytes, while the other tests create, edit, rename
 * and delete macros and check that image and list still agree. A macro being edited sits in a
 * separate ButtonSlot, which NewMacro resets and AppendEvent fills.
 */
#include "macros/macro_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "support/test_support.h"

namespace talvaron {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Reads the low byte first, so 0x51 followed by 0x38 gives 0x3851. The caller must make sure that
// at + 1 is inside the vector.
std::uint16_t Le16At(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

// Copies the image into a vector so that it can be compared directly with the bytes read from a
// file.
Bytes ImageBytes(const MacroFileImage& image) {
    const auto bytes = BytesOf(image);
    return Bytes(bytes.begin(), bytes.end());
}

// A store holding macros named after the given texts, each with one press and release of key i+1.
MacroStore StoreWith(std::initializer_list<std::u16string_view> names) {
    MacroStore store;
    ButtonSlot working{};
    for (auto name : names) {
        const int i = NewMacro(store, working);
        // This has to be EXPECT, not ASSERT: the fatal form returns without a value and does not
        // compile in a function that returns a store.
        EXPECT_GE(i, 0);
        AppendEvent(working, static_cast<std::uint8_t>(i + 1), true);
        AppendEvent(working, static_cast<std::uint8_t>(i + 1), false);
        EXPECT_TRUE(RenameMacro(store, working, i, name));
    }
    return store;
}

class MacroFileTest : public testing::Test {
protected:
    test::TempDir dir;
    // This only names the path. The folder does not exist yet, so tests that place their own bytes
    // there create it first.
    fs::path file = MacroFilePath(dir.path());
};

TEST_F(MacroFileTest, MissingFileIsCreatedEmpty) {
    // The store starts with a macro in it, so the checks below show that loading empties both the
    // image and the list.
    MacroStore store = StoreWith({u"stale"});
    EXPECT_FALSE(LoadMacroFile(store, file, true));
    EXPECT_EQ(file, dir.path() / "config" / "macro.ruv");
    const Bytes bytes = test::ReadBytes(file);
    ASSERT_EQ(bytes.size(), kMacroFileSize);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end() - 2, [](std::uint8_t b) { return b == 0; }));
    // The checksum takes the last two bytes, low byte first: an image of zeros has the checksum
    // 0x3851, stored as 0x51 and 0x38.
    EXPECT_EQ(bytes[8802], 0x51);
    EXPECT_EQ(bytes[8803], 0x38);
    EXPECT_EQ(MacroCount(store), 0u);
    EXPECT_EQ(store.Names.Count(), 0u);
    // The temporary file must be gone afterwards. The path is copied before the suffix is added,
    // which leaves the fixture's file unchanged.
    EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp~"));
}

TEST_F(MacroFileTest, SavedStoreLoadsBackWholly) {
    MacroStore saved = StoreWith({u"Alpha", u"\u0416\u4E2D", u"gamma"});
    // Record 50 lies far beyond the three macros in use, so it comes back only if the whole image
    // is written and read.
    saved.Image.Records[50].RepeatCount = 9;  // left-over bytes travel with the file
    ASSERT_TRUE(SaveMacroFile(saved, file));
    const Bytes bytes = test::ReadBytes(file);
    ASSERT_EQ(bytes.size(), kMacroFileSize);
    EXPECT_EQ(Le16At(bytes, 0), 3);
    EXPECT_EQ(Le16At(bytes, 8802), MacroFileChecksum(saved.Image));

    MacroStore loaded;
    EXPECT_TRUE(LoadMacroFile(loaded, file, true));
    EXPECT_EQ(ImageBytes(loaded.Image), bytes);
    EXPECT_EQ(loaded.Names.Rows(), (std::vector<std::u16string>{u"Alpha", u"\u0416\u4E2D", u"gamma"}));
    // Filling the list leaves no row selected.
    EXPECT_EQ(loaded.Names.Selected(), -1);

    // Without filling, the list keeps what it had.
    MacroStore quiet = StoreWith({u"x"});
    EXPECT_TRUE(LoadMacroFile(quiet, file, false));
    EXPECT_EQ(quiet.Names.Rows(), std::vector<std::u16string>{u"x"});
    // The image was replaced although the list was not, so the two now differ: three macros
    // against one name.
    EXPECT_EQ(MacroCount(quiet), 3u);
}

TEST_F(MacroFileTest, LoadingForcesTheNameTerminator) {
    MacroStore store = StoreWith({u"abc"});
    std::uint8_t* name = store.Image.Records[0].Name;
    // Fills all 16 units of the name with 'a' to 'p' and leaves no room for a terminator. Loading
    // must zero the last unit, bytes 30 and 31, so 'p' is lost and 15 letters remain.
    for (int i = 0; i < 16; ++i) WriteLe16(name + 2 * i, static_cast<std::uint16_t>(u'a' + i));
    ASSERT_TRUE(SaveMacroFile(store, file));

    MacroStore loaded;
    ASSERT_TRUE(LoadMacroFile(loaded, file, true));
    EXPECT_EQ(loaded.Names.Row(0), u"abcdefghijklmno");
    EXPECT_EQ(loaded.Image.Records[0].Name[30], 0);
    EXPECT_EQ(loaded.Image.Records[0].Name[31], 0);
}

// Every damaged file is replaced by an empty store, written back at once.
TEST_F(MacroFileTest, DamagedFilesAreReplacedByAnEmptyStore) {
    MacroStore good = StoreWith({u"one", u"two"});
    // The image is turned into bytes without being saved, so its checksum has to be set by hand.
    // Otherwise every case would already fail on the checksum.
    good.Image.Checksum = MacroFileChecksum(good.Image);
    const Bytes valid = ImageBytes(good.Image);
    // Recomputes the checksum after a change, so that the bad count is the only thing left to
    // refuse. The argument must have exactly the size of the image, since all its bytes are copied
    // over one.
    auto withChecksum = [](Bytes b) {
        MacroFileImage image;
        std::memcpy(&image, b.data(), b.size());
        WriteLe16(b.data() + 8802, MacroFileChecksum(image));
        return b;
    };
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    Bytes garbage(kMacroFileSize);
    for (auto& b : garbage) b = static_cast<std::uint8_t>(random());

    struct Case {
        const char* what;
        std::function<Bytes()> make;
    };
    // The counts are 101, one more than the 100 macros a store can hold, and the largest 16-bit
    // value. The sizes miss by one byte in each direction, so a loader that only looks for too
    // little data would be caught.
    const Case cases[] = {
        {"empty", [] { return Bytes{}; }},
        {"one byte short", [&] { return Bytes(valid.begin(), valid.end() - 1); }},
        {"one byte long", [&] { Bytes b = valid; b.push_back(0); return b; }},
        {"a megabyte", [] { return Bytes(1 << 20, 0xAB); }},
        {"checksum off by one", [&] { Bytes b = valid; b[8802] ^= 1; return b; }},
        {"content changed", [&] { Bytes b = valid; b[40] ^= 0x80; return b; }},
        {"count 101, checksum right", [&] { Bytes b = valid; b[0] = 101; b[1] = 0; return withChecksum(b); }},
        {"count 0xFFFF, checksum right", [&] { Bytes b = valid; b[0] = 0xFF; b[1] = 0xFF; return withChecksum(b); }},
        {"random bytes", [&] { return garbage; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is missing in the first round. Later rounds find the empty store written by
        // the previous load and overwrite it.
        fs::create_directories(file.parent_path());
        test::WriteBytes(file, c.make());
        MacroStore store = StoreWith({u"in memory"});
        EXPECT_FALSE(LoadMacroFile(store, file, true));
        EXPECT_EQ(MacroCount(store), 0u);
        EXPECT_EQ(store.Names.Count(), 0u);
        MacroStore empty;
        empty.Image.Checksum = MacroFileChecksum(empty.Image);
        // The file must match an empty image byte for byte, so nothing of the damaged content may
        // survive.
        EXPECT_EQ(test::ReadBytes(file), ImageBytes(empty.Image));
    }
}

TEST_F(MacroFileTest, CheckReportsTheProblemAndBothChecksums) {
    MacroStore store = StoreWith({u"m"});
    store.Image.Checksum = MacroFileChecksum(store.Image);
    Bytes bytes = ImageBytes(store.Image);
    ImageCheck check = CheckMacroFileBytes(bytes);
    EXPECT_EQ(check.problem, ImageProblem::None);
    EXPECT_EQ(check.count, 1u);

    // Byte 8803 is the high half of the stored checksum, so flipping 0x10 there changes the stored
    // value by 0x1000.
    bytes[8803] ^= 0x10;
    check = CheckMacroFileBytes(bytes);
    EXPECT_EQ(check.problem, ImageProblem::BadChecksum);
    EXPECT_EQ(check.computedChecksum, MacroFileChecksum(store.Image));
    EXPECT_EQ(check.storedChecksum, check.computedChecksum ^ 0x1000);

    // The checksum is still wrong at this point, yet the size is what gets reported, so the size
    // is checked first.
    bytes.push_back(0);
    check = CheckMacroFileBytes(bytes);
    EXPECT_EQ(check.problem, ImageProblem::WrongSize);
    EXPECT_EQ(check.size, kMacroFileSize + 1);
}

// A file that is there but cannot be read is not destroyed.
TEST_F(MacroFileTest, UnreadableFileIsLeftAlone) {
    // A folder at the file's own path exists but cannot be read as a file. The folder inside it
    // would show any attempt to replace it.
    fs::create_directories(file / "inside");
    MacroStore store = StoreWith({u"kept in memory?"});
    EXPECT_FALSE(LoadMacroFile(store, file, true));
    // The store in memory is still emptied, although the disk is left as it was.
    EXPECT_EQ(MacroCount(store), 0u);
    EXPECT_TRUE(fs::is_directory(file / "inside"));
}

TEST_F(MacroFileTest, SaveFailsWhenTheFolderCannotBeMade) {
    // An ordinary file already has the name of the folder, so the folder cannot be created.
    // Loading then finds no macro file and cannot write an empty one either.
    test::WriteText(dir / "config", "a file where the folder should be");
    MacroStore store = StoreWith({u"m"});
    EXPECT_FALSE(SaveMacroFile(store, file));
    EXPECT_FALSE(LoadMacroFile(store, file, true));
    EXPECT_EQ(test::ReadText(dir / "config"), "a file where the folder should be");
}

TEST_F(MacroFileTest, EventCountsAboveFortyAreHarmless) {
    MacroStore store = StoreWith({u"big"});
    store.Image.Records[0].Function.EventCount = 200;
    ASSERT_TRUE(SaveMacroFile(store, file));
    MacroStore loaded;
    ASSERT_TRUE(LoadMacroFile(loaded, file, true));
    ButtonSlot slot = loaded.Image.Records[0];
    // Count() limits the stored 200 to kMaxEvents, so loops that use it stay inside the event
    // array.
    EXPECT_EQ(slot.Function.Count(), kMaxEvents);
    const ButtonSlot before = slot;
    AppendEvent(slot, 0x05, true);
    // The slot counts as full, so appending must change nothing. Comparing all its bytes also
    // shows that the raw count of 200 was left alone.
    EXPECT_EQ(std::memcmp(&slot, &before, sizeof slot), 0);
}

TEST(MacroSlot, ResetWorkingSlotMakesTheDefaultMacro) {
    ButtonSlot slot;
    // Fills the slot with a pattern first, so that any byte the reset fails to set shows up in the
    // comparison.
    std::memset(&slot, 0xEE, sizeof slot);
    ResetWorkingSlot(slot);
    Bytes expected(kButtonSlotSize, 0);
    expected[32] = 1;       // repeat count
    expected[33] = 1;       // delay switch
    expected[34] = 1;       // repeat mode 1
    expected[37] = 7;       // category: macro
    expected[38] = 7;       // name index "Macro"
    expected[42] = 0x5A;    // check byte of zero events
    const auto bytes = BytesOf(slot);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), expected);
}

TEST(MacroSlot, AppendAndClearEvents) {
    ButtonSlot slot;
    ResetWorkingSlot(slot);
    slot.Function.ButtonIndex = 4;
    // Makes 41 events, one more than fit, and every third one is a press, starting with the first.
    for (int i = 0; i < 41; ++i) AppendEvent(slot, static_cast<std::uint8_t>(i + 1), i % 3 == 0);
    const ButtonFunction& f = slot.Function;
    EXPECT_EQ(f.EventCount, 40);
    EXPECT_EQ(f.Events[0], 1);
    EXPECT_EQ(f.Events[39], 40);  // the 41st was ignored
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(f.IsPress(i), i % 3 == 0) << i;
    // Each event has one bit, with the lowest bit first: 1 + 8 + 64 = 73, which is 0x49.
    EXPECT_EQ(f.PressMask[0], 0x49);  // events 0, 3 and 6
    EXPECT_EQ(f.Check, 0x5A);         // not maintained while appending

    slot.SetMacroName(u"name");
    const ButtonSlot before = slot;
    ClearEvents(slot);
    const auto after = BytesOf(slot);
    const auto old = BytesOf(before);
    // The first 40 bytes, which include the name and the repeat settings, are kept. Everything
    // after them becomes zero, including the check byte at 42, so a cleared slot differs there
    // from a freshly reset one, which has 0x5A.
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 40, old.begin()));
    EXPECT_TRUE(std::all_of(after.begin() + 40, after.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(MacroStoreOps, NewMacroUntilFull) {
    MacroStore store;
    ButtonSlot working{};
    for (int i = 0; i < 100; ++i) {
        // Puts in a wrong value before each call to show that the working slot is reset every
        // time, not only the first.
        working.RepeatCount = 77;
        ASSERT_EQ(NewMacro(store, working), i);
        EXPECT_EQ(working.RepeatCount, 1);  // reset to the default macro
    }
    // A full store refuses the 101st macro and leaves both counts at 100.
    EXPECT_EQ(NewMacro(store, working), -1);
    EXPECT_EQ(MacroCount(store), 100u);
    EXPECT_EQ(store.Names.Count(), 100u);
    EXPECT_EQ(store.Image.Records[99].Function.Category, kCategoryMacro);
    EXPECT_EQ(FindMacroByName(store, u""), 0);  // an empty text matches an empty name
}

TEST(MacroStoreOps, NewMacroKeepsListAndImageInStep) {
    // A list that was never filled from the image is rebuilt; no macro is overwritten.
    MacroStore store = StoreWith({u"a", u"b"});
    // Empties the list while the image still holds two macros.
    store.Names.Assign({});
    ButtonSlot working{};
    // The new index comes from the image's count. Taking it from the empty list would give 0 and
    // overwrite "a".
    EXPECT_EQ(NewMacro(store, working), 2);
    EXPECT_EQ(MacroCount(store), 3u);
    EXPECT_EQ(store.Names.Rows(), (std::vector<std::u16string>{u"a", u"b", u""}));
    EXPECT_EQ(FindMacroByName(store, u"a"), 0);
}

TEST(MacroStoreOps, FindStoreAndRename) {
    MacroStore store = StoreWith({u"ABC", u"abc", u"abc"});
    // Two macros are called "abc" and the first one is found. Upper and lower case count as
    // different, and an empty text finds nothing here because no macro has an empty name.
    EXPECT_EQ(FindMacroByName(store, u"abc"), 1);
    EXPECT_EQ(FindMacroByName(store, u"ABC"), 0);
    EXPECT_EQ(FindMacroByName(store, u"Abc"), -1);
    EXPECT_EQ(FindMacroByName(store, u""), -1);

    ButtonSlot working = store.Image.Records[2];
    EXPECT_FALSE(RenameMacro(store, working, 2, u""));
    // Index 3 is one past the last macro. Renaming does not add one, and StoreMacro below refuses
    // the same index.
    EXPECT_FALSE(RenameMacro(store, working, 3, u"x"));
    EXPECT_FALSE(RenameMacro(store, working, -1, u"x"));
    // The 19 characters are cut to 15, which leaves room for the terminator, and the list shows
    // the shortened name too.
    EXPECT_TRUE(RenameMacro(store, working, 2, u"0123456789abcdefXYZ"));
    EXPECT_EQ(store.Names.Row(2), u"0123456789abcde");
    EXPECT_EQ(store.Image.Records[2].MacroName(), u"0123456789abcde");
    EXPECT_EQ(FindMacroByName(store, u"0123456789abcde"), 2);

    ButtonSlot other{};
    other.SetMacroName(u"stored");
    other.Function.EventCount = 3;
    EXPECT_FALSE(StoreMacro(store, 3, other));
    EXPECT_FALSE(StoreMacro(store, -1, other));
    EXPECT_TRUE(StoreMacro(store, 0, other));
    EXPECT_EQ(std::memcmp(&store.Image.Records[0], &other, sizeof other), 0);
    // StoreMacro takes the list's name from the slot itself, so no separate rename is needed.
    EXPECT_EQ(store.Names.Row(0), u"stored");
}

TEST(MacroStoreOps, DeleteMovesLaterMacrosAndKeepsASelection) {
    struct Case {
        int count;
        int selected;
        int remove;
        int expectSelected;
        std::vector<std::u16string> expectNames;
    };
    // The selection is a row number and does not follow a macro. After a deletion it is the
    // smaller of the old row and the new last row: with 5 macros and row 4 selected, deleting row
    // 0 gives min(4, 3) = 3. Deleting the only macro gives -1, which means no selection.
    const Case cases[] = {
        {5, 3, 2, 3, {u"m0", u"m1", u"m3", u"m4"}},  // selection stays on row 3 (the old macro 4)
        {5, 4, 4, 3, {u"m0", u"m1", u"m2", u"m3"}},  // last row gone: the new last row
        {5, 4, 0, 3, {u"m1", u"m2", u"m3", u"m4"}},
        {5, 0, 0, 0, {u"m1", u"m2", u"m3", u"m4"}},
        {5, -1, 1, -1, {u"m0", u"m2", u"m3", u"m4"}},
        {1, 0, 0, -1, {}},
        {3, 1, 3, 1, {u"m0", u"m1", u"m2"}},   // no such macro: nothing changes
        {3, 1, -1, 1, {u"m0", u"m1", u"m2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " macros, row " << c.selected << " selected, delete " << c.remove);
        MacroStore store;
        ButtonSlot working{};
        for (int i = 0; i < c.count; ++i) {
            NewMacro(store, working);
            // A single digit is appended to the name, so a case can have at most ten macros.
            const char16_t name[] = {u'm', static_cast<char16_t>(u'0' + i), 0};
            RenameMacro(store, working, i, name);
        }
        // Copied before the deletion, so that the last record can be compared with what it held.
        const MacroFileImage before = store.Image;
        store.Names.Select(c.selected);
        EXPECT_EQ(DeleteMacro(store, c.remove), c.expectSelected);
        EXPECT_EQ(store.Names.Selected(), c.expectSelected);
        EXPECT_EQ(store.Names.Rows(), c.expectNames);
        ASSERT_EQ(MacroCount(store), c.expectNames.size());
        for (std::size_t i = 0; i < c.expectNames.size(); ++i) {
            EXPECT_EQ(store.Image.Records[i].MacroName(), c.expectNames[i]);
        }
        if (c.expectNames.size() < static_cast<std::size_t>(c.count)) {
            // The old last record stays behind as left-over bytes.
            const auto last = static_cast<std::size_t>(c.count - 1);
            // Later records are copied down one place and the old last one is not cleared; only
            // the lower count puts it out of use.
            EXPECT_EQ(std::memcmp(&store.Image.Records[last], &before.Records[last], kButtonSlotSize), 0);
        }
    }
}

TEST(MacroNameList, ObserversSeeEveryChange) {
    MacroStore store;
    std::vector<std::pair<MacroNameList::ChangeKind, int>> seen;
    std::vector<std::size_t> rowsSeen;
    // The observer receives the list along with the change, so it can read the row count at that
    // moment.
    const auto id = store.Names.Observe([&](const MacroNameList& list, const MacroNameList::Change& c) {
        seen.emplace_back(c.kind, c.row);
        rowsSeen.push_back(list.Count());
    });
    ButtonSlot working{};
    NewMacro(store, working);
    NewMacro(store, working);
    RenameMacro(store, working, 1, u"two");
    store.Names.Select(1);
    DeleteMacro(store, 0);
    using K = MacroNameList::ChangeKind;
    // Each NewMacro reports an added row and then its name. Deleting row 0 while row 1 is selected
    // reports the removal first and then the selection, which moves to 0 because only one row is
    // left.
    const std::vector<std::pair<K, int>> expected = {
        {K::Added, 0}, {K::Renamed, 0}, {K::Added, 1},   {K::Renamed, 1},
        {K::Renamed, 1}, {K::Selected, 1}, {K::Removed, 0}, {K::Selected, 0},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(rowsSeen.back(), 1u);
    EXPECT_EQ(store.Names.Rows(), std::vector<std::u16string>{u"two"});

    store.Names.Unobserve(id);
    // This does change the selection, so an observer that was still registered would have added
    // another entry.
    store.Names.Select(-1);
    EXPECT_EQ(seen.size(), expected.size());
}

}  // namespace
}  // namespace talvaron
