/*
 * Tests loading and saving of device profiles, both the five fixed files in the "config" folder
 * and files at a path the user picks. Loading checks size and checksum, puts the factory profile
 * in place of a bad fixed file, and makes the current profile the displayed one. Saving refreshes
 * the checksum first and must leave the old file whole when it fails. The fixture pairs a
 * temporary folder with a profile table, and Custom gives valid profiles that cannot be mistaken
 * for factory ones.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "device/device_profile.h"
#include "device/profile_image.h"
#include "device/profile_files.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

namespace fs = std::filesystem;
using test::ImageOf;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// A valid profile that differs from every factory profile.
DeviceProfile Custom(int k) {
    DeviceProfile p = FactoryProfile(k);
    p.SetProfileName(u"Mine" + std::u16string(1, char16_t(u'A' + k)));
    p.DoubleClickTime = 321;
    // The checksum covers the name and time set above, so it has to be stored last.
    StoreProfileChecksum(p);
    return p;
}

// Compares the raw bytes of the whole record, the checksum included.
bool Same(const DeviceProfile& a, const DeviceProfile& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class ProfileFiles : public ::testing::Test {
protected:
    void WriteAllCustom() {
        fs::create_directories(dir.path() / "config");
        for (int k = 0; k < 5; ++k) WriteBytes(ProfileFilePath(dir.path(), k), ImageOf(Custom(k)));
    }
    TempDir dir;
    ProfileTable table;
};

TEST_F(ProfileFiles, PathsFollowTheProfileNumber) {
    // Profile numbers start at 0 and file names at 1. Numbers outside 0 to 4 give a path with an
    // empty file name.
    EXPECT_EQ(ProfileFilePath(dir.path(), 0), dir.path() / "config" / "Default1.pro");
    EXPECT_EQ(ProfileFilePath(dir.path(), 4), dir.path() / "config" / "Default5.pro");
    EXPECT_EQ(ProfileFilePath(dir.path(), 5), dir.path() / "config" / "");
    EXPECT_EQ(ProfileFilePath(dir.path(), -1), dir.path() / "config" / "");
}

TEST_F(ProfileFiles, FirstLoadCreatesTheFolderAndFiveFactoryFiles) {
    table.CurrentProfile = 3;
    table.DisplayedProfile = 0;
    // An index of -1 stands for all five profiles. The displayed profile, 0 before the call, must
    // follow the current one, 3.
    ASSERT_TRUE(LoadProfiles(table, dir.path(), -1));
    EXPECT_FALSE(table.ProfilesBusy);
    EXPECT_EQ(table.DisplayedProfile, 3);
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(Same(table.Profiles[k], FactoryProfile(k))) << k;
        EXPECT_EQ(ReadBytes(ProfileFilePath(dir.path(), k)), ImageOf(FactoryProfile(k))) << k;
    }
}

TEST_F(ProfileFiles, BadFixedFileIsReplacedAndOthersKept) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas capture nothing.
        void (*damage)(const fs::path&);
    };
    const Case cases[] = {
        {"deleted", [](const fs::path& p) { fs::remove(p); }},
        {"one byte changed", [](const fs::path& p) { auto b = ReadBytes(p); b[100] ^= 1; WriteBytes(p, b); }},
        {"one byte appended", [](const fs::path& p) { auto b = ReadBytes(p); b.push_back(0); WriteBytes(p, b); }},
        {"one byte short", [](const fs::path& p) { auto b = ReadBytes(p); b.pop_back(); WriteBytes(p, b); }},
        {"empty", [](const fs::path& p) { WriteBytes(p, {}); }},
        {"large", [](const fs::path& p) { WriteBytes(p, std::vector<std::uint8_t>(3 << 20, 0x51)); }},
        {"a folder", [](const fs::path& p) { fs::remove(p); fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAllCustom();
        c.damage(ProfileFilePath(dir.path(), 2));
        ASSERT_TRUE(LoadProfiles(table, dir.path(), -1));
        EXPECT_EQ(table.Profiles[2].ProfileName(), u"Default3");
        for (int k = 0; k < 5; ++k) {
            const DeviceProfile want = k == 2 ? FactoryProfile(2) : Custom(k);
            EXPECT_TRUE(Same(table.Profiles[k], want)) << k;
            // In the "a folder" case the path cannot be replaced by a file, so only the table is
            // checked there. In the others the file on disk must have been rewritten as well.
            if (fs::is_regular_file(ProfileFilePath(dir.path(), k))) {
                EXPECT_EQ(ReadBytes(ProfileFilePath(dir.path(), k)), ImageOf(want)) << k;
            }
        }
        // Removes the damaged and repaired files so that the next turn starts afresh.
        fs::remove_all(dir.path() / "config");
    }
}

TEST_F(ProfileFiles, AllZeroRecordWithSeedChecksumIsValid) {
    // The sum starts from 0x3851, so a record of zeros is valid with just that value stored, low
    // byte first. It must be loaded as it is and not be replaced by the factory profile.
    std::vector<std::uint8_t> image(kDeviceProfileSize, 0);
    image[2282] = 0x51;
    image[2283] = 0x38;
    fs::create_directories(dir.path() / "config");
    WriteBytes(ProfileFilePath(dir.path(), 0), image);
    ASSERT_TRUE(LoadProfiles(table, dir.path(), 0));
    EXPECT_EQ(ImageOf(table.Profiles[0]), image);
    EXPECT_TRUE(ReadProfileFile(ProfileFilePath(dir.path(), 0)).Valid());
}

TEST_F(ProfileFiles, LoadOfOneProfileOrNone) {
    WriteAllCustom();
    ResetProfiles(table, -1);
    ASSERT_TRUE(LoadProfiles(table, dir.path(), 1));
    EXPECT_TRUE(Same(table.Profiles[1], Custom(1)));
    // File 0 holds a custom profile, so the factory contents here show that it was not read.
    EXPECT_TRUE(Same(table.Profiles[0], FactoryProfile(0)));
    // An index out of range loads nothing and still counts as success.
    ASSERT_TRUE(LoadProfiles(table, dir.path(), 5));
    EXPECT_TRUE(Same(table.Profiles[2], FactoryProfile(2)));
}

TEST_F(ProfileFiles, LastReportedDpiLevelGoesIntoTheCurrentProfile) {
    struct Case {
        int reported;
        bool readOk;
        std::uint8_t expected;  // profile 1's DpiLevel afterwards (factory is 1)
    };
    // Levels 0 to 5 are taken over. 7 and -1 are ignored without failing the load, whereas a
    // failed read makes the load return false. The level is not written to the file: the turn with
    // 7 finds level 1 again after the turn with 5.
    const Case cases[] = {{4, true, 4}, {0, true, 0}, {5, true, 5}, {7, true, 1}, {-1, true, 1}, {4, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        table = ProfileTable{};
        table.CurrentProfile = 1;
        table.DisplayedProfile = 3;
        // The callback is called while the table is still marked busy, and the mark must be gone
        // again after either result.
        bool result = LoadProfiles(table, dir.path(), -1, [&](int& level) {
            EXPECT_TRUE(table.ProfilesBusy);
            level = c.reported;
            return c.readOk;
        });
        EXPECT_EQ(result, c.readOk);
        EXPECT_EQ(table.Profiles[1].DpiLevel, c.expected);
        EXPECT_EQ(table.Profiles[0].DpiLevel, 1);
        // After a failed read the displayed profile stays at 3 instead of moving to the current
        // one.
        EXPECT_EQ(table.DisplayedProfile, c.readOk ? 1 : 3);
        EXPECT_FALSE(table.ProfilesBusy);
    }
}

TEST_F(ProfileFiles, SaveStoresChecksumsAndSkipsUnwritableFiles) {
    ResetProfiles(table, -1);
    table.Profiles[3].Brightness = 0;  // checksum now stale in memory
    ASSERT_TRUE(SaveProfiles(table, dir.path(), 3));
    // Saving corrects the checksum in the table too, not just in the file.
    EXPECT_TRUE(HasValidChecksum(table.Profiles[3]));
    EXPECT_EQ(ReadBytes(ProfileFilePath(dir.path(), 3)), ImageOf(table.Profiles[3]));
    EXPECT_FALSE(fs::exists(ProfileFilePath(dir.path(), 0)));
    // An index out of range has nothing to save and returns true.
    EXPECT_TRUE(SaveProfiles(table, dir.path(), 7));

    // A "config" that is a file: nothing can be saved, the table keeps its values.
    TempDir other;
    test::WriteText(other.path() / "config", "not a folder");
    EXPECT_FALSE(SaveProfiles(table, other.path(), -1));
    // Loading still succeeds when no file can be read or created; the table then holds the factory
    // profiles.
    ASSERT_TRUE(LoadProfiles(table, other.path(), -1));
    EXPECT_TRUE(Same(table.Profiles[4], FactoryProfile(4)));
}

TEST_F(ProfileFiles, FailedSaveLeavesTheOldFileIntact) {
    WriteAllCustom();
    const fs::path file = ProfileFilePath(dir.path(), 0);
    fs::path blocker = file;
    blocker += ".tmp~";
    fs::create_directory(blocker);  // the temporary file cannot be created
    ResetProfiles(table, -1);
    // One failure makes the result false but does not stop the loop: file 0 keeps its old contents
    // and file 1 is written.
    EXPECT_FALSE(SaveProfiles(table, dir.path(), -1));
    EXPECT_EQ(ReadBytes(file), ImageOf(Custom(0)));
    EXPECT_EQ(ReadBytes(ProfileFilePath(dir.path(), 1)), ImageOf(FactoryProfile(1)));
    // The displayed profile differs from the one in the file, so a partial or direct write would
    // show up below.
    table.DisplayedProfile = 2;
    EXPECT_FALSE(SaveProfileAs(table, file));
    EXPECT_EQ(ReadBytes(file), ImageOf(Custom(0)));
}

TEST_F(ProfileFiles, UserFileRoundTripWithUnicodePath) {
    ASSERT_TRUE(LoadProfiles(table, dir.path(), -1));
    table.DisplayedProfile = 2;
    table.Profiles[2].LightMode = 0;
    const fs::path user = dir.path() / fs::path(u8"профиль 設定.pro");
    ASSERT_TRUE(SaveProfileAs(table, user));
    const auto bytes = ReadBytes(user);
    ASSERT_EQ(bytes.size(), kDeviceProfileSize);
    // Changing LightMode left the stored checksum behind, so the file must contain a newly
    // computed sum.
    const std::uint16_t sum = ProfileChecksum(table.Profiles[2]);
    EXPECT_EQ(bytes[2282], sum & 0xFF);
    EXPECT_EQ(bytes[2283], sum >> 8);
    EXPECT_EQ(ReadBytes(ProfileFilePath(dir.path(), 2)), ImageOf(FactoryProfile(2)));  // fixed file untouched

    // A user file is loaded into the displayed slot, whichever it is, so profile 3 ends up in slot
    // 4.
    table.DisplayedProfile = 4;
    ASSERT_TRUE(LoadProfileFrom(table, user));
    EXPECT_EQ(ImageOf(table.Profiles[4]), bytes);
    EXPECT_EQ(table.Profiles[4].ProfileName(), u"Default3");  // the file's own name is kept
}

TEST_F(ProfileFiles, InvalidUserFileLeavesTheTableUnchanged) {
    ResetProfiles(table, -1);
    const ProfileTable before = table;
    auto bad = ImageOf(Custom(0));
    bad[2282] ^= 0xFF;
    // The files are, in order, one with a wrong checksum, an empty one, one a byte short and one a
    // byte too long.
    const std::vector<std::vector<std::uint8_t>> files = {
        bad, {}, std::vector<std::uint8_t>(kDeviceProfileSize - 1, 0), std::vector<std::uint8_t>(kDeviceProfileSize + 1, 0)};
    for (std::size_t i = 0; i < files.size(); ++i) {
        WriteBytes(dir.path() / "user.pro", files[i]);
        EXPECT_FALSE(LoadProfileFrom(table, dir.path() / "user.pro")) << i;
        // The profiles are compared as raw bytes, so even a partly copied record would be noticed.
        EXPECT_EQ(0, std::memcmp(&table.Profiles, &before.Profiles, sizeof table.Profiles)) << i;
    }
    EXPECT_FALSE(LoadProfileFrom(table, dir.path() / "missing.pro"));
}

TEST_F(ProfileFiles, ReadingReportsWhyAFileIsInvalid) {
    auto good = ImageOf(FactoryProfile(0));
    auto bad = good;
    // The byte held 0 before, so the computed sum is one above the stored checksum.
    bad[5] = 1;
    auto longer = good;
    longer.push_back(1);
    WriteBytes(dir.path() / "good.pro", good);
    WriteBytes(dir.path() / "bad.pro", bad);
    WriteBytes(dir.path() / "long.pro", longer);
    auto r = ReadProfileFile(dir.path() / "bad.pro");
    EXPECT_TRUE(r.readable);
    EXPECT_EQ(r.check.problem, ImageProblem::BadChecksum);
    EXPECT_EQ(r.check.storedChecksum, FactoryProfile(0).Checksum);
    EXPECT_EQ(r.check.computedChecksum, static_cast<std::uint16_t>(FactoryProfile(0).Checksum + 1));
    r = ReadProfileFile(dir.path() / "long.pro");
    // readable tells whether the file could be read at all; a wrong size or checksum is reported
    // separately in check.
    EXPECT_TRUE(r.readable);
    EXPECT_EQ(r.check.problem, ImageProblem::WrongSize);
    EXPECT_EQ(r.check.size, kDeviceProfileSize + 1);
    EXPECT_TRUE(ReadProfileFile(dir.path() / "good.pro").Valid());
    r = ReadProfileFile(dir.path() / "none.pro");
    EXPECT_FALSE(r.readable);
    EXPECT_FALSE(r.Valid());
}

}  // namespace
}  // namespace talvaron
