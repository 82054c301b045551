// Where the Linux program keeps its settings. The program reads and writes everything in one
// folder: config.ini, currentDpi.ini and config/ (the profiles and the macro file) next to
// config-set.ini, skins/, the icons and help/. An installed program's data folder is read-only,
// so the program then runs in the user's folder $XDG_CONFIG_HOME/talvaron/ (~/.config/talvaron/):
// config-set.ini is copied there on first start, and the skins, icons and help are links to the
// data folder, so they always come from the installed copy. A data folder the user can write to
// (a run from the build tree) is used as it is.
#pragma once

#include <filesystem>
#include <string>

#include "platform/linux/desktop/config_home.h"

namespace talvaron {

struct SettingsFolderChoice {
    std::filesystem::path Folder;  // the folder the program runs in
    bool UserFolder = false;       // the user's folder rather than the data folder
};

// The data folder of an executable: its own folder when that holds skins/, else the installed
// layout's ../share/talvaron.
std::filesystem::path DataFolderOf(const std::filesystem::path& executable);

// Applies the rule above. An installed data folder (not the executable's own folder) is never
// written, even when this user could (root): the package owns it. False with error set (naming
// the folder and the reason) when the user's folder cannot be prepared.
bool ChooseSettingsFolder(const std::filesystem::path& dataFolder, bool installed,
                          const std::filesystem::path& configHome, SettingsFolderChoice& choice, std::string& error);

// The user's folder made ready to run in (created when missing): the factory settings copied once,
// the rest of the data folder linked. A link to another place is pointed at this data folder
// again; a file or folder the user put there is left alone.
bool PrepareUserFolder(const std::filesystem::path& dataFolder, const std::filesystem::path& userFolder,
                       std::string& error);

}  // namespace talvaron
