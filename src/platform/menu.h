// Popup menus: a tree of items (name, caption, tag, visible, enabled, checked, submenus, click and
// measure handlers) shown at a screen point. Popup runs a nested message loop until the user has
// chosen an entry or dismissed the menu; the chosen entry's OnClick then runs from the message loop,
// after Popup has returned, as a menu command does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/form.h"
#include "platform/text_draw.h"

namespace talvaron {

class Desktop;
class MenuPainter;
class PopupMenu;

class MenuItem {
public:
    MenuItem() = default;
    MenuItem(std::string name, std::u16string caption) : Name(std::move(name)), Caption(std::move(caption)) {}
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    std::string Name;
    std::u16string Caption;  // "-" makes a separator
    std::intptr_t Tag = 0;
    bool Visible = true;
    bool Enabled = true;
    bool Checked = false;
    // An on/off entry: a desktop that draws the menu shows its check box when it is off as well.
    bool Toggle = false;
    std::function<void(MenuItem&)> OnClick;
    // Asked for an item's size before the menu is shown; width and height come in with the
    // plain menu's size.
    std::function<void(const MenuItem&, int& width, int& height)> OnMeasure;

    bool IsSeparator() const { return Caption == u"-"; }
    MenuItem& Add(std::string name, std::u16string caption);
    // Removes every item below this one.
    void Clear() { items_.clear(); }
    MenuItem* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }
    std::size_t Count() const { return items_.size(); }
    MenuItem& operator[](std::size_t i) const { return *items_[i]; }
    // This item or one below it with that name (depth first), or null.
    MenuItem* Find(std::string_view name);
    const MenuItem* Find(std::string_view name) const;
    // Calls fn for every item below this one, depth first.
    void ForEach(const std::function<void(MenuItem&)>& fn);

private:
    MenuItem* parent_ = nullptr;
    std::vector<std::unique_ptr<MenuItem>> items_;
};

// Whether the user can choose item from the menu whose root is root: an entry below root without
// submenu, not a separator, visible and enabled along with every submenu on the way to it.
bool IsChoosable(const MenuItem& root, const MenuItem& item);

class PopupMenu {
public:
    explicit PopupMenu(Desktop& desktop);
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    MenuItem Items;          // the root; its children are the top-level entries
    bool OwnerDraw = false;  // items are measured (and drawn) by the program
    // Shows the menu with its top-left corner at a screen point. Returns when an entry was chosen or
    // the menu was dismissed.
    void Popup(int x, int y);
    bool IsOpen() const { return open_; }
    Point Position() const { return position_; }
    Desktop& GetDesktop() const { return desktop_; }

    // --- what the user does (the in-memory desktop): choose a visible, enabled entry without
    // submenu by name (false when the menu has no such entry), or close the menu.
    bool Choose(std::string_view name);
    void Dismiss();
    // Moves the selection to a visible entry by name, as the mouse does when it rests on one: the
    // entry must be on the top level or in an open submenu; submenus deeper than its own level close,
    // and an enabled entry with a submenu opens it. False when the menu is closed or has no such
    // entry there.
    bool Highlight(std::string_view name);
    // The same for an entry given by itself (the one the mouse rests on; names need not be unique).
    bool HighlightEntry(MenuItem* item);
    // A key while the menu is open and the program runs it (the in-memory desktop; the system's
    // and Qt's menus take their keys themselves): Up, Down, Left, Right, Enter and Esc. False for
    // other keys or when the menu is closed.
    bool Key(std::uint32_t virtualKey);
    // The highlighted entry (null when none) and the open submenus, outermost first.
    MenuItem* Highlighted() const { return highlighted_; }
    const std::vector<MenuItem*>& OpenSubmenus() const { return submenus_; }
    // The size of one item as the menu lays it out: by the desktop's menu painter when one is
    // installed, otherwise the plain size, then OnMeasure when OwnerDraw is set.
    void MeasureItem(const MenuItem& item, int& width, int& height) const;

    struct Impl;

private:
    // What every backend's run of the menu does alike. StartRun opens it at a point with nothing
    // highlighted (false when it is open already); WaitWhileOpen runs the message loop until the
    // menu closes; EndRun tells the look (if any) that every open level closed, and clears the
    // highlight.
    bool StartRun(int x, int y);
    void WaitWhileOpen();
    void EndRun(MenuPainter* painter);

    Desktop& desktop_;
    bool open_ = false;
    Point position_;
    MenuItem* highlighted_ = nullptr;
    std::vector<MenuItem*> submenus_;
    std::unique_ptr<Impl> impl_;
};

