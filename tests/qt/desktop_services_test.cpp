// What links copies of the Linux program and where it keeps its settings: the marker and findable
// window in the user's runtime folder, the process behind a window, the settings folder rule, and
// the language the locale gives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/instance_link.h"
#include "platform/qt/hid_access.h"
#include "platform/qt/locale_language.h"
#include "platform/qt/settings_folder.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

namespace fs = std::filesystem;

// Points XDG_RUNTIME_DIR at a temporary folder for each test, so markers and windows do not meet
// those of a running copy of the program. The variable is changed after app and desktop have been
// built, so only lookups made later see the new folder.
class InstanceLink : public ::testing::Test {
protected:
    test::TempDir runtime;
    std::string saved;
    Application app{ClockKind::Real};
    Desktop desktop{app};
    void SetUp() override {
        // The value is copied into a string because setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved = old;
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
    // Runs after the test's local markers and windows are gone but before the members are
    // destroyed, so the temporary folder still exists while they clean up.
    void TearDown() override {
        if (saved.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    }
};

TEST_F(InstanceLink, SecondMarkerOfTheNameFindsTheFirstUntilBothAreGone) {
    // All results start as Failed, so a call that forgot to set its result could not pass the
    // checks.
    MarkerResult first = MarkerResult::Failed, second = MarkerResult::Failed, third = MarkerResult::Failed;
    auto a = NamedMarker::Create(desktop, u"talvaron test marker", first);
    auto b = NamedMarker::Create(desktop, u"talvaron test marker", second);
    auto other = NamedMarker::Create(desktop, u"another marker", third);
    EXPECT_EQ(first, MarkerResult::Created);
    EXPECT_EQ(second, MarkerResult::AlreadyExists);
    EXPECT_EQ(third, MarkerResult::Created);
    a.reset();
    MarkerResult again = MarkerResult::Failed;
    auto c = NamedMarker::Create(desktop, u"talvaron test marker", again);
    EXPECT_EQ(again, MarkerResult::AlreadyExists);  // b still holds it
    // A marker that reported AlreadyExists still counts as a holder. Both b and c must go before
    // the name is free, which the Created below confirms.
    b.reset();
    c.reset();
    auto d = NamedMarker::Create(desktop, u"talvaron test marker", again);
    EXPECT_EQ(again, MarkerResult::Created);
}

TEST_F(InstanceLink, MessagesReachTheFoundWindowOnItsLoopAndItsOwnerIsThisProgram) {
    std::vector<std::string> got;
    // Held by pointer so that the test can destroy the window halfway and then look for it again.
    auto window = std::make_unique<FindableWindow>(desktop, u"TTestMain", u"Talvaron", [&](unsigned msg, std::uintptr_t w, std::intptr_t l) {
        got.push_back(std::to_string(msg) + " " + std::to_string(w) + " " + std::to_string(l));
        return true;
    });
    // The class alone is not enough: the title has to match as well, and 0 means that no window
    // was found.
    EXPECT_EQ(FindWindowByClass(desktop, u"TTestMain", u"Other title"), 0u);
    const WindowRef found = FindWindowByClass(desktop, u"TTestMain", u"Talvaron");
    ASSERT_NE(found, 0u);
    EXPECT_TRUE(SendNotifyMessage(desktop, found, 0x46F, 0x1234, -5));
    EXPECT_TRUE(got.empty());  // queued for the window's loop
    // Runs the loop in steps of 10 and stops as soon as the message arrives. The limit of 50 steps
    // turns a lost message into a failed check instead of a hang.
    for (int i = 0; i < 50 && got.empty(); ++i) app.AdvanceBy(10);
    // The same values in decimal: 0x46F is 1135 and 0x1234 is 4660. The -5 shows that the last
    // parameter keeps its sign on the way.
    EXPECT_EQ(got, std::vector<std::string>{"1135 4660 -5"});

    auto process = ProcessHandle::OpenOwnerOf(desktop, found);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->ExecutablePath(), CurrentExecutablePath(desktop));
    std::uint32_t raw = 0;
    // The process behind the window is this test itself, so waiting for its end can only run out
    // of time.
    EXPECT_EQ(process->Wait(20, raw), WaitResult::Timeout);  // we are still running
    EXPECT_EQ(raw, 0x102u);

    window.reset();
    EXPECT_EQ(FindWindowByClass(desktop, u"TTestMain", u"Talvaron"), 0u);
    // The old reference outlives its window. Sending to it must report failure, not claim that the
    // message was queued.
    EXPECT_FALSE(SendNotifyMessage(desktop, found, 0x46F, 0, 0));
}

TEST(LocaleLanguage, LocaleNamesGiveTheLanguageIdentifiers) {
    // The encoding and the part after "@" do not matter. Russian is recognised with or without a
    // country, but Chinese depends on it: zh_SG is not among the known ones and gets 0x0409, as do
    // German, "C" and an empty name.
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"zh_CN.UTF-8", 0x0804}, {"zh_CN", 0x0804},      {"zh_TW.UTF-8", 0x0404}, {"zh_HK.UTF-8@stroke", 0x0C04},
        {"ru_RU.UTF-8", 0x0419}, {"ru", 0x0419},         {"ru_UA", 0x0419},       {"zh_SG.UTF-8", 0x0409},
        {"en_US.UTF-8", 0x0409}, {"de_DE.UTF-8", 0x0409}, {"C", 0x0409},           {"", 0x0409},
    };
    for (const auto& [locale, id] : cases) EXPECT_EQ(LanguageIdOfLocale(locale), id) << locale;
}

