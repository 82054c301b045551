// What the files of the Qt backend share: the one QApplication of the process, conversions
// between our pictures and texts and Qt's, and the window behind a form. Only this backend
// includes it; the portable headers stay free of Qt.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/form.h"

class QWidget;
class QKeyEvent;
class QPainter;
class QRegion;

namespace talvaron {

class Form;
class Desktop;

// Creates the process's QApplication on first use (the program has no argc/argv to give it).
void EnsureQtApplication();

// Gives memory back once the start is over and while the program waits in the notification area
// (working_set_trim.cpp). Once per process, after the QApplication exists.
void StartWorkingSetTrims();

// A line of debug output (TALVARON_DEBUG=1) for the code that has no desktop at hand.
void DebugLine(const std::string& utf8);

inline QString ToQString(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::u16string FromQString(const QString& s) { return s.toStdU16String(); }

// A copy of the picture as a Qt image (24-bit, blue-green-red bytes, no row padding in ours).
QImage ToQImage(const Bitmap& picture);
Bitmap FromQImage(const QImage& image);

// The top-level window that shows a form (created with the form).
QWidget* WidgetOf(const Form& form);
// The form a top-level window shows; null for other windows.
Form* FormOfWidget(const QWidget* widget);
// Expires when the form is destroyed. Input runs as the program's work after Qt has dispatched it,
// and by then the form may be gone (a dialog an earlier key closed): the work checks this first.
std::weak_ptr<const void> LifeOf(const Form& form);
// The program's windows as the user sees them, composed into one picture of the screen in the
// device pixels of `dpi` (the popup menus' look draws its panel from it). Nothing but our own
// pixels: never a screen grab.
Bitmap ComposeOwnWindows(const Desktop& desktop, int dpi);
// The same for the part `area` of the screen (logical pixels; the picture's top-left corner is the
// area's), with only the window of `only` when it is given.
Bitmap ComposeOwnWindows(const Desktop& desktop, int dpi, const QRect& area, const Form* only);

// Whether the program runs on Qt's Wayland platform. A Wayland client knows its own surfaces and
// nothing of the screen: where its windows lie is the compositor's. Qt's screen coordinates there
// are each window's own surface coordinates moved by the position the program last gave it (which
// the compositor ignores), so they hold within one window and between a window and its popups,
// not between two top-level windows.
bool OnWayland();
// For a translucent window: makes `area` transparent, then clips what is painted next to `shape`.
void ClearOutsideShape(QPainter& painter, const QRect& area, const QRegion& shape);
// The window a menu opens from: the form whose input (a click, a key) is being handled, else the
// active form; null when neither shows (a menu of the tray icon).
Form* MenuOwner();
// The pointer was seen at `local` in `window` (a form's or a menu's), or left it: the cursor's
// position and the window under it, on Wayland, are what the program's own windows saw last.
void NotePointer(const QWidget* window, QPointF local);
void NotePointerLeft(const QWidget* window);
// The dpi of the screen at a point (logical pixels): 96 x its device pixel ratio.
int ScreenDpiAt(Point at);
// The window that dialogs and message boxes belong to: the active form, else the main one shown.
QWidget* DialogParent();
// After a modal window or dialog closed: the activation goes back to `owner` when it shows, else to
// the program's window in front, as it does on Windows; the user's next click there is a click,
// not an activation.
void ReturnActivation(const Form* owner = nullptr);

// Screen readers (accessible.cpp): the forms' windows and the controls they draw as accessible
// objects; a form's window forgets its children when it goes; the owner's news (focus, value,
// names) raised as Qt's accessibility events.
void InstallFormAccessibility();
void ForgetFormAccessibility(const QWidget* window);
void TellAccessibility(Form& form, AccessibleWindow::Change change, std::size_t index);

// A key that reached one of our windows: the program's keyboard hooks see it first (as virtual
// key numbers); unless one withholds it, it goes on to the control with the form's focus.
void DeliverKey(Form& form, QKeyEvent* event, bool down);
// The virtual-key number and the extended flag of a Qt key event (0 when it has none).
std::uint32_t VirtualKeyOf(const QKeyEvent* event, bool& extended);

}  // namespace talvaron
