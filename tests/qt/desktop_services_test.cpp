// What links copies of the Linux program and where it keeps its settings: the marker and findable
// window in the user's runtime folder, the process behind a window, the settings folder rule, and
// the language the locale gives.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/instance_link.h"
#include "platform/linux/udev/hid_access.h"
#include "platform/linux/socket/instance_paths.h"
#include "platform/qt/locale_language.h"
#include "platform/qt/settings_folder.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

namespace fs = std::filesystem;

// An environment variable set for one test and put back after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// A runtime folder as a session makes it (the user's own, closed to others) and a temporary folder
// of the test's own for the fallback.
class InstanceLink : public ::testing::Test {
protected:
    test::TempDir runtime, temporary;
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().string()};
    ScopedEnv temporaryEnv{"TMPDIR", temporary.path().string()};
    Application app{ClockKind::Real};
    Desktop desktop{app};
    void SetUp() override { ASSERT_EQ(chmod(runtime.path().c_str(), 0700), 0); }

    // Runs the loop until done() or the real time limit.
    template <typename Done>
    void RunUntil(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
        Timer tick(app, 5);
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) app.HandleMessage();
    }
};

int ConnectToSocket(const fs::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.string().size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// The record a notify message is on the wire: magic, message, wParam, lParam.
std::vector<std::uint8_t> NotifyRecord(std::uint32_t msg) {
    std::vector<std::uint8_t> r(24, 0);
    const std::uint32_t magic = 0x54564C4E;
    std::memcpy(r.data(), &magic, 4);
    std::memcpy(r.data() + 4, &msg, 4);
    return r;
}

TEST_F(InstanceLink, ARuntimeFolderOfAnotherOwnerOrOpenToOthersIsNotUsed) {
    const fs::path fallback = temporary / ("talvaron-" + std::to_string(getuid()));
    EXPECT_EQ(InstanceFolder(), runtime.path());
    EXPECT_TRUE(PrivateFolderOf(runtime.path(), getuid(), true));
    // Another owner: checked for a user id other than ours, and for real where the test may
    // give the folder away.
    EXPECT_FALSE(PrivateFolderOf(runtime.path(), getuid() + 1, true));
    if (geteuid() == 0) {
        ASSERT_EQ(chown(runtime.path().c_str(), 65534, 65534), 0);
        EXPECT_EQ(InstanceFolder(), fallback);
        ASSERT_EQ(chown(runtime.path().c_str(), 0, 0), 0);
    }
    for (const mode_t open : {0701, 0710, 0750, 0755, 0777, 01777}) {
        SCOPED_TRACE(open);
        ASSERT_EQ(chmod(runtime.path().c_str(), open), 0);
        EXPECT_EQ(InstanceFolder(), fallback);
        struct stat st{};
        ASSERT_EQ(stat(fallback.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // The copies meet there instead: a window made now is found, and its socket is in the fallback.
    auto window = std::make_unique<FindableWindow>(desktop, u"TTestMain", u"Talvaron", nullptr);
    EXPECT_NE(FindProgramWindow(desktop, u"TTestMain", u"Talvaron"), 0u);
    EXPECT_EQ(InstanceFilePath(u"TTestMain\nTalvaron", ".sock").parent_path(), fallback);
    window.reset();
    // Neither a file nor a folder under another name does.
    setenv("XDG_RUNTIME_DIR", (runtime / "missing").c_str(), 1);
    EXPECT_EQ(InstanceFolder(), fallback);
    test::WriteText(runtime / "file", "");
    setenv("XDG_RUNTIME_DIR", (runtime / "file").c_str(), 1);
    EXPECT_EQ(InstanceFolder(), fallback);
    // A fallback that is not the user's own private folder (a link planted in its place) is refused.
    fs::remove_all(fallback);
    fs::create_directory_symlink(runtime.path(), fallback);
    ASSERT_EQ(chmod(runtime.path().c_str(), 0700), 0);
    EXPECT_FALSE(PrivateFolderOf(fallback, getuid(), false));
    setenv("XDG_RUNTIME_DIR", "", 1);
    EXPECT_EQ(InstanceFolder(), fs::path());
}

TEST_F(InstanceLink, ThePeerCheckTellsTheUserBehindASocket) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(PeerRunsAs(pair[0], getuid()));
    EXPECT_FALSE(PeerRunsAs(pair[0], getuid() + 1));
    close(pair[0]);
    close(pair[1]);
    EXPECT_FALSE(PeerRunsAs(-1, getuid()));
}

// Where the test may switch users: a process of another user that reaches the socket (its folder
// opened for the test, which the program never does) sends a record that is not delivered, while
// the same record from this user is.
TEST_F(InstanceLink, AMessageFromAnotherUserIsDropped) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to switch users; the peer check is tested on a socket pair";
    std::vector<unsigned> got;
    FindableWindow window(desktop, u"TTestMain", u"Talvaron", [&](unsigned msg, std::uintptr_t, std::intptr_t) {
        got.push_back(msg);
        return true;
    });
    const fs::path socketPath = InstanceFilePath(u"TTestMain\nTalvaron", ".sock");
    ASSERT_EQ(chmod(runtime.path().c_str(), 0711), 0);
    ASSERT_EQ(chmod(socketPath.c_str(), 0777), 0);
    for (fs::path up = runtime.path().parent_path(); up != up.root_path(); up = up.parent_path()) {
        struct stat st{};
        ASSERT_EQ(stat(up.c_str(), &st), 0);
        ASSERT_TRUE(st.st_mode & 01) << up << " cannot be passed through by another user";
    }
    const std::vector<std::uint8_t> record = NotifyRecord(0x470);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        const int fd = ConnectToSocket(socketPath);
        if (fd < 0) _exit(3);
        _exit(write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size()) ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);  // it reached the socket and wrote the record
    RunUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(got.empty());
    const int own = ConnectToSocket(socketPath);
    ASSERT_GE(own, 0);
    ASSERT_EQ(write(own, record.data(), record.size()), static_cast<ssize_t>(record.size()));
    close(own);
    RunUntil([&] { return !got.empty(); });
    EXPECT_EQ(got, std::vector<unsigned>{0x470});
}

// Connections that send nothing, or their record in pieces, never hold the loop: a timer of the
// program fires on time while they wait, messages from others still arrive, pieces are put
// together, and the silent ones are let go after a while.
TEST_F(InstanceLink, AConnectionThatSendsNothingDoesNotDelayTheProgram) {
    std::vector<unsigned> got;
    FindableWindow window(desktop, u"TTestMain", u"Talvaron", [&](unsigned msg, std::uintptr_t, std::intptr_t) {
        got.push_back(msg);
        return true;
    });
    const fs::path socketPath = InstanceFilePath(u"TTestMain\nTalvaron", ".sock");
    std::vector<int> silent;
    for (int i = 0; i < 4; ++i) {
        silent.push_back(ConnectToSocket(socketPath));
        ASSERT_GE(silent.back(), 0);
    }
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration firedAfter{};
    Timer timer(app, 30);
    timer.OnTimer = [&](Timer& t) {
        firedAfter = std::chrono::steady_clock::now() - start;
        t.SetEnabled(false);
    };
    RunUntil([&] { return !timer.Enabled(); });
    ASSERT_FALSE(timer.Enabled());
    // Each silent connection held the loop for half a second before.
    EXPECT_LT(firedAfter, std::chrono::milliseconds(250));

    const WindowRef found = FindProgramWindow(desktop, u"TTestMain", u"Talvaron");
    ASSERT_NE(found, 0u);
    EXPECT_TRUE(SendNotifyMessage(desktop, found, 0x471, 0, 0));
    RunUntil([&] { return got.size() == 1; });
    EXPECT_EQ(got, std::vector<unsigned>{0x471});

    const std::vector<std::uint8_t> record = NotifyRecord(0x472);
    const int pieces = ConnectToSocket(socketPath);
    ASSERT_GE(pieces, 0);
    ASSERT_EQ(write(pieces, record.data(), 10), 10);
    RunUntil([] { return false; }, std::chrono::milliseconds(50));
    ASSERT_EQ(write(pieces, record.data() + 10, record.size() - 10), static_cast<ssize_t>(record.size() - 10));
    RunUntil([&] { return got.size() == 2; });
    EXPECT_EQ(got, (std::vector<unsigned>{0x471, 0x472}));
    close(pieces);

    // Let go: the program closes its end, so each silent client reads the end of the stream.
    RunUntil([] { return false; }, std::chrono::milliseconds(1500));
    for (const int fd : silent) {
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 0), 1);
        char c = 0;
        EXPECT_EQ(read(fd, &c, 1), 0);
        close(fd);
    }
}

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
    auto window = std::make_unique<FindableWindow>(desktop, u"TTestMain", u"Talvaron", [&](unsigned msg, std::uintptr_t w, std::intptr_t l) {
        got.push_back(std::to_string(msg) + " " + std::to_string(w) + " " + std::to_string(l));
        return true;
    });
    EXPECT_EQ(FindProgramWindow(desktop, u"TTestMain", u"Other title"), 0u);
    const WindowRef found = FindProgramWindow(desktop, u"TTestMain", u"Talvaron");
    ASSERT_NE(found, 0u);
    EXPECT_TRUE(SendNotifyMessage(desktop, found, 0x46F, 0x1234, -5));
    EXPECT_TRUE(got.empty());  // queued for the window's loop
    for (int i = 0; i < 50 && got.empty(); ++i) app.AdvanceBy(10);
    EXPECT_EQ(got, std::vector<std::string>{"1135 4660 -5"});

    auto process = ProcessHandle::OpenOwnerOf(desktop, found);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->ExecutablePath(), CurrentExecutablePath(desktop));
    std::uint32_t raw = 0;
    EXPECT_EQ(process->Wait(20, raw), WaitResult::Timeout);  // we are still running

    window.reset();
    EXPECT_EQ(FindProgramWindow(desktop, u"TTestMain", u"Talvaron"), 0u);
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
