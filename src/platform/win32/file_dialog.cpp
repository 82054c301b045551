// The system's open and save dialogs (GetOpenFileNameW, GetSaveFileNameW) with Unicode paths of
// any length the system allows. The dialog itself checks a typed name (folders, missing paths and
// files, the default extension) and tells the user what is wrong.
#include "platform/file_dialog.h"

#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/win32/hidden_window.h"

// After <windows.h>, which they need.
#include <commdlg.h>
#include <dlgs.h>

namespace talvaron {

using namespace shellwin;

namespace {

// The longest path the wide-character functions accept, and its terminator.
constexpr std::size_t kPathBuffer = 32768;

// "Text|*.txt|All|*.*" as the system wants it: NUL-separated, ending with two NULs.
std::wstring SystemFilter(const std::u16string& filter) {
    std::wstring out;
    for (char16_t c : filter) out += c == u'|' ? L'\0' : static_cast<wchar_t>(c);
    out += L'\0';
    out += L'\0';
    return out;
}

DWORD SystemFlags(unsigned options, FileDialog::Kind kind) {
    // No change of the current folder behind the program's back, no network button, no
    // question before replacing a file.
    DWORD flags = OFN_EXPLORER | OFN_NOCHANGEDIR;
    if (options & kOfHideReadOnly) flags |= OFN_HIDEREADONLY;
    if (options & kOfPathMustExist) flags |= OFN_PATHMUSTEXIST;
    if ((options & kOfFileMustExist) && kind == FileDialog::Kind::Open) flags |= OFN_FILEMUSTEXIST;
    if (options & kOfEnableSizing) flags |= OFN_ENABLESIZING;
    return flags;
}

// The topmost dialog of this thread that takes input: the open file dialog (a nested message box
// of the dialog, when one is up, disables it).
HWND ActiveDialogOfThread() {
    struct Search {
        HWND found = nullptr;
    } search;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            wchar_t cls[16] = {};
            GetClassNameW(w, cls, 16);
            if (std::wstring_view(cls) == L"#32770" && IsWindowVisible(w) && IsWindowEnabled(w)) {
                reinterpret_cast<Search*>(p)->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

struct FileDialog::Impl {
    Desktop* desktop = nullptr;
    Kind kind = Kind::Open;
    bool open = false;
};

FileDialog::FileDialog(Desktop& desktop, Kind kind) : impl_(std::make_unique<Impl>()) {
    impl_->desktop = &desktop;
    impl_->kind = kind;
}

FileDialog::~FileDialog() = default;

bool FileDialog::IsOpen() const { return impl_->open; }
FileDialog::Kind FileDialog::DialogKind() const { return impl_->kind; }
Desktop& FileDialog::GetDesktop() const { return *impl_->desktop; }

bool FileDialog::Execute() {
    if (impl_->open) return false;
    Application& app = impl_->desktop->App();
    if (app.Terminated()) return false;

    std::vector<wchar_t> file(kPathBuffer, L'\0');
    const std::wstring start = FileName.wstring();
    if (start.size() < file.size()) std::copy(start.begin(), start.end(), file.begin());
    const std::wstring filter = SystemFilter(Filter);
    std::u16string ext = DefaultExt;
    if (!ext.empty() && ext.front() == u'.') ext.erase(0, 1);
    const std::wstring initialDir = InitialDir.wstring();

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = DialogOwner();
    ofn.lpstrFilter = Filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    ofn.lpstrTitle = Title.empty() ? nullptr : Wide(Title);
    ofn.lpstrDefExt = ext.empty() ? nullptr : Wide(ext);
    ofn.Flags = SystemFlags(Options, impl_->kind);

    impl_->open = true;
    BOOL ok = FALSE;
    {
        ThreadWindowsDisabled modal;
        ok = impl_->kind == Kind::Open ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
    }
    impl_->open = false;
    if (!ok || app.Terminated()) return false;
    FileName = std::filesystem::path(std::wstring(file.data()));
    return true;
}

// The typed name goes into the dialog's file name box and the dialog is confirmed, as the user
// would do it; the dialog itself then accepts or refuses the name (it stays open and says why).
// True when the answer reached the dialog.
bool FileDialog::Choose(const std::filesystem::path& typed) {
    if (!impl_->open || typed.empty()) return false;
    HWND dialog = ActiveDialogOfThread();
    if (!dialog) return false;
    const std::wstring text = typed.wstring();
    // The explorer-style dialog names its file box cmb13 (a combo box); older ones edt1.
    if (!SetDlgItemTextW(dialog, cmb13, text.c_str()) && !SetDlgItemTextW(dialog, edt1, text.c_str())) return false;
    return PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK))) != 0;
}

void FileDialog::Cancel() {
    if (!impl_->open) return;
    if (HWND dialog = ActiveDialogOfThread())
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

}  // namespace talvaron
