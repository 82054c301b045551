// What the Windows backend's parts share with each other: the window behind a form, the way to
// bring a window to the user past the system's foreground lock, the activation of the program,
// and UTF-16 strings as the system's wide strings. Only files of src/platform/win32 include this.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/accessible.h"
#include "platform/win32/dpi.h"

namespace talvaron {

class Application;
class Form;

// The form's top-level window, created on first use with the form's ClassName, Caption and
// bounds. Null only when the system refused to create it.
HWND WindowOf(Form& form);
// The form whose window this is (its top-level window), or null for any other window.
Form* FormOf(HWND window);

// The window a system dialog or message box belongs to, so that it stays above it: the active
// window when it is one of the program's forms, else the program's frontmost visible form (a
// dialog opened from the tray menu); null when no form shows.
HWND DialogOwnerWindow();

// Makes the window the foreground window: a plain SetForegroundWindow first, then, when the
// system's foreground lock refuses it, with this thread's input attached to the foreground
// thread's and, as a last resort, after a synthetic ALT press (which the lock lets through).
// True when the window is in the foreground afterwards.
bool ForceForeground(HWND window);

// The longest time one call of the low-level keyboard hook took since the last reset, in
// microseconds (the system allows a hook call only a moment).
double LongestKeyboardHookCallMicros();
void ResetLongestKeyboardHookCall();
// How often the system keyboard hook was installed so far (once, then again only when it was lost).
std::uint64_t KeyboardHookInstalls();
// Removes the system hook behind the program's back, as the system does with a hook whose calls
// took too long: the program must find out by itself that keys no longer reach it.
void LoseKeyboardHookSilently();

// Queues work from the application's own user-interface thread without any call into the system:
// the loop runs it (after what is already queued) before it waits again. For the keyboard hook,
// whose calls must not wait for the system's server. Not run inside the system's modal loops.
void QueueOnThisThread(Application& app, std::function<void()> work);

// Called by the forms' window procedure on WM_ACTIVATEAPP: tells the ApplicationEvents listeners,
// once per change, that the program became (or stopped being) the active one.
void NotifyApplicationActive(bool active);

// The notifications (WM_COMMAND) and colour requests (WM_CTLCOLOR...) that the system's child
// controls of Edit, ListBox and ListView send to their form. True when one of ours was meant and
// `result` is the answer.
bool ControlParentMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Hands a key message (WM_KEYDOWN, WM_KEYUP) of the form or of one of its controls to the form's
// OnKey; true when the form used it.
bool FormKey(Form& form, UINT msg, WPARAM wParam, LPARAM lParam);

// Screen readers (accessible.cpp): answers WM_GETOBJECT for a form's client area with an
// IAccessible over Form::Accessible (false: not ours to answer), and raises the focus, value and
// name events the owner tells of.
bool AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& result);
void TellAccessibility(HWND window, AccessibleWindow::Change change, std::size_t index);

// Our texts are UTF-16 and so are the system's wide strings.
inline std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }
inline std::u16string Utf16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace talvaron
