// The system's dialogs for choosing a file to open or a name to save under. Execute shows the
// dialog modally (the program's windows take no input meanwhile) and returns once the user has
// chosen or cancelled; the chosen file is then in FileName, a full Unicode path.
//
// On the in-memory desktop an executing dialog is listed in the desktop model, where the user (a
// test or the scenario player) answers it with Choose or Cancel. It checks a chosen name the way
// the system dialog does:
//   - a relative name is taken relative to the folder the dialog shows (InitialDir);
//   - a name without an extension gets DefaultExt appended (open and save alike);
//   - a folder (which the system dialog would open instead), a missing folder with
//     kOfPathMustExist, or (open dialogs) a missing file with kOfFileMustExist is refused: the
//     system names the problem (reported on the desktop model as "file dialog: WHY: PATH") and
//     the dialog stays open for another answer.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace talvaron {

class Desktop;

enum FileDialogOption : unsigned {
    kOfHideReadOnly = 1u << 0,   // no "open as read-only" box
    kOfPathMustExist = 1u << 1,  // the folder of the chosen name must exist
    kOfFileMustExist = 1u << 2,  // the chosen file must exist (open dialogs)
    kOfEnableSizing = 1u << 3,   // the user can resize the dialog
};

class FileDialog {
public:
    enum class Kind { Open, Save };

    FileDialog(Desktop& desktop, Kind kind);
    ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Pairs of description and pattern, all separated by '|': u"Gaming Mouse Profile|*.pro".
    std::u16string Filter;
    // Appended to a chosen name that has no extension; given with or without its leading dot.
    std::u16string DefaultExt;
    // The folder the dialog opens in; empty: the system's choice (the current folder).
    std::filesystem::path InitialDir;
    unsigned Options = kOfHideReadOnly | kOfEnableSizing;
    // Title bar text; empty: the system's "Open" or "Save As".
    std::u16string Title;
    // The chosen file after a successful Execute (and the name the next showing starts with).
    std::filesystem::path FileName;

    // Shows the dialog modally. True when the user chose a file; false when cancelled, when the
    // program ends meanwhile, or when this dialog is already showing.
    bool Execute();
    bool IsOpen() const;
    Kind DialogKind() const;
    Desktop& GetDesktop() const;

    // --- what the user does (the in-memory desktop): confirm a typed name, false (the dialog
    // stays open) when the name is refused or no dialog is showing; or cancel.
    bool Choose(const std::filesystem::path& typed);
    void Cancel();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The open dialog; the program sets kOfFileMustExist for files it is about to read.
class OpenDialog : public FileDialog {
public:
    explicit OpenDialog(Desktop& desktop) : FileDialog(desktop, Kind::Open) {}
};

// The save dialog; it does not ask before replacing an existing file.
class SaveDialog : public FileDialog {
public:
    explicit SaveDialog(Desktop& desktop) : FileDialog(desktop, Kind::Save) {}
};

}  // namespace talvaron
