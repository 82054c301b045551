// A menu painter on Windows' own popup menus. Installing one replaces the program's import of
// TrackPopupMenu by a wrapper; while a menu is tracked, the wrapper subclasses the owner window
// (every item becomes owner-drawn, measured and drawn by the painter) and a thread hook subclasses
// each menu window as Windows creates it (its background and frame are the painter's, the
// background prepared from what lies behind the window as it shows). Everything runs on the
// thread that installed the painter; only one menu can be tracked at a time, so the per-run data
// are plain globals.
//
// The painter is attached from outside the menu component on purpose: it takes over this module's
// import of TrackPopupMenu, so every menu the program's own code tracks through that import is
// painted (PopupMenu's, and any other code of the module that calls TrackPopupMenu), while menus
// of other modules (the system edit's context menu, dialogs of the system) are left as they are.
// The saved address of the real function is also one of the three pieces (atom, hook, address)
// whose presence together says the painter is installed; without any of them the menus fall back
// to plain owner-drawn items.
#include <windows.h>

#include <algorithm>
#include <array>
#include <memory>

#include "platform/menu.h"
#include "platform/win32/menu_system.h"

namespace talvaron {

namespace {

using TrackPopupMenuFunction = BOOL(WINAPI*)(HMENU, UINT, int, int, int, HWND, const RECT*);

constexpr wchar_t kAtomName[] = L"Brimel Skin PopupMenu";
constexpr ATOM kPopupMenuClassAtom = 0x8000;
constexpr int kMaxText = 512;

struct Level {
    HWND window = nullptr;
    POINT position{};
    bool opened = false;  // the painter has prepared it
};

struct Attachment {
    std::shared_ptr<MenuPainter> painter;
    // The painter of the latest run: it stays alive while that run's windows may still ask it,
    // even if it is replaced or removed meanwhile.
    std::shared_ptr<MenuPainter> running;
    MenuMetrics metrics;  // of the window the tracked menu belongs to
    ATOM atom = 0;
    HHOOK hook = nullptr;
    TrackPopupMenuFunction real = nullptr;
    bool tracking = false;
    int levelCount = 0;
    HMENU trackedMenu = nullptr;
    HMENU initMenu = nullptr;
    std::array<Level, kMenuMaxLevels> levels;
    ~Attachment();
};

Attachment& State() {
    static Attachment state;
    return state;
}

void Detach();

// The program's module is left as it was found when the process ends.
Attachment::~Attachment() {
    if (atom || hook || real) Detach();
}

bool Attached() {
    const Attachment& s = State();
    return s.atom != 0 && s.hook != nullptr && s.real != nullptr;
}

// Finds the import slot of `function` among the imports from `dll` (name compared without regard
// to case) of the program's module and writes `replacement` into it. Nothing is changed when the
// module's headers or the addresses are not valid.
bool ReplaceImport(const char* dll, void* current, void* replacement) {
    if (!current || !replacement) return false;
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    if (!base) return false;
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0) return false;
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0 || dir.Size == 0) return false;
    bool replaced = false;
    for (auto* desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name != 0; ++desc) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + desc->Name), dll) != 0) continue;
        for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + desc->FirstThunk); thunk->u1.Function != 0; ++thunk) {
            if (reinterpret_cast<void*>(thunk->u1.Function) != current) continue;
            DWORD old = 0;
            if (!VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), PAGE_READWRITE, &old)) continue;
            thunk->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), old, &old);
            replaced = true;
        }
    }
    return replaced;
}

// --- levels

// The level number of a menu window, or -1.
int LevelOf(HWND window) {
    const Attachment& s = State();
    for (int i = 0; i < kMenuMaxLevels; ++i)
        if (window && s.levels[static_cast<std::size_t>(i)].window == window) return i;
    return -1;
}

PixelRect WindowArea(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {r.left, r.top, r.right, r.bottom};
}

// Where the client area starts inside the window.
POINT ClientOffset(HWND window) {
    RECT w{};
    GetWindowRect(window, &w);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return {origin.x - w.left, origin.y - w.top};
}

// Lets the painter prepare a level's window at `area` from what lies behind it.
void OpenLevel(int level, const PixelRect& area, bool menuShows) {
    Attachment& s = State();
    Level& l = s.levels[static_cast<std::size_t>(level)];
    l.opened = true;
    s.running->OpenLevel(level, l.window, area,
                         [menuShows](const PixelRect& a, Color fill) { return BehindMenu(a, menuShows, fill); });
}

