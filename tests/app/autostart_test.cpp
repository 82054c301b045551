// "Start with the desktop": the autostart entry written, recognised and removed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/autostart.h"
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
        {"/home/u/100%/talvaron", "Exec=/home/u/100%%/talvaron Hide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(ExecLine(AutostartEntryText(c.executable)), c.exec);
    }
}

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
