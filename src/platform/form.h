// Borderless windows ("forms") with an optional shape, and the picture controls that show a
// 24-bit bitmap and deliver the mouse. The Desktop is what the program asks about the session as
// a whole: the foreground window, the cursor, the physical state of the primary button and what
// lies under a screen point. In the headless backend the desktop is an in-memory model that tests
// drive (move the cursor, press and release buttons, change the foreground window).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/accessible.h"
#include "platform/bitmap.h"

namespace talvaron {

class Application;
class Desktop;
class Image;
struct DesktopModel;
// A backend's own window code, which may reach the state behind forms, pictures and desktops.
struct BackendAccess;

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

enum class MouseButton { Left, Right, Middle };

// A key that reached a window (after the keyboard hooks): its virtual-key code, whether it went
// up, whether the system repeats it because it is held, and the modifiers held at that moment.
struct KeyInput {
    std::uint32_t virtualKey = 0;
    bool up = false;
    bool repeat = false;
    bool shift = false, control = false, alt = false;
};

// The virtual-key codes the windows' own keys use.
inline constexpr std::uint32_t kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkSpace = 0x20,
                               kVkPageUp = 0x21, kVkPageDown = 0x22, kVkEnd = 0x23, kVkHome = 0x24,
                               kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkF4 = 0x73;

inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;

class Form {
public:
    explicit Form(Desktop& desktop);
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Desktop& GetDesktop() const;

    // Screen position and size; the form has no frame, so its client area is the whole window.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);
    // When set, the form takes the size of the union of its visible controls.
    void SetAutoSize(bool on);

    bool Visible() const;
    void Show();
    void Hide();
    // Painting through an off-screen buffer (avoids flicker); a hint only.
    bool DoubleBuffered() const;
    void SetDoubleBuffered(bool on);

    // The dots per inch of the screen the window is on (kBaseDpi on a screen at 100 %). Positions
    // and sizes of forms and controls, and the mouse, stay in logical pixels; pictures and shapes
    // are handed over in the device pixels of a dpi. When the window moves to a screen of another
    // dpi (or the screen's scale changes), the system resizes it and OnDpiChanged runs: the owner
    // hands over pictures and shapes made for the new dpi.
    int Dpi() const;
    std::function<void()> OnDpiChanged;

    // Window shape as one-pixel-high rectangles in the client's device pixels at `dpi`; an empty
    // list given to SetRegion still is a shape (nothing of the window shows). ClearRegion restores
    // the full rectangle. Each call repaints the window.
    void SetRegion(std::vector<PixelRect> rects, int dpi = kBaseDpi);
    void ClearRegion();
    bool HasRegion() const;
    const std::vector<PixelRect>& Region() const;
    int RegionDpi() const;
    // Whether the screen point lies on the window (its rectangle and its shape).
    bool ContainsScreenPoint(Point screen) const;

    // The topmost visible control under a client point; disabled controls are skipped unless
    // allowDisabled is set. Null when none.
    Image* ControlAtPos(Point client, bool allowDisabled = false) const;
    Point ScreenToClient(Point screen) const;
    // Child controls, front first.
    const std::vector<Image*>& Controls() const;

    // The window's title (shown by the system, used by other programs to find it).
    std::u16string Caption;
    // The name of the window's class, by which other programs find it; empty for the backend's
    // own. Read when the window is created (on Windows: when it is first shown), so set it before.
    std::u16string ClassName;
    // The window this one belongs to (the main window, for a dialog): the system keeps it above
    // that window, and a minimised owner takes it along. Read when the window is created (on
    // Windows: when it is first shown), so set it before.
    const Form* Owner = nullptr;
    // Closing: OnClose may refuse (allow = false), and then the window stays as it is. A close that
    // goes through hides the window; a modal window also gets the result "cancel" unless it has one.
    std::function<void(bool& allow)> OnClose;
    void Close();
    // Keys that reach the window while it is the foreground window, downs and ups, before the
    // control with the focus (an edit, a list) gets them: true when the window used the key, and
    // then the control does not get it.
    std::function<bool(const KeyInput&)> OnKey;
    // Called by what draws controls of its own on the window (the skins) when they changed: drawn
    // anew (a value, a state, a caption) or pressed with the mouse. The window's keyboard looks at
    // them again: the focus follows a click, and screen readers are told what changed.
    std::function<void()> OnOwnControlsChanged;
    // What the window tells screen readers about the controls it draws (see accessible.h).
    AccessibleWindow Accessible;
    // Shows the window modally: the other windows of the program stop taking input and a nested
    // message loop runs until ModalResult becomes non-zero, the window closes or the program ends.
    // Returns the modal result (kModalCancel when the loop ended without one).
    int ShowModal();
    bool IsModal() const;
    int ModalResult = 0;
    // Brings the window in front of the other windows of the desktop.
    void BringToFront();
    bool Minimized() const;
    void Minimize();
    void Restore();