TEST(LocaleLanguage, MessagesLocaleFollowsTheCLibraryOrder) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    // Kept apart from the saved text because a variable that is set but empty must be restored as
    // empty, not removed.
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        if (v) saved[i] = v;
        unsetenv(names[i]);
    }
    // With none of the three variables set, the answer is "C". They are then set from the weakest
    // to the strongest while the earlier ones stay in place, so each step shows that the new one
    // wins: LANG, then LC_MESSAGES, then LC_ALL.
    EXPECT_EQ(MessagesLocale(), "C");
    setenv("LANG", "ru_RU.UTF-8", 1);
    EXPECT_EQ(MessagesLocale(), "ru_RU.UTF-8");
    setenv("LC_MESSAGES", "zh_TW.UTF-8", 1);
    EXPECT_EQ(MessagesLocale(), "zh_TW.UTF-8");
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    EXPECT_EQ(MessagesLocale(), "zh_CN.UTF-8");
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

// An installed data folder: the factory settings, the skins, an icon and the help, and settings
// files a build tree may have left there.
struct DataFolder {
    test::TempDir data, home;
    DataFolder() {
        test::WriteText(data / "config-set.ini", "[Set]\nLanguage=0\n");
        fs::create_directories(data / "skins");
        test::WriteText(data / "skins" / "main.ini", "skin");
        fs::create_directories(data / "help");
        test::WriteText(data / "Icon.ico", "icon");
        // This file and the config folder below are bait: they must not turn up in a user's
        // folder.
        test::WriteText(data / "config.ini", "left by a build");
        fs::create_directories(data / "config");
    }
};

TEST(SettingsFolder, AWritableProgramFolderIsUsedAsItIsAnInstalledOneNever) {
    DataFolder f;
    SettingsFolderChoice choice;
    std::string error;
    // The second argument says whether the program is installed. When it is not, the data folder
    // itself is chosen and nothing is created under home.
    ASSERT_TRUE(ChooseSettingsFolder(f.data.path(), false, f.home.path(), choice, error)) << error;
    EXPECT_EQ(choice.Folder, f.data.path());
    EXPECT_FALSE(choice.UserFolder);
    EXPECT_FALSE(fs::exists(f.home / "talvaron"));

    // Installed, the data folder stays the package's even for a user who could write to it.
    ASSERT_TRUE(ChooseSettingsFolder(f.data.path(), true, f.home.path(), choice, error)) << error;
    EXPECT_EQ(choice.Folder, f.home / "talvaron");
    EXPECT_TRUE(choice.UserFolder);
    // Choosing the user's folder also prepares it, so the factory settings are already there when
    // the call returns.
    EXPECT_TRUE(fs::exists(f.home / "talvaron" / "config-set.ini"));
}