// One open level of a popup menu as the screen shows it: the visible items below `parent` (the
// menu's root on the top level) in a window whose top-left corner is at `position`.
struct MenuLevelView {
    const PopupMenu* menu = nullptr;
    const MenuItem* parent = nullptr;
    int level = 0;  // 0 = the top level
    Point position;
    const MenuItem* highlighted = nullptr;  // the selected entry of this level, if any
    // The level window's and the screen picture's dpi: measurements are logical, the window is
    // painted in device pixels.
    int dpi = kBaseDpi;
};

// Menus have at most this many levels open at a time.
constexpr int kMenuMaxLevels = 20;

// One entry of an open menu as its window shows it.
struct MenuItemLook {
    std::u16string Text;
    bool Separator = false;
    bool Disabled = false;  // grayed or disabled
    bool Checked = false;
    bool Default = false;   // the menu's default entry
    bool Highlighted = false;
    bool Submenu = false;
};
MenuItemLook LookOf(const MenuItem& item, bool highlighted);

// The system's menu measurements a look depends on.
struct MenuMetrics {
    int MenuWidth = 19;  // plain menu item width and height
    int MenuHeight = 19;
    int CheckWidth = 13;  // check-mark column
    int FrameWidth = 3;   // dialog frame of a menu window
    int FrameHeight = 3;
};

// The system's menu font and measurements at the DPI of the window a menu belongs to.
struct MenuSystemLook {
    TextFont Font;
    MenuMetrics Metrics;
};

// What lies behind a level's window: the area (screen coordinates) as the screen shows it; where
// the system cannot tell, `fill`.
using MenuBackdrop = std::function<Bitmap(const PixelRect& area, Color fill)>;

// A look for popup menus attached from outside the menu component (the program's own menu style).
// While one is installed on a desktop, the open menus of every program on it are measured and
// painted by it instead of the plain look; the OwnerDraw measurements are not asked.
//
// Levels are numbered from 0 (the top level) below kMenuMaxLevels; a painter paints a level it
// does not know (any other number) without what it prepares for one.
class MenuPainter {
public:
    virtual ~MenuPainter() = default;
    // A menu run starts before anything of it is measured, and ends once it has closed. A desktop
    // whose system lays the menus out passes its menu font and measurements for the run; one that
    // draws its menus itself passes none, and the look keeps its own.
    virtual void BeginRun(const MenuSystemLook* /*system*/) {}
    virtual void EndRun() {}
    // The size of one entry of level `level`.
    virtual void MeasureEntry(const MenuItemLook& entry, int level, int& width, int& height) = 0;
    // The width of a level window's frame around its entries.
    virtual int FrameThickness() const = 0;
    // A level's window is about to show over `area` (screen coordinates). `window` names it while
    // it stays open: opening a level again with the same window and area keeps what was prepared
    // for it. `behind` is asked at most once, and only when the look shows what lies behind.
    virtual void OpenLevel(int level, const void* window, const PixelRect& area, const MenuBackdrop& behind) = 0;
    // The background of the level's whole window; `window` has the window's size.
    virtual void PaintBackground(int level, Bitmap& window) = 0;
    // One entry into `item`, which has the entry's size; (x, y) is where it lies in its window.
    virtual void PaintEntry(int level, const MenuItemLook& entry, int x, int y, Bitmap& item) = 0;
    // The frame, over the level's whole window.
    virtual void PaintFrame(int level, Bitmap& window) = 0;
    // A level's window closed (its submenu was left, or the menu closed).
    virtual void LevelClosed(int /*level*/) {}
    // For a desktop that draws its menus itself on a screen of another dpi: what follows is painted
    // in that dpi's device pixels (fonts and frame), while measurements stay logical.
    virtual void SetPaintDpi(int /*dpi*/) {}

    // Paints a whole level into `window` (the level window's size, in the view's device pixels) for
    // a desktop that draws its menus itself: background, the visible entries one below the other
    // inside the frame, and the frame. `screen` is what the screen shows behind it (windows and the
    // menu's lower levels), at the same dpi.
    void PaintLevel(const MenuLevelView& view, const Bitmap& screen, Bitmap& window);
};

// Installs (or, with null, removes) the menu painter of a desktop, shared by every program on it.
// Where the system draws the menu windows (Windows), the painter is attached to the windows the
// system creates for the program's menus. False, with no painter installed, when the desktop
// cannot carry one.
bool SetMenuPainter(Desktop& desktop, std::shared_ptr<MenuPainter> painter);
MenuPainter* GetMenuPainter(const Desktop& desktop);

}  // namespace talvaron
