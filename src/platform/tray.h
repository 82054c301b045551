// The program's icon in the notification area: icon, hint, visibility, a popup menu on the right
// button and a double-click handler.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/bitmap.h"

namespace talvaron {

class Desktop;
class PopupMenu;

// The colour behind the program's windows where nothing else is known (the classic desktop blue);
// translucent icon pixels are shown over it.
inline constexpr Color kDesktopColor = MakeColor(0x3A, 0x6E, 0xA5);

// An icon file (.ico): the largest image it holds, for showing.
class Icon {
public:
    bool LoadFromFile(const std::filesystem::path& path);
    bool Empty() const { return picture_.Empty(); }
    const Bitmap& Picture() const { return picture_; }
    const std::filesystem::path& Source() const { return source_; }

private:
    Bitmap picture_;
    std::filesystem::path source_;
};

class TrayIcon {
public:
    explicit TrayIcon(Desktop& desktop);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    Desktop& GetDesktop() const { return desktop_; }

    void SetIcon(const Icon& icon);
    const Icon& CurrentIcon() const { return icon_; }
    // The tooltip; a line break starts a second line.
    void SetHint(const std::u16string& hint);
    const std::u16string& Hint() const { return hint_; }
    bool ShowHint = false;
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }
    // While disabled the icon ignores the mouse (during a device write).
    bool Enabled = true;
    // Shows the icon again in the notification area (after a change of icon or a restarted shell).
    void Refresh();
    PopupMenu* Menu = nullptr;
    std::function<void()> OnDblClick;
    // A notification that comes out of the icon (the shell's balloon) with the program's icon and
    // the system's own sound, if any. It never takes the focus and opens no window of the program.
    // False while the icon is not shown, or when the shell refused it.
    bool ShowBalloon(const std::u16string& title, const std::u16string& text);
    // A notification from the program: through the desktop's notification service where it has
    // one (whatever shows the icon, or with no icon shown at all), else as the balloon above.
    // `done` learns whether something was shown: at once, or later from the message loop; never
    // after the icon is gone.
    void Notify(const std::u16string& title, const std::u16string& text, std::function<void(bool shown)> done = {});
    // Whether the desktop has a notification area that shows the icon (a tray host).
    bool HostPresent() const;
    // The menu's items changed (captions, visible, enabled, checked): a desktop that draws the
    // menu itself from an exported copy shows the change.
    void MenuChanged();

    // --- what the user does: a right click opens the popup menu at the cursor; a double click
    // with the primary button (its second press) runs OnDblClick.
    void UserRightClick();
    void UserDoubleClick();

    struct Impl;

private:
    Desktop& desktop_;
    Icon icon_;
    std::u16string hint_;
    bool visible_ = false;
    std::unique_ptr<Impl> impl_;
};

}  // namespace talvaron