// The level of a menu window, prepared now (with the menu already on the screen) if it was not
// when the window was about to show; -1 for a window that is no level.
int PreparedLevel(HWND window) {
    const int level = LevelOf(window);
    if (level < 0) return -1;
    Level& l = State().levels[static_cast<std::size_t>(level)];
    if (!l.opened) {
        PixelRect area = WindowArea(window);
        area = {l.position.x, l.position.y, l.position.x + area.Width(), l.position.y + area.Height()};
        OpenLevel(level, area, IsWindowVisible(window) != FALSE);
    }
    return level;
}

void PaintFrame(HWND window, HDC dc) {
    const PixelRect area = WindowArea(window);
    const int w = area.Width(), h = area.Height();
    if (w <= 0 || h <= 0) return;
    const Attachment& s = State();
    Bitmap frame(w, h);
    s.running->PaintFrame(PreparedLevel(window), frame);
    const int fw = std::min(s.metrics.FrameWidth, w), fh = std::min(s.metrics.FrameHeight, h);
    for (const PixelRect& edge : {PixelRect{0, 0, w, fh}, PixelRect{0, h - fh, w, h}, PixelRect{0, 0, fw, h},
                                  PixelRect{w - fw, 0, w, h}})
        PutBitmap(dc, edge.left, edge.top, frame, edge);
}

// --- window procedures

WNDPROC OldProc(HWND window) { return reinterpret_cast<WNDPROC>(GetPropW(window, MAKEINTATOM(State().atom))); }

void Subclass(HWND window, WNDPROC proc) {
    if (!window || OldProc(window)) return;
    const LONG_PTR old = SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    if (old) SetPropW(window, MAKEINTATOM(State().atom), reinterpret_cast<HANDLE>(old));
}

void Unsubclass(HWND window) {
    WNDPROC old = OldProc(window);
    if (!old) return;
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    RemovePropW(window, MAKEINTATOM(State().atom));
}

// The position of an item in `menu` by its command id or, for a submenu entry, its submenu handle.
int FindItem(HMENU menu, UINT_PTR id) {
    const int count = menu ? GetMenuItemCount(menu) : -1;
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        if ((sub && reinterpret_cast<UINT_PTR>(sub) == id) || GetMenuItemID(menu, i) == id) return i;
    }
    return -1;
}

// Searches the tracked menu tree for the item when the menu is not known.
bool FindItemAnywhere(HMENU menu, UINT_PTR id, HMENU& found, int& position, int depth = 0) {
    if (!menu || depth > kMenuMaxLevels) return false;
    const int at = FindItem(menu, id);
    if (at >= 0) {
        found = menu;
        position = at;
        return true;
    }
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (FindItemAnywhere(GetSubMenu(menu, i), id, found, position, depth + 1)) return true;
    return false;
}

// The entry's text and kind; its state comes with the drawing.
MenuItemLook EntryOf(HMENU menu, int position) {
    MenuItemLook entry;
    wchar_t buffer[kMaxText] = {};
    const int n = GetMenuStringW(menu, static_cast<UINT>(position), buffer, kMaxText, MF_BYPOSITION);
    for (int i = 0; i < n; ++i) entry.Text += static_cast<char16_t>(buffer[i]);
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE;
    entry.Separator =
        GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &mii) && (mii.fType & MFT_SEPARATOR) != 0;
    entry.Submenu = GetSubMenu(menu, position) != nullptr;
    return entry;
}

void MakeOwnerDrawn(HMENU menu) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_FTYPE;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii) || (mii.fType & MFT_OWNERDRAW)) continue;
        mii.fType |= MFT_OWNERDRAW;
        SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii);
    }
}

void MeasureItem(MEASUREITEMSTRUCT& mis) {
    Attachment& s = State();
    HMENU menu = nullptr;
    int position = FindItem(s.initMenu, mis.itemID);
    if (position >= 0)
        menu = s.initMenu;
    else if (!FindItemAnywhere(s.trackedMenu, mis.itemID, menu, position))
        return;
    int width = 0, height = 0;
    // Only the tracked menu's own items are on the top level; submenus are measured as below it.
    s.running->MeasureEntry(EntryOf(menu, position), menu == s.trackedMenu ? 0 : 1, width, height);
    mis.itemWidth = static_cast<UINT>(std::max(width, 0));
    mis.itemHeight = static_cast<UINT>(std::max(height, 0));
}

