// The user's configuration folder on a freedesktop.org desktop, where the settings folder of an
// installed program and the session's autostart entries live.
#pragma once

#include <filesystem>

namespace talvaron {

// $XDG_CONFIG_HOME when it is an absolute path, otherwise $HOME/.config; empty when neither is
// known (nothing is then written anywhere on a guess).
std::filesystem::path UserConfigHome();

}  // namespace talvaron
