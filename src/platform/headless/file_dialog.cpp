// Open and save dialogs on the in-memory desktop: an executing dialog is listed in the desktop
// model and runs a nested message loop until the user (a test or the scenario player) answers it.
#include "platform/file_dialog.h"

#include <algorithm>
#include <system_error>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/headless/desktop_model.h"
#include "platform/text.h"

namespace talvaron {

namespace fs = std::filesystem;

struct FileDialog::Impl {
    Desktop* desktop = nullptr;
    Kind kind = Kind::Open;
    bool open = false;
    bool accepted = false;
};

namespace {

// What the system tells the user about a refused name, as one line of the desktop's events.
void Refuse(Desktop& desktop, const std::string& why, const fs::path& p) {
    ModelOf(desktop).Report("file dialog: " + why + ": " + PathToUtf8(p));
}

}  // namespace

FileDialog::FileDialog(Desktop& desktop, Kind kind) : impl_(std::make_unique<Impl>()) {
    impl_->desktop = &desktop;
    impl_->kind = kind;
}

FileDialog::~FileDialog() {
    auto& open = ModelOf(*impl_->desktop).OpenFileDialogs;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

bool FileDialog::IsOpen() const { return impl_->open; }
FileDialog::Kind FileDialog::DialogKind() const { return impl_->kind; }
Desktop& FileDialog::GetDesktop() const { return *impl_->desktop; }

bool FileDialog::Execute() {
    if (impl_->open) return false;
    impl_->open = true;
    impl_->accepted = false;
    DesktopModel& model = ModelOf(*impl_->desktop);
    model.OpenFileDialogs.push_back(this);
    Application& app = impl_->desktop->App();
    while (impl_->open && !app.Terminated()) {
        if (!app.HandleMessage()) break;
    }
    impl_->open = false;
    auto& open = model.OpenFileDialogs;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    return impl_->accepted && !app.Terminated();
}

bool FileDialog::Choose(const fs::path& typed) {
    if (!impl_->open || typed.empty()) return false;
    Desktop& desktop = *impl_->desktop;
    std::error_code ec;
    fs::path p = fs::absolute(typed.is_relative() && !InitialDir.empty() ? InitialDir / typed : typed, ec);
    p = p.lexically_normal();
    // The system dialog opens a folder that is typed in; here that is no answer.
    if (ec || !p.has_filename() || fs::is_directory(p, ec)) {
        Refuse(desktop, "not a file", p);
        return false;
    }
    std::u16string ext = DefaultExt;
    if (!ext.empty() && ext.front() == u'.') ext.erase(0, 1);
    if (!ext.empty() && !p.has_extension()) p += u"." + ext;
    if ((Options & kOfPathMustExist) && !fs::is_directory(p.parent_path(), ec)) {
        Refuse(desktop, "path not found", p.parent_path());
        return false;
    }
    if (impl_->kind == Kind::Open && (Options & kOfFileMustExist) && !fs::exists(p, ec)) {
        Refuse(desktop, "file not found", p);
        return false;
    }
    FileName = p;
    impl_->accepted = true;
    impl_->open = false;
    return true;
}

void FileDialog::Cancel() {
    if (!impl_->open) return;
    impl_->accepted = false;
    impl_->open = false;
}

}  // namespace talvaron