void DrawItem(const DRAWITEMSTRUCT& dis) {
    const Attachment& s = State();
    HMENU menu = reinterpret_cast<HMENU>(dis.hwndItem);
    const int position = FindItem(menu, dis.itemID);
    const int w = dis.rcItem.right - dis.rcItem.left, h = dis.rcItem.bottom - dis.rcItem.top;
    if (position < 0 || w <= 0 || h <= 0) return;
    HWND window = WindowFromDC(dis.hDC);
    const int level = PreparedLevel(window);
    const POINT offset = level >= 0 ? ClientOffset(window) : POINT{s.metrics.FrameWidth, s.metrics.FrameHeight};
    MenuItemLook entry = EntryOf(menu, position);
    entry.Disabled = (dis.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    entry.Checked = (dis.itemState & ODS_CHECKED) != 0;
    entry.Default = (dis.itemState & ODS_DEFAULT) != 0;
    entry.Highlighted = (dis.itemState & ODS_SELECTED) != 0;
    Bitmap item(w, h);
    s.running->PaintEntry(level, entry, dis.rcItem.left + offset.x, dis.rcItem.top + offset.y, item);
    PutBitmap(dis.hDC, dis.rcItem.left, dis.rcItem.top, item, {0, 0, w, h});
}

LRESULT CALLBACK OwnerProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
    WNDPROC old = OldProc(window);
    if (!old) return DefWindowProcW(window, msg, wp, lp);
    switch (msg) {
        case WM_INITMENUPOPUP: {
            const LRESULT result = CallWindowProcW(old, window, msg, wp, lp);
            if (!HIWORD(lp)) {  // not the system menu
                State().initMenu = reinterpret_cast<HMENU>(wp);
                MakeOwnerDrawn(reinterpret_cast<HMENU>(wp));
            }
            return result;
        }
        case WM_MEASUREITEM: {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            if (!mis || mis->CtlType != ODT_MENU) break;
            MeasureItem(*mis);
            return TRUE;
        }
        case WM_DRAWITEM: {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            if (!dis || dis->CtlType != ODT_MENU) break;
            DrawItem(*dis);
            // Windows draws nothing more over the item (no arrow of its own).
            ExcludeClipRect(dis->hDC, dis->rcItem.left, dis->rcItem.top, dis->rcItem.right, dis->rcItem.bottom);
            return TRUE;
        }
        default: break;
    }
    return CallWindowProcW(old, window, msg, wp, lp);
}

// Paints the frame over whatever the system drew of the window's border.
void RepaintFrame(HWND window) {
    if (HDC dc = GetWindowDC(window)) {
        PaintFrame(window, dc);
        ReleaseDC(window, dc);
    }
}

LRESULT CALLBACK PopupProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
    WNDPROC old = OldProc(window);
    if (!old) return DefWindowProcW(window, msg, wp, lp);
    Attachment& s = State();
    switch (msg) {
        case WM_CREATE: {
            const LRESULT result = CallWindowProcW(old, window, msg, wp, lp);
            ++s.levelCount;
            if (s.levelCount >= 1 && s.levelCount <= kMenuMaxLevels) {
                Level& level = s.levels[static_cast<std::size_t>(s.levelCount - 1)];
                level = Level();
                level.window = window;
                if (const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp)) level.position = {cs->x, cs->y};
            }
            return result;
        }
        case WM_WINDOWPOSCHANGING: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
            const int level = pos ? LevelOf(window) : -1;
            if (level < 0) break;
            Level& l = s.levels[static_cast<std::size_t>(level)];
            if (!(pos->flags & SWP_NOMOVE)) l.position = {pos->x, pos->y};
            // About to show: the screen there still holds what lies behind the menu.
            if ((pos->flags & SWP_SHOWWINDOW) && !l.opened) {
                const PixelRect now = WindowArea(window);
                const int w = (pos->flags & SWP_NOSIZE) ? now.Width() : pos->cx;
                const int h = (pos->flags & SWP_NOSIZE) ? now.Height() : pos->cy;
                OpenLevel(level, {l.position.x, l.position.y, l.position.x + w, l.position.y + h}, false);
            }
            break;
        }
        case WM_ERASEBKGND: {
            const int level = PreparedLevel(window);
            const PixelRect area = WindowArea(window);
            Bitmap background(area.Width(), area.Height());
            s.running->PaintBackground(level, background);
            RECT client{};
            GetClientRect(window, &client);
            const POINT offset = ClientOffset(window);
            PutBitmap(reinterpret_cast<HDC>(wp), 0, 0, background,
                      {offset.x, offset.y, offset.x + client.right, offset.y + client.bottom});
            return 1;
        }
        case WM_NCPAINT: {
            const LRESULT result = CallWindowProcW(old, window, msg, wp, lp);
            HDC dc = nullptr;
            if (wp > 1) {
                // The device context owns the region it is given, so it gets a copy.
                HRGN copy = CreateRectRgn(0, 0, 0, 0);
                if (copy && CombineRgn(copy, reinterpret_cast<HRGN>(wp), nullptr, RGN_COPY) != ERROR)
                    dc = GetDCEx(window, copy, DCX_WINDOW | DCX_INTERSECTRGN | DCX_CACHE);
                else if (copy)
                    DeleteObject(copy);
            }
            if (dc) {
                PaintFrame(window, dc);
                ReleaseDC(window, dc);
            } else {
                RepaintFrame(window);
            }
            return result;
        }
        case WM_PAINT: {
            // Some systems (Wine) draw the menu's border while painting its client area; the
            // frame goes over it again afterwards.
            const LRESULT result = CallWindowProcW(old, window, msg, wp, lp);
            RepaintFrame(window);
            return result;
        }
        case WM_PRINT: {
            const LRESULT result = CallWindowProcW(old, window, msg, wp, lp);
            if (lp & PRF_NONCLIENT) PaintFrame(window, reinterpret_cast<HDC>(wp));
            return result;
        }
        case WM_NCDESTROY: {
            Unsubclass(window);
            const LRESULT result = CallWindowProcW(old, window, msg, wp, lp);
            if (s.levelCount >= 1 && s.levelCount <= kMenuMaxLevels) {
                s.levels[static_cast<std::size_t>(s.levelCount - 1)] = Level();
                s.running->LevelClosed(s.levelCount - 1);
            }
            if (s.levelCount > 0) --s.levelCount;
            return result;
        }
        default: break;
    }
    return CallWindowProcW(old, window, msg, wp, lp);
}