TEST(SettingsFolder, TheUserFolderGetsTheFactorySettingsOnceAndLinksToTheData) {
    DataFolder f;
    const fs::path user = f.home / "talvaron";
    std::string error;
    ASSERT_TRUE(PrepareUserFolder(f.data.path(), user, error)) << error;
    EXPECT_EQ(test::ReadText(user / "config-set.ini"), "[Set]\nLanguage=0\n");
    // It has to be a real copy. Through a link, the user's changes would be written into the
    // shared data folder.
    EXPECT_FALSE(fs::is_symlink(user / "config-set.ini"));
    for (const char* linked : {"skins", "help", "Icon.ico"}) {
        EXPECT_TRUE(fs::is_symlink(user / linked)) << linked;
        EXPECT_EQ(fs::read_symlink(user / linked), f.data / linked) << linked;
    }
    // What the program writes is never taken from the data folder.
    EXPECT_FALSE(fs::exists(user / "config.ini"));
    EXPECT_FALSE(fs::exists(user / "config"));

    // A second start keeps the user's edited copy, points a stale link at this data folder again
    // and leaves a real file of the user's alone.
    test::WriteText(user / "config-set.ini", "edited");
    // Removing a symbolic link leaves its target alone, so the skins in the data folder survive.
    // The new link to home then plays the stale one.
    fs::remove(user / "skins");
    fs::create_symlink(f.home.path(), user / "skins");
    fs::remove(user / "Icon.ico");
    test::WriteText(user / "Icon.ico", "mine");
    ASSERT_TRUE(PrepareUserFolder(f.data.path(), user, error)) << error;
    EXPECT_EQ(test::ReadText(user / "config-set.ini"), "edited");
    EXPECT_EQ(fs::read_symlink(user / "skins"), f.data / "skins");
    EXPECT_EQ(test::ReadText(user / "Icon.ico"), "mine");
}

TEST(SettingsFolder, AFolderThatCannotBeMadeIsNamedInTheError) {
    DataFolder f;
    // A plain file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the user running the test has.
    test::WriteText(f.home / "blocked", "a file where the folder should go");
    std::string error;
    EXPECT_FALSE(PrepareUserFolder(f.data.path(), f.home / "blocked" / "talvaron", error));
    EXPECT_NE(error.find((f.home / "blocked" / "talvaron").string()), std::string::npos) << error;
}

TEST(SettingsFolder, TheDataFolderIsTheExecutablesOwnOrTheInstalledShareFolder) {
    test::TempDir tree;
    fs::create_directories(tree / "build" / "skins");
    // No executable is created in either case: the answer comes from its path and the folders
    // around it. Beside build/talvaron there is a skins folder, so that folder is taken.
    EXPECT_EQ(DataFolderOf(tree / "build" / "talvaron"), tree / "build");
    fs::create_directories(tree / "usr" / "bin");
    fs::create_directories(tree / "usr" / "share" / "talvaron" / "skins");
    // There are no skins in usr/bin, so the search moves on to share/talvaron next to bin.
    EXPECT_EQ(DataFolderOf(tree / "usr" / "bin" / "talvaron"), tree / "usr" / "share" / "talvaron");
}

TEST(ReceiverAccess, TheMessageNamesTheNodeTheReasonAndTheUdevRule) {
    // The text is made from the two arguments alone, so the test needs no receiver and no such
    // device node.
    const std::string text = NoAccessMessage("/dev/hidraw3", "Permission denied");
    for (const char* part : {"/dev/hidraw3", "Permission denied", "/usr/lib/udev/rules.d/70-talvaron.rules"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in: " << text;
}

}  // namespace
}  // namespace talvaron
