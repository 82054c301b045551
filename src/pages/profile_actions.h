// The main window's actions on whole profiles: "Save" writes the displayed profile to a file the
// user names, "Load" replaces the displayed profile with a valid profile file, "Reset" and
// "Reset All" restore the factory profiles after the user has confirmed, and write them to the
// mouse at once.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "device/profile_table.h"
#include "platform/file_dialog.h"
#include "records/text_ids.h"
#include "skin/message_box.h"

namespace talvaron {

class ProfileActions {
public:
    struct Environment {
        ProfileTable& Profiles;
        OpenDialog& Open;  // prepared for profile files, the file must exist
        SaveDialog& Save;
        SkinMessageBox Ask;  // the skinned message box
        TextSource Text;  // the active language's texts
        std::function<void()> RefreshPages;
        // The whole-profile write of the displayed profile, made the current one.
        std::function<void()> ApplyToDevice;
    };

    explicit ProfileActions(Environment env);
    ProfileActions(const ProfileActions&) = delete;
    ProfileActions& operator=(const ProfileActions&) = delete;

    // "Save", "Load", "Reset" or "Reset All" on the main skin; false for any other item.
    bool MainSkinClick(std::string_view item);

    void SaveClick();
    void LoadClick();
    // Asks first; on OK resets the displayed profile (or all five), refreshes and applies.
    void ResetClick(bool all);

private:
    Environment env_;
};

}  // namespace talvaron
