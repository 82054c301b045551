#include "platform/qt/settings_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace talvaron {

namespace fs = std::filesystem;

namespace {

// What the program writes; everything else of the data folder is only read.
bool IsSettingsEntry(const fs::path& name) {
    // PrepareUserFolder passes over these names when it makes links; a link would send the
    // program's writes through to the data folder.
    return name == "config.ini" || name == "currentDpi.ini" || name == "config" || name == "config-set.ini";
}

// Whether a file can be made in the folder (the test the program needs; mode bits alone do not
// tell about read-only mounts).
bool Writable(const fs::path& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

}  // namespace

fs::path DataFolderOf(const fs::path& executable) {
    const fs::path own = executable.parent_path();
    std::error_code ec;
    if (fs::is_directory(own / "skins", ec)) return own;
    // From /usr/bin/app this gives /usr/bin/../share/talvaron, normalised to /usr/share/talvaron.
    const fs::path installed = (own / ".." / "share" / "talvaron").lexically_normal();
    if (fs::is_directory(installed / "skins", ec)) return installed;
    return own;
}

bool ChooseSettingsFolder(const fs::path& dataFolder, bool installed, const fs::path& configHome,
                          SettingsFolderChoice& choice, std::string& error) {
    if (!installed && Writable(dataFolder)) {
        choice = {dataFolder, false};
        return true;
    }
    if (configHome.empty()) {
        error = "No folder for the settings: neither XDG_CONFIG_HOME nor HOME names one";
        return false;
    }
    const fs::path user = configHome / "talvaron";
    if (!PrepareUserFolder(dataFolder, user, error)) return false;
    choice = {user, true};
    return true;
}

bool PrepareUserFolder(const fs::path& dataFolder, const fs::path& user, std::string& error) {
    std::error_code ec;
    fs::create_directories(user, ec);
    if (ec || !fs::is_directory(user)) {
        error = "Cannot create the settings folder " + user.string() + ": " + (ec ? ec.message() : "not a folder");
        return false;
    }
    // The factory settings, once: a user's edited copy stays.
    if (!fs::exists(user / "config-set.ini", ec) && fs::exists(dataFolder / "config-set.ini", ec)) {
        fs::copy_file(dataFolder / "config-set.ini", user / "config-set.ini", ec);
        if (ec) {
            error = "Cannot copy " + (dataFolder / "config-set.ini").string() + " to " + user.string() + ": " + ec.message();
            return false;
        }
    }
    for (const fs::directory_entry& e : fs::directory_iterator(dataFolder, ec)) {
        const fs::path name = e.path().filename();
        // Executable files, such as the program itself, get no link. The regular-file test comes
        // first because folders carry the execute bit too and must still be linked.
        if (IsSettingsEntry(name) || (e.is_regular_file(ec) && access(e.path().c_str(), X_OK) == 0)) continue;
        const fs::path link = user / name;
        // Looks at the link itself, not its target, so a dangling link is recognised and replaced;
        // following it would report nothing there, and create_symlink would then fail on the taken
        // name.
        const fs::file_status st = fs::symlink_status(link, ec);
        if (fs::is_symlink(st)) {
            if (fs::read_symlink(link, ec) == e.path()) continue;
            fs::remove(link, ec);
        } else if (fs::exists(st)) {
            continue;
        }
        fs::create_symlink(e.path(), link, ec);
        if (ec) {
            error = "Cannot link " + link.string() + " to " + e.path().string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace talvaron