    struct Impl;

private:
    friend class Image;
    friend class Desktop;
    friend struct BackendAccess;
    std::unique_ptr<Impl> impl_;
};

class Image {
public:
    // x, y in this control's client coordinates; the button as the system reports it (logical);
    // primaryDown: whether the primary button was down as of this event (after a press, before
    // a release), whatever it is by the time the handler runs. A press and its release that reach
    // the program together still read as a press and then a release.
    using MouseHandler = std::function<void(Image&, MouseButton, int x, int y, bool primaryDown)>;

    explicit Image(Form& parent);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    Form& Parent() const;
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetPosition(int left, int top);
    void SetSize(int width, int height);
    bool Enabled() const;
    void SetEnabled(bool on);
    bool Visible() const;
    void SetVisible(bool on);

    // Shows a copy of the picture, made for `dpi`; the control takes its size in logical pixels
    // and repaints. A picture for another dpi than the window's is stretched to fit.
    void SetPicture(const Bitmap& picture, int dpi = kBaseDpi);
    int PictureDpi() const;
    // Shows the picture again when only `changed` (in the picture's coordinates) differs from
    // what the control shows: only that area is copied and repainted. A picture of another size
    // than the one shown is shown whole, for the dpi of the one shown.
    void UpdatePicture(const Bitmap& picture, const PixelRect& changed);
    const Bitmap& Picture() const;
    // Frees the picture (and the system's copy of it) while nobody can see it; the control keeps
    // its size and shows nothing until the next SetPicture.
    void DropPicture();
    // How often the picture was handed over (each hand-over repaints).
    int PaintCount() const;

    // Puts the control in front of its siblings.
    void BringToFront();

    MouseHandler OnMouseDown;
    MouseHandler OnMouseMove;
    MouseHandler OnMouseUp;
    // The mouse wheel turned over the control by whole notches, positive away from the user, with
    // the pointer at (x, y). Where the system's own controls take the wheel, it never comes here.
    std::function<void(Image&, int notches, int x, int y)> OnMouseWheel;
    // The window's dpi changed: whoever made the picture hands it over again for the new dpi
    // (before the form's own OnDpiChanged runs).
    std::function<void()> OnDpiChanged;

    struct Impl;

private:
    friend class Form;
    friend class Desktop;
    friend struct BackendAccess;
    std::unique_ptr<Impl> impl_;
};

class Desktop {
public:
    explicit Desktop(Application& app);
    // Another program on the same desktop: its own application (message loop) over the windows,
    // cursor and buttons that `shared` sees.
    Desktop(Application& app, Desktop& shared);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    Application& App() const;

    Point CursorPos() const;
    Form* Foreground() const;
    bool IsForeground(const Form& form) const;
    // Physical state of the primary button: the left one, or the right one when the user has
    // swapped the buttons.
    bool PrimaryButtonDown() const;
    bool ButtonsSwapped() const;
    // The topmost visible window under a screen point, or null.
    Form* WindowFromPoint(Point screen) const;
    int ScreenWidth() const;
    int ScreenHeight() const;
    // Visible windows of the whole desktop, front first.
    std::vector<Form*> VisibleWindows() const;

    // Headless model: what the user does. Moving the cursor and pressing or releasing a physical
    // button deliver the mouse events to the control under the cursor (or to the control that
    // holds the mouse capture while a button is down). A press activates the window under the
    // cursor first, as a click does.
    void SetForeground(Form* form);
    void SetButtonsSwapped(bool swapped);
    void MoveCursor(int x, int y);
    void PressButton(MouseButton physical);
    void ReleaseButton(MouseButton physical);
    // Moves the cursor without delivering anything (the pointer left through a fast move).
    void WarpCursor(int x, int y);
    // While on, the cursor and the buttons change at once but their events wait in the queue of
    // the program they go to, handled when its loop next runs: what a busy machine, a touchpad
    // tap or another program's input does, a press and its release reaching the program together.
    void SetInputQueued(bool on);

    struct Impl;

private:
    friend class Form;
    friend class Image;
    friend struct BackendAccess;
    friend DesktopModel& ModelOf(const Desktop& desktop);
    std::unique_ptr<Impl> impl_;
};

}  // namespace talvaron
