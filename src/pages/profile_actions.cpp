#include "pages/profile_actions.h"

#include "device/profile_files.h"
#include "pages/hint_form.h"
#include "platform/form.h"
#include "records/text_ids.h"

namespace talvaron {

namespace {

// Language texts of the two reset questions.
struct ResetQuestion {
    TextId message, title, secondLine;
};
constexpr ResetQuestion kResetOne{kTextResetProfileQuestion, kTextResetProfileTitle, kTextSaveBeforeReset};
constexpr ResetQuestion kResetAll{kTextResetAllQuestion, kTextResetAllTitle, kTextSaveBeforeReset};

}  // namespace

ProfileActions::ProfileActions(Environment env) : env_(std::move(env)) {}

bool ProfileActions::MainSkinClick(std::string_view item) {
    if (item == "Save")
        SaveClick();
    else if (item == "Load")
        LoadClick();
    else if (item == "Reset")
        ResetClick(false);
    else if (item == "Reset All")
        ResetClick(true);
    else
        return false;
    return true;
}

void ProfileActions::SaveClick() {
    if (!env_.Save.Execute()) return;
    // The file is written beside its final name and moved over it, so a failed save (a folder
    // that is gone, a full disk) leaves no partial file; as with any profile save nothing is
    // reported.
    SaveProfileAs(env_.Profiles, env_.Save.FileName);
}

void ProfileActions::LoadClick() {
    if (!env_.Open.Execute()) return;
    // Only a whole, valid profile file replaces the displayed profile; anything else changes
    // nothing and says nothing.
    if (!LoadProfileFrom(env_.Profiles, env_.Open.FileName)) return;
    if (env_.RefreshPages) env_.RefreshPages();
}

void ProfileActions::ResetClick(bool all) {
    const ResetQuestion& q = all ? kResetAll : kResetOne;
    auto text = [this](int i) { return env_.Text ? env_.Text(i) : std::u16string(); };
    if (!env_.Ask || env_.Ask(kMessageSkinFile, text(q.message), text(q.title), text(q.secondLine)) != kModalOk)
        return;
    ResetProfiles(env_.Profiles, all ? -1 : env_.Profiles.DisplayedProfile);
    if (env_.RefreshPages) env_.RefreshPages();
    if (env_.ApplyToDevice) env_.ApplyToDevice();
}

}  // namespace talvaron
