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
    std::function<void(MenuItem&)> OnClick;
    // Asked for an item's size before the menu is shown; width and height come in with the
    // plain menu's size.
    std::function<void(MenuItem&, int& width, int& height)> OnMeasure;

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
    // The highlighted entry (null when none) and the open submenus, outermost first.
    MenuItem* Highlighted() const { return highlighted_; }
    const std::vector<MenuItem*>& OpenSubmenus() const { return submenus_; }
    // The size of one item as the menu lays it out: by the desktop's menu painter when one is
    // installed, otherwise the plain size, then OnMeasure when OwnerDraw is set.
    void MeasureItem(MenuItem& item, int& width, int& height) const;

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

// A look for popup menus attached from outside the menu component (the program's own menu style).
// While one is installed on a desktop, the open menus of every program on it are measured and
// painted by it instead of the plain look; the OwnerDraw measurements are not asked.
class MenuPainter {
public:
    virtual ~MenuPainter() = default;
    // A menu run starts before anything of it is measured, and ends once it has closed.
    virtual void BeginRun(const PopupMenu&) {}
    virtual void EndRun(const PopupMenu&) {}
    // The size of one item of level `level` (0 = top).
    virtual void MeasureItem(const PopupMenu& menu, const MenuItem& item, int level, int& width, int& height) = 0;
    // The width of a level window's frame around its items.
    virtual int FrameThickness() const = 0;
    // Paints one level into `window`, which has the level window's size. `screen` is what the
    // screen shows behind it (windows and the menu's lower levels).
    virtual void PaintLevel(const MenuLevelView& view, const Bitmap& screen, Bitmap& window) = 0;
    // A level's window closed (its submenu was left, or the menu closed).
    virtual void LevelClosed(int /*level*/) {}
};

// Installs (or, with null, removes) the menu painter of a desktop, shared by every program on it.
// False when the desktop's menus are drawn by the system and cannot take a painter (a real
// Windows desktop, where a look attaches to the system's menu windows instead).
bool SetMenuPainter(Desktop& desktop, std::shared_ptr<MenuPainter> painter);
MenuPainter* GetMenuPainter(const Desktop& desktop);

}  // namespace talvaron
