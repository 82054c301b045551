// "Start with the desktop": the autostart entry written, recognised and removed.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/linux/desktop/autostart.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

std::string ExecLine(const std::string& text) {
    const auto at = text.find("\nExec=");
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(Autostart, WrittenQueriedAndRemoved) {
    TempDir dir;
    const auto home = dir / "config";  // not there yet: the folders are made
    std::string error;
    EXPECT_FALSE(AutostartEnabled(home));

    ASSERT_TRUE(SetAutostart(home, true, "talvaron", error)) << error;
    EXPECT_EQ(AutostartEntryPath(home), home / "autostart" / "talvaron.desktop");
    EXPECT_EQ(ReadText(home / "autostart" / "talvaron.desktop"),
              "[Desktop Entry]\nType=Application\nName=Talvaron\nComment=Talvaron mouse settings in the tray\n"
              "TryExec=talvaron\nExec=talvaron Hide\nIcon=talvaron\nTerminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(AutostartEnabled(home));
    ASSERT_TRUE(SetAutostart(home, true, "talvaron", error)) << error;  // again: the same entry
    EXPECT_TRUE(AutostartEnabled(home));

    ASSERT_TRUE(SetAutostart(home, false, "talvaron", error)) << error;
    EXPECT_FALSE(std::filesystem::exists(home / "autostart" / "talvaron.desktop"));
    EXPECT_TRUE(std::filesystem::exists(home / "autostart"));  // other programs' entries live there
    EXPECT_FALSE(AutostartEnabled(home));
    EXPECT_TRUE(SetAutostart(home, false, "talvaron", error)) << error;  // already off
}

// The program's path is quoted and escaped the way an Exec line needs, so that the session runs
// exactly that file: the quoting's backslashes are themselves escaped in the file.
TEST(Autostart, ExecLineQuotesThePath) {
    const struct {
        const char* executable;
        const char* exec;
    } cases[] = {
        {"talvaron", "Exec=talvaron Hide"},
        {"/usr/bin/talvaron", "Exec=/usr/bin/talvaron Hide"},
        {"/opt/My Apps/talvaron", "Exec=\"/opt/My Apps/talvaron\" Hide"},
        {"/home/a$b/t`x\"y\\z", "Exec=\"/home/a\\\\$b/t\\\\`x\\\\\"y\\\\\\\\z\" Hide"},
        {"/home/u/100%/talvaron", "Exec=env /home/u/100%%/talvaron Hide"},
        {"/home/u/new\nline\ttab/talvaron", "Exec=\"/home/u/new\\nline\\ttab/talvaron\" Hide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(ExecLine(AutostartEntryText(c.executable)), c.exec);
    }
}

// Paths with characters the file or the Exec syntax reserve: the entry stays one line a key, reads
// back as the same path and as switched on.
TEST(Autostart, AnyPathReadsBackAsWrittenAndSwitchedOn) {
    const char* const paths[] = {
        "talvaron",
        "/opt/My Apps/talvaron",
        "/home/u/line\nbreak/talvaron",
        "/home/u/tab\there/talvaron",
        "/home/u/100%/50%%/%f/talvaron",
        "/home/u/\"quoted\" and 'single'/talvaron",
        "/home/u/a$b/t`x\\y\\\\z/talvaron",
        "/home/u/cr\rhere/talvaron",
        " /leading and trailing blanks/talvaron ",
        "/home/u/ü ß 日本/talvaron",
        "/home/u/;&|<>~*?#()/talvaron",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        TempDir dir;
        std::string error;
        ASSERT_TRUE(SetAutostart(dir.path(), true, path, error)) << error;
        EXPECT_TRUE(AutostartEnabled(dir.path()));
        EXPECT_EQ(AutostartExecutable(dir.path()), std::optional<std::string>(path));
        // Nothing of the path spills onto lines of its own.
        const std::string text = ReadText(AutostartEntryPath(dir.path()));
        std::vector<std::string> keys;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            keys.push_back(line.substr(0, line.find('=')));
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"[Desktop Entry]", "Type", "Name", "Comment", "TryExec", "Exec", "Icon",
                                                  "Terminal", "X-GNOME-Autostart-enabled"}));
    }
    TempDir none;
    EXPECT_EQ(AutostartExecutable(none.path()), std::nullopt);
    // env would read a path with '=' after a '%' as a variable: refused with the reason.
    std::string error;
    EXPECT_FALSE(SetAutostart(none.path(), true, "/home/u/a=b/100%/talvaron", error));
    EXPECT_NE(error.find("'%' and '='"), std::string::npos) << error;
    EXPECT_FALSE(AutostartEnabled(none.path()));
}

