// Open and save dialogs on Qt: QFileDialog (Qt's own widgets, the same on every desktop), run
// modally over the program's window. The filter pairs become Qt's name filters, the default
// extension its default suffix; a save replaces an existing file without asking.
//
// A dialog opens in the folder a file was last chosen in, else in its initial folder, except where
// that lies in the user's configuration home (the program's own settings folder, hidden from the
// user): then in the user's documents folder (XDG_DOCUMENTS_DIR), else the home folder.
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

#include "platform/file_dialog.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/settings_folder.h"

namespace talvaron {

namespace fs = std::filesystem;

struct FileDialog::Impl {
    Desktop* desktop = nullptr;
    Kind kind = Kind::Open;
    QFileDialog* dialog = nullptr;  // while open
};

namespace {

// "Profile|*.pro|All|*.*" -> "Profile (*.pro)", "All (*.*)"
QStringList NameFilters(const std::u16string& filter) {
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out;
}

QString PathText(const fs::path& p) { return QString::fromStdString(p.string()); }

// The folder a file was last chosen in, by any of the program's dialogs.
fs::path& LastFolder() {
    static fs::path last;
    return last;
}

bool Inside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec), f = fs::weakly_canonical(folder, ec);
    if (p.empty() || f.empty()) return false;
    auto [end, _] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    return end == f.end();
}

fs::path DocumentsFolder() {
    std::error_code ec;
    if (const char* docs = std::getenv("XDG_DOCUMENTS_DIR"); docs && fs::path(docs).is_absolute() && fs::is_directory(docs, ec))
        return docs;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!docs.isEmpty() && fs::is_directory(docs.toStdString(), ec)) return docs.toStdString();
    return QDir::homePath().toStdString();
}

fs::path StartFolder(const fs::path& initial) {
    std::error_code ec;
    if (!LastFolder().empty() && fs::is_directory(LastFolder(), ec)) return LastFolder();
    if (!initial.empty() && !Inside(initial, UserConfigHome())) return initial;
    return DocumentsFolder();
}

}  // namespace

FileDialog::FileDialog(Desktop& desktop, Kind kind) : impl_(std::make_unique<Impl>()) {
    impl_->desktop = &desktop;
    impl_->kind = kind;
}

FileDialog::~FileDialog() {
    if (impl_->dialog) impl_->dialog->reject();
}

bool FileDialog::IsOpen() const { return impl_->dialog != nullptr; }
FileDialog::Kind FileDialog::DialogKind() const { return impl_->kind; }
Desktop& FileDialog::GetDesktop() const { return *impl_->desktop; }

bool FileDialog::Execute() {
    if (impl_->dialog) return false;
    const bool open = impl_->kind == Kind::Open;
    QFileDialog dialog(DialogParent());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open && (Options & kOfFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!open) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!Title.empty()) dialog.setWindowTitle(ToQString(Title));
    if (const QStringList filters = NameFilters(Filter); !filters.isEmpty()) dialog.setNameFilters(filters);
    std::u16string ext = DefaultExt;
    if (!ext.empty() && ext.front() == u'.') ext.erase(0, 1);
    if (!ext.empty()) dialog.setDefaultSuffix(ToQString(ext));
    if (const fs::path start = StartFolder(InitialDir); !start.empty()) dialog.setDirectory(PathText(start));
    if (!FileName.empty()) dialog.selectFile(PathText(FileName.filename()));
    impl_->dialog = &dialog;
    const bool ok = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    impl_->dialog = nullptr;
    ReturnActivation();
    if (!ok) return false;
    FileName = fs::path(dialog.selectedFiles().front().toStdU16String());
    LastFolder() = FileName.parent_path();
    return true;
}

bool FileDialog::Choose(const fs::path& typed) {
    if (!impl_->dialog || typed.empty()) return false;
    const fs::path shown = impl_->dialog->directory().absolutePath().toStdString();
    const fs::path p = typed.is_relative() ? shown / typed : typed;
    // Typed into the name field, as the user does (selectFile leaves a field with the focus alone).
    impl_->dialog->setDirectory(PathText(p.parent_path()));
    if (auto* edit = impl_->dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(PathText(p.filename()));
    else
        impl_->dialog->selectFile(PathText(p));
    // QFileDialog checks the name as when the user confirms it, and stays open when it refuses.
    static_cast<QDialog*>(impl_->dialog)->accept();
    return !impl_->dialog->isVisible();
}

void FileDialog::Cancel() {
    if (impl_->dialog) impl_->dialog->reject();
}

}  // namespace talvaron