// Subclasses every menu window created on this thread while a menu is tracked.
LRESULT CALLBACK CallWindowHook(int code, WPARAM, LPARAM lp) {
    const Attachment& s = State();
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && cwp && s.tracking && cwp->message == WM_NCCREATE &&
        static_cast<ATOM>(GetClassLongPtrW(cwp->hwnd, GCW_ATOM)) == kPopupMenuClassAtom)
        Subclass(cwp->hwnd, PopupProc);
    return 0;
}

BOOL WINAPI PaintedTrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect) {
    Attachment& s = State();
    if (!s.real || !s.painter) return FALSE;
    s.running = s.painter;
    const std::shared_ptr<MenuPainter> painter = s.running;
    const MenuSystemLook system = SystemMenuLook(owner);
    s.metrics = system.Metrics;
    painter->BeginRun(&system);
    for (Level& l : s.levels) l = Level();
    s.levelCount = 0;
    s.tracking = true;
    s.trackedMenu = menu;
    s.initMenu = menu;
    Subclass(owner, OwnerProc);
    const BOOL result = s.real(menu, flags, x, y, reserved, owner, rect);
    Unsubclass(owner);
    s.tracking = false;
    s.trackedMenu = nullptr;
    s.initMenu = nullptr;
    painter->EndRun();
    return result;
}

void* RealTrackPopupMenu() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<void*>(GetProcAddress(user32, "TrackPopupMenu")) : nullptr;
}

void Detach() {
    Attachment& s = State();
    if (s.real)
        ReplaceImport("user32.dll", reinterpret_cast<void*>(&PaintedTrackPopupMenu), reinterpret_cast<void*>(s.real));
    s.real = nullptr;
    if (s.hook) UnhookWindowsHookEx(s.hook);
    s.hook = nullptr;
    if (s.atom) GlobalDeleteAtom(s.atom);
    s.atom = 0;
    for (Level& l : s.levels) l = Level();
    s.levelCount = 0;
    s.painter.reset();
}

bool Attach(std::shared_ptr<MenuPainter> painter) {
    if (!RunningWindowsTakesMenuLook()) return false;
    Attachment& s = State();
    s.atom = GlobalAddAtomW(kAtomName);
    if (s.atom) s.hook = SetWindowsHookExW(WH_CALLWNDPROC, CallWindowHook, nullptr, GetCurrentThreadId());
    void* real = RealTrackPopupMenu();
    if (s.hook && ReplaceImport("user32.dll", real, reinterpret_cast<void*>(&PaintedTrackPopupMenu)))
        s.real = reinterpret_cast<TrackPopupMenuFunction>(real);
    if (!Attached()) {
        Detach();
        return false;
    }
    s.painter = std::move(painter);
    return true;
}

}  // namespace

bool SetMenuPainter(Desktop&, std::shared_ptr<MenuPainter> painter) {
    Detach();
    return !painter || Attach(std::move(painter));
}

MenuPainter* GetMenuPainter(const Desktop&) { return State().painter.get(); }

}  // namespace talvaron
