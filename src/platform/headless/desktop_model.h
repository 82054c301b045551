// The in-memory desktop as tests and the scenario player see it: what the programs on it showed
// and asked for (tray icons, open menus, message boxes, shell requests, debugger lines), the
// system values they read (user language, pointer settings, whether the message filter exists),
// the named markers and findable windows that link several copies of the program, and the
// processes those copies run in. One model is shared by every Desktop created over it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/pointer_settings.h"
#include "platform/tray.h"

namespace talvaron {

class ApplicationEvents;
class ColorDialog;
class FileDialog;
class KeyboardHook;
class MenuPainter;
class PopupMenu;
class TrayIcon;

// How a wait for a process ended.
enum class ProcessWait { Signalled, Timeout, Abandoned, Failed };

// One running program on the in-memory desktop.
struct ProcessModel {
    std::uint32_t Id = 0;
    Application* App = nullptr;
    std::filesystem::path Executable;
    bool Ended = false;
    int ExitCode = 0;
};

// A top-level window that other programs can find by class name and title, and the handler its
// program runs (on its own message loop) for messages sent to it.
struct WindowEntry {
    std::uint64_t Handle = 0;
    std::u16string ClassName;
    std::u16string Title;
    std::uint32_t ProcessId = 0;
    Application* App = nullptr;
    std::function<bool(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam)> Handler;
};

struct DesktopModel {
    // --- system values the programs read
    std::uint16_t UserLanguageId = 0x0409;
    bool HasMessageFilter = true;
    PointerSettingsModel Pointer;
    int ScreenWidth = 1280;   // logical pixels at the screen's dpi (unless ScreenPixels is set)
    int ScreenHeight = 1024;
    // The screen's size in device pixels, as a monitor's resolution; when set (both above 0) it
    // stays when the scale changes, and ScreenWidth and ScreenHeight are not read.
    int ScreenPixelWidth = 0;
    int ScreenPixelHeight = 0;
    // The screen's dots per inch: windows are shown at Dpi / 96 of their logical size, or smaller
    // while one of them would not fit the work area at that size (WindowDpiLimit).
    int Dpi = kBaseDpi;
    // The dpi the windows are drawn at is at most this (0: no limit); set when a window shows.
    int WindowDpiLimit = 0;
    std::filesystem::path ExecutablePath = "Talvaron.exe";

    // --- what the programs did, as it happens: "debug: TEXT", "message box: TEXT",
    // "shell open: TARGET", "notification: TITLE | TEXT" (from the notification service),
    // "balloon: TITLE | TEXT" (from a tray icon) (UTF-8). Also kept in Events.
    std::function<void(const std::string&)> OnEvent;
    std::vector<std::string> Events;
    void Report(const std::string& line) {
        Events.push_back(line);
        if (OnEvent) OnEvent(line);
    }
    // Message filter changes: "add 1135", "remove 1137".
    std::vector<std::string> FilterChanges;

    // --- what is shown
    std::vector<TrayIcon*> Trays;           // in creation order
    // False: no notification area shows the icons (a desktop without a tray host), so no balloon
    // comes out of them either.
    bool TrayHost = true;
    // False: the desktop has no notification service; notifications fall back to the balloon.
    bool NotificationService = true;
    std::vector<PopupMenu*> OpenMenus;      // innermost last
    std::shared_ptr<MenuPainter> MenuLook;  // paints open menus instead of the plain look
    // False: the desktop refuses menu painters, as a system where no menu look can be attached.
    bool TakesMenuPainter = true;
    // Open and save dialogs being shown, innermost last; while one is open the windows of its
    // program take no mouse input.
    std::vector<FileDialog*> OpenFileDialogs;
    // Answers a plain message box; the default answer is OK.
    std::function<void(const std::u16string&)> OnPlainMessage;
    // Colour dialogs waiting for the user's answer, innermost last; their program's windows take
    // no mouse input meanwhile.
    std::vector<ColorDialog*> OpenColorDialogs;

    // --- the keyboard: installed low-level hooks (most recent first) and the programs' activation
    // listeners
    std::vector<KeyboardHook*> KeyboardHooks;
    std::vector<ApplicationEvents*> ActivationListeners;
    // The keys held down now (virtual-key codes), for the modifiers of the keys that follow.
    std::vector<std::uint32_t> KeysDown;

    // --- several copies of the program
    std::vector<std::u16string> Markers;    // named markers that exist (one entry per holder)
    std::vector<WindowEntry> Windows;
    std::uint64_t NextWindowHandle = 0x10010;
    std::vector<std::shared_ptr<ProcessModel>> Processes;
    std::uint32_t NextProcessId = 1000;
    // Waits for a process on behalf of `waiter`, letting the other programs run meanwhile. Set by
    // whoever runs several programs; without it a wait only looks at the process and moves the
    // waiter's clock on.
    std::function<ProcessWait(Application& waiter, ProcessModel& process, Millis ms)> WaitForProcess;
    // Ends a process by force. Without it the process is only marked as ended.
    std::function<void(ProcessModel& process, int exitCode)> TerminateProcess;
};

// The model behind a desktop (shared by every Desktop created over the same one).
DesktopModel& ModelOf(const Desktop& desktop);

// The process a program runs in; created on first use for that application.
ProcessModel& ProcessOf(Desktop& desktop, Application& app);

// What the user does on the keyboard: one key transition (flags: kKeyFlagUp, kKeyFlagExtended).
// The installed hooks see it first, most recent first; when one withholds it the result is
// false. Otherwise the foreground window's OnKey gets it (with the modifiers held), and unless
// that used it, a key down of Enter, Esc or Backspace, and the characters of TypeText, reach
// the control with the focus in the foreground window (if any); the result is true.
bool PressKey(Desktop& desktop, std::uint32_t virtualKey, std::uint32_t flags);
// Characters typed into the control with the focus in the foreground window; false when no
// control has it.
bool TypeText(Desktop& desktop, const std::u16string& text);

// The screen's dpi changes (its scale was set anew): every window is told, as on a real desktop,
// and the windows that show are fitted on the screen again.
void SetScreenDpi(Desktop& desktop, int dpi);

// The taskbar along the bottom of the screen, in logical pixels at the screen's dpi.
inline constexpr int kTaskbarHeight = 32;
// The dpi the windows are drawn at: the screen's, or the lower limit that lets them fit.
int WindowDpiOf(const DesktopModel& model);
// The screen and its work area (the screen above the taskbar), in device pixels.
PixelRect ScreenPixels(const DesktopModel& model);
PixelRect WorkAreaPixels(const DesktopModel& model);

// Pictures as the user sees them (in the screen's device pixels): one window with its shape (outside it, desktop colour), or the
// whole screen with every visible window and open menu.
Bitmap CaptureWindow(const Form& form);
Bitmap CaptureDesktop(const Desktop& desktop);

}  // namespace talvaron
