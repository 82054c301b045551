// System services on Qt: the user's language from the locale, the desktop's handler for files and
// addresses, Qt's message box, debugger lines on the standard error (when asked for).
#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/form.h"
#include "platform/instance_link.h"
#include "platform/qt/locale_language.h"
#include "platform/qt/qt_backend.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace talvaron {

std::uint16_t UserDefaultLanguageId(Desktop&) { return LanguageIdOfLocale(MessagesLocale()); }

// An address with a scheme opens as it is; anything else is a file or folder.
bool ShellOpen(Desktop&, const std::u16string& target) {
    const QString text = ToQString(target);
    const QUrl url(text, QUrl::StrictMode);
    const bool address = url.isValid() && url.scheme().size() > 1;
    return QDesktopServices::openUrl(address ? url : QUrl::fromLocalFile(text));
}

// Titled with the application's title, the executable's name; in front of the program's window
// when one shows.
void ShowPlainMessage(Desktop& desktop, const std::u16string& text) {
    const QString title = QString::fromStdString(CurrentExecutablePath(desktop).stem().string());
    QMessageBox box(QMessageBox::NoIcon, title, ToQString(text), QMessageBox::Ok, DialogParent());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    ReturnActivation();
}

// A desktop program keeps its terminal quiet: the lines go to the standard error only when asked
// for with TALVARON_DEBUG=1.
void DebugLine(const std::string& utf8) {
    static const bool wanted = [] {
        const char* debug = std::getenv("TALVARON_DEBUG");
        return debug && std::string_view(debug) == "1";
    }();
    if (!wanted) return;
    std::fprintf(stderr, "%s\n", utf8.c_str());
    std::fflush(stderr);
}

void DebugOutput(Desktop&, const std::u16string& line) { DebugLine(Utf16ToUtf8(line)); }

// Linux has no message filter between programs.
bool AcceptMessageFromLowerRights(Desktop&, unsigned, int) { return false; }

bool BringToFront(Form& form) {
    form.Restore();
    form.Show();
    form.BringToFront();
    if (QWidget* w = WidgetOf(form)) {
        w->raise();
        w->activateWindow();
    }
    return form.Visible();
}

}  // namespace talvaron