#ifndef _WIN32
// The desktop's own reader (GLib's, through gio launch, as GNOME and Xfce start the entries) runs
// exactly the program the entry names, with "Hide", however odd its folder's name.
TEST(Autostart, TheDesktopsLauncherRunsThePathWithHide) {
    ASSERT_EQ(std::system("command -v gio >/dev/null"), 0) << "gio (libglib2.0-bin) is installed by scripts/setup.sh";
    for (const char* folder : {"plain", "line\nbreak", "tab\there", "100% \"q\" $HOME `x` \\b 'y'", "a=b c"}) {
        SCOPED_TRACE(folder);
        TempDir dir;
        const auto bin = dir / folder;
        std::filesystem::create_directories(bin);
        const auto program = bin / "talvaron";
        const auto record = dir / "ran";
        WriteText(program, "#!/bin/sh\nprintf '%s|%s|%s' \"$0\" \"$1\" \"$#\" > '" + record.string() + "'\n");
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        std::string error;
        ASSERT_TRUE(SetAutostart(dir / "config", true, program.string(), error)) << error;
        const std::string command = "cd '" + dir.path().string() + "' && gio launch config/autostart/talvaron.desktop 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        for (int i = 0; i < 200 && !std::filesystem::exists(record); ++i) usleep(10000);
        ASSERT_TRUE(std::filesystem::exists(record));
        for (int i = 0; i < 100 && ReadText(record).empty(); ++i) usleep(10000);
        EXPECT_EQ(ReadText(record), program.string() + "|Hide|1");
    }
}
#endif

// An entry the user switched off in the desktop's settings counts as off.
TEST(Autostart, SwitchedOffEntriesAreOff) {
    const struct {
        const char* lines;
        bool enabled;
    } cases[] = {
        {"Exec=talvaron Hide\n", true},
        {"Exec=talvaron Hide\nHidden=true\n", false},
        {"Exec=talvaron Hide\nHidden=false\n", true},
        {"Exec=talvaron Hide\nX-GNOME-Autostart-enabled=false\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        TempDir dir;
        std::filesystem::create_directories(dir / "autostart");
        WriteText(dir / "autostart" / "talvaron.desktop", std::string("[Desktop Entry]\nType=Application\n") + c.lines);
        EXPECT_EQ(AutostartEnabled(dir.path()), c.enabled);
    }
}

TEST(Autostart, UnwritableFolderIsReported) {
    TempDir dir;
    WriteText(dir / "file", "x");  // a file where the configuration folder should be
    std::string error;
    EXPECT_FALSE(SetAutostart(dir / "file", true, "talvaron", error));
    EXPECT_NE(error.find("talvaron.desktop"), std::string::npos) << error;
    EXPECT_FALSE(SetAutostart({}, true, "talvaron", error));
    EXPECT_NE(error.find("XDG_CONFIG_HOME"), std::string::npos) << error;
}

#ifndef _WIN32
TEST(Autostart, ConfigHomeFromTheEnvironment) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    setenv("HOME", "/home/u", 1);
    setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    EXPECT_EQ(UserConfigHome(), std::filesystem::path("/x/conf"));
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(UserConfigHome(), std::filesystem::path("/home/u/.config"));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(UserConfigHome(), std::filesystem::path("/home/u/.config"));
    savedXdg ? setenv("XDG_CONFIG_HOME", xdg.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}
#endif

}  // namespace
}  // namespace talvaron
