// "Start with the desktop" on Linux desktops, the counterpart of "Start with Windows": an autostart
// entry <config home>/autostart/talvaron.desktop that the session (GNOME, KDE Plasma, Xfce and the
// other freedesktop.org desktops) starts at login, running the program with "Hide" so that it
// comes up in the tray.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/desktop/config_home.h"

namespace talvaron {

// <configHome>/autostart/talvaron.desktop.
std::filesystem::path AutostartEntryPath(const std::filesystem::path& configHome);

// Whether the entry exists and is not switched off (Hidden=true, or the X-GNOME-Autostart-enabled
// key GNOME's settings write when the user turns an entry off).
bool AutostartEnabled(const std::filesystem::path& configHome);

// The program the entry runs: the first argument of its Exec line, read the way desktop sessions
// read it; nothing when there is no entry or no Exec line.
std::optional<std::string> AutostartExecutable(const std::filesystem::path& configHome);

// Writes the entry, running `executable Hide` (a bare name is looked up in PATH by the session;
// the installed program passes "talvaron"), creating the autostart folder when needed; or removes
// it (an absent entry is already off). False with the reason in `error` when the file cannot be
// written or removed.
bool SetAutostart(const std::filesystem::path& configHome, bool enabled, std::string_view executable,
                  std::string& error);

// The entry's text for executable (exposed for its test).
std::string AutostartEntryText(std::string_view executable);

}  // namespace talvaron
