// The skinned look on Windows' own popup menus. The program's import of TrackPopupMenu is replaced
// by a wrapper; while a menu is tracked, the wrapper subclasses the owner window (every item becomes
// owner-drawn, measured and drawn here) and a thread hook subclasses each menu window as Windows
// creates it (its background is a panel built from a blurred copy of what lies behind it, and its
// frame is painted here). Everything runs on the thread that installed the look; only one menu can
// be tracked at a time, so the per-run data are plain globals.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/gdi/dib24.h"
#include "skin/menu_skin_system.h"

namespace talvaron {

namespace {

using TrackPopupMenuFunction = BOOL(WINAPI*)(HMENU, UINT, int, int, int, HWND, const RECT*);

constexpr wchar_t kAtomName[] = L"Brimel Skin PopupMenu";
constexpr ATOM kPopupMenuClassAtom = 0x8000;
constexpr int kMaxLevels = 20;
constexpr int kMaxText = 512;

struct Level {
    HWND window = nullptr;
    POINT position{};
    bool built = false;
    Bitmap panel;
    HMENU lastMenu = nullptr;
};

struct SkinState {
    MenuSkinLook look;
    MenuMetrics metrics;
    ATOM atom = 0;
    HHOOK hook = nullptr;
    TrackPopupMenuFunction real = nullptr;
    bool tracking = false;
    int levelCount = 0;
    int minWidth = 0;
    HMENU trackedMenu = nullptr;
    HMENU initMenu = nullptr;
    std::array<Level, kMaxLevels> levels;
    ~SkinState();
};

SkinState& State() {
    static SkinState state;
    return state;
}

void Detach();

// The skin leaves the program's module as it found it when the process ends.
SkinState::~SkinState() {
    if (atom || hook || real) Detach();
}

bool WindowsVersionSupported() {
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return false;
    // GetVersionEx reports the version the program was made for, not the one it runs on.
    auto get = reinterpret_cast<RtlGetVersionFunction>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (!get) return false;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (get(&info) != 0) return false;
    return MenuSkinVersionSupported(info.dwPlatformId == VER_PLATFORM_WIN32_NT, info.dwMajorVersion, info.dwMinorVersion);
}

MenuMetrics SystemMetrics() {
    MenuMetrics m;
    m.MenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
    m.MenuHeight = GetSystemMetrics(SM_CYMENU);
    m.CheckWidth = GetSystemMetrics(SM_CXMENUCHECK);
    m.FrameWidth = GetSystemMetrics(SM_CXDLGFRAME);
    m.FrameHeight = GetSystemMetrics(SM_CYDLGFRAME);
    return m;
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

// --- pictures onto device contexts

// A bitmap's rows padded to whole 32-bit words, as device-independent bitmaps keep them.
std::vector<BYTE> DibRows(const Bitmap& b, BITMAPINFO& info) {
    const std::size_t stride = Dib24Stride(b.width);
    std::vector<BYTE> rows(stride * static_cast<std::size_t>(b.height));
    for (int y = 0; y < b.height; ++y)
        std::memcpy(rows.data() + stride * y, b.Row(y), static_cast<std::size_t>(b.width) * 3);
    info = Dib24Info(b.width, b.height);
    return rows;
}

// Copies the w x h area at (sx, sy) of `b` to (dx, dy) of the device context.
void PutBitmap(HDC dc, int dx, int dy, const Bitmap& b, int sx, int sy, int w, int h) {
    if (b.Empty() || w <= 0 || h <= 0) return;
    BITMAPINFO info;
    const std::vector<BYTE> rows = DibRows(b, info);
    // Top-down pictures count the source rows from the top.
    StretchDIBits(dc, dx, dy, w, h, sx, sy, w, h, rows.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

// A 24-bit top-down section of w x h pixels on the memory context; its rows in `bits`.
HBITMAP SelectSection(HDC memory, int w, int h, void*& bits) {
    BITMAPINFO info = Dib24Info(w, h);
    bits = nullptr;
    HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib && !bits) {
        DeleteObject(dib);
        dib = nullptr;
    }
    if (dib) SelectObject(memory, dib);
    return dib;
}

// Copies the rectangle r of a section `stride` bytes a row into (dx, dy) of `out`.
void CopySection(const BYTE* bits, std::size_t stride, const RECT& r, Bitmap& out, int dx, int dy) {
    for (int row = r.top; row < r.bottom; ++row)
        std::memcpy(out.Row(dy + row - r.top) + static_cast<std::size_t>(dx) * 3,
                    bits + stride * row + static_cast<std::size_t>(r.left) * 3,
                    static_cast<std::size_t>(r.right - r.left) * 3);
}

// What the screen shows in the w x h area at (x, y). False when the system gave nothing (no screen
// context, or the copy failed).
bool ScreenArea(int x, int y, int w, int h, Bitmap& out) {
    out = Bitmap(w, h);
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP dib = memory ? SelectSection(memory, w, h, bits) : nullptr;
    bool copied = false;
    if (dib) {
        copied = BitBlt(memory, 0, 0, w, h, screen, x, y, SRCCOPY) != FALSE;
        GdiFlush();
        if (copied) CopySection(static_cast<BYTE*>(bits), Dib24Stride(w), RECT{0, 0, w, h}, out, 0, 0);
    }
    if (memory) DeleteDC(memory);
    if (dib) DeleteObject(dib);
    ReleaseDC(nullptr, screen);
    return copied;
}

bool AllBlack(const Bitmap& b) {
    return std::all_of(b.pixels.begin(), b.pixels.end(), [](std::uint8_t v) { return v == 0; });
}

// The part of one of the program's windows that lies in `area` (screen coordinates), drawn by the
// window itself into `out` (whose origin is the area's corner); only what the window's shape keeps.
// False when nothing of the window lies there or it could not be drawn.
bool CopyOwnWindow(HWND window, const RECT& area, Bitmap& out) {
    RECT wr{}, common{};
    if (!GetWindowRect(window, &wr) || !IntersectRect(&common, &wr, &area)) return false;
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    HDC screen = GetDC(nullptr);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    if (screen) ReleaseDC(nullptr, screen);
    if (!memory) return false;
    void* bits = nullptr;
    HBITMAP dib = SelectSection(memory, w, h, bits);
    bool drawn = dib && PrintWindow(window, memory, 0);
    GdiFlush();
    if (drawn) {
        // The window's shape, cut to the area, in window coordinates.
        HRGN keep = CreateRectRgn(common.left - wr.left, common.top - wr.top, common.right - wr.left, common.bottom - wr.top);
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        if (keep && shape && GetWindowRgn(window, shape) != ERROR) CombineRgn(keep, keep, shape, RGN_AND);
        const DWORD size = keep ? GetRegionData(keep, 0, nullptr) : 0;
        std::vector<BYTE> data(size);
        if (size && GetRegionData(keep, size, reinterpret_cast<RGNDATA*>(data.data()))) {
            const auto* header = reinterpret_cast<const RGNDATAHEADER*>(data.data());
            const auto* rects = reinterpret_cast<const RECT*>(data.data() + header->dwSize);
            for (DWORD i = 0; i < header->nCount; ++i)
                CopySection(static_cast<BYTE*>(bits), Dib24Stride(w), rects[i], out,
                            rects[i].left + wr.left - area.left, rects[i].top + wr.top - area.top);
        }
        if (keep) DeleteObject(keep);
        if (shape) DeleteObject(shape);
    }
    DeleteDC(memory);
    if (dib) DeleteObject(dib);
    return drawn;
}

bool IsMenuWindow(HWND window) {
    return static_cast<ATOM>(GetClassLongPtrW(window, GCW_ATOM)) == kPopupMenuClassAtom;
}

// What the program's own windows show in the w x h area at (x, y), each drawn by itself, back to
// front, over the menu's background colour. False when none of them lies there.
bool OwnWindowsArea(int x, int y, int w, int h, Color background, Bitmap& out) {
    out = Bitmap(w, h, background);
    const RECT area{x, y, x + w, y + h};
    bool any = false;
    HWND top = GetTopWindow(nullptr);
    for (HWND window = top ? GetWindow(top, GW_HWNDLAST) : nullptr; window; window = GetWindow(window, GW_HWNDPREV)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId() || !IsWindowVisible(window) || IsIconic(window) || IsMenuWindow(window))
            continue;
        any = CopyOwnWindow(window, area, out) || any;
    }
    return any;
}

// What lies behind a menu level about to show in the area: the screen there, unless the system
// cannot give it (or gives nothing but black, as an unreadable screen does, or the menu already
// shows there); then the program's own windows drawn afresh; else the plain background colour.
Bitmap BehindMenu(int x, int y, int w, int h, bool menuShows, Color background) {
    Bitmap behind;
    if (!menuShows && ScreenArea(x, y, w, h, behind) && !AllBlack(behind)) return behind;
    if (OwnWindowsArea(x, y, w, h, background, behind)) return behind;
    return Bitmap(w, h, background);
}

// --- levels

Level* LevelOf(HWND window) {
    for (Level& l : State().levels)
        if (l.window == window) return &l;
    return nullptr;
}

// Where the client area starts inside the window.
POINT ClientOffset(HWND window) {
    RECT w{};
    GetWindowRect(window, &w);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return {origin.x - w.left, origin.y - w.top};
}

// Builds the level's panel for its window at `area` from what lies behind it.
void BuildPanel(Level& level, const RECT& area, bool menuShows) {
    level.built = true;
    const int w = area.right - area.left, h = area.bottom - area.top;
    const SkinState& s = State();
    if (w <= 0 || h <= 0 || (s.look.BackgroundWeight >= 256 && s.look.Background.Empty())) return;
    const Bitmap behind = s.look.BackgroundWeight < 256
                              ? BehindMenu(area.left, area.top, w, h, menuShows, s.look.Style.BackgroundColor)
                              : Bitmap(w, h);
    BuildMenuPanel(s.look, behind, 0, 0, w, h, level.panel);
}

// The level's panel; built now (with the menu already on the screen) if it was not when the
// menu window was about to show.
const Bitmap* PanelOf(HWND window) {
    Level* level = LevelOf(window);
    if (!level) return nullptr;
    if (!level->built) {
        RECT r{};
        GetWindowRect(window, &r);
        OffsetRect(&r, level->position.x - r.left, level->position.y - r.top);
        BuildPanel(*level, r, IsWindowVisible(window) != FALSE);
    }
    return level->panel.Empty() ? nullptr : &level->panel;
}

void PaintFrame(HWND window, HDC dc) {
    RECT r{};
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    const SkinState& s = State();
    Bitmap frame(w, h);
    DrawMenuFrame(s.look, s.metrics, PanelOf(window), frame);
    const int fw = std::min(s.metrics.FrameWidth, w), fh = std::min(s.metrics.FrameHeight, h);
    PutBitmap(dc, 0, 0, frame, 0, 0, w, fh);
    PutBitmap(dc, 0, h - fh, frame, 0, h - fh, w, fh);
    PutBitmap(dc, 0, 0, frame, 0, 0, fw, h);
    PutBitmap(dc, w - fw, 0, frame, w - fw, 0, fw, h);
}

// --- window procedures

WNDPROC OldProc(HWND window) {
    return reinterpret_cast<WNDPROC>(GetPropW(window, MAKEINTATOM(State().atom)));
}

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
    if (!menu || depth > kMaxLevels) return false;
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

std::u16string ItemText(HMENU menu, int position) {
    wchar_t buffer[kMaxText] = {};
    const int n = GetMenuStringW(menu, static_cast<UINT>(position), buffer, kMaxText, MF_BYPOSITION);
    std::u16string text;
    for (int i = 0; i < n; ++i) text += static_cast<char16_t>(buffer[i]);
    return text;
}

bool IsSeparator(HMENU menu, int position) {
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE;
    return GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &mii) && (mii.fType & MFT_SEPARATOR) != 0;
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
    SkinState& s = State();
    HMENU menu = nullptr;
    int position = FindItem(s.initMenu, mis.itemID);
    if (position >= 0)
        menu = s.initMenu;
    else if (!FindItemAnywhere(s.trackedMenu, mis.itemID, menu, position))
        return;
    int width = 0, height = 0;
    MeasureMenuSkinItem(s.look, s.metrics, ItemText(menu, position), IsSeparator(menu, position),
                        menu == s.trackedMenu ? s.minWidth : 0, width, height);
    mis.itemWidth = static_cast<UINT>(width);
    mis.itemHeight = static_cast<UINT>(height);
}

void DrawItem(const DRAWITEMSTRUCT& dis) {
    const SkinState& s = State();
    HMENU menu = reinterpret_cast<HMENU>(dis.hwndItem);
    const int position = FindItem(menu, dis.itemID);
    const int w = dis.rcItem.right - dis.rcItem.left, h = dis.rcItem.bottom - dis.rcItem.top;
    if (position < 0 || w <= 0 || h <= 0) return;
    HWND window = WindowFromDC(dis.hDC);
    const Bitmap* panel = nullptr;
    POINT offset{s.metrics.FrameWidth, s.metrics.FrameHeight};
    if (Level* level = window ? LevelOf(window) : nullptr) {
        level->lastMenu = menu;
        panel = PanelOf(window);
        offset = ClientOffset(window);
    }
    MenuItemLook state;
    state.Text = ItemText(menu, position);
    state.Separator = IsSeparator(menu, position);
    state.Disabled = (dis.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    state.Checked = (dis.itemState & ODS_CHECKED) != 0;
    state.Default = (dis.itemState & ODS_DEFAULT) != 0;
    state.Highlighted = (dis.itemState & ODS_SELECTED) != 0;
    state.Submenu = GetSubMenu(menu, position) != nullptr;
    Bitmap item(w, h);
    DrawMenuSkinItem(s.look, state, panel, dis.rcItem.left + offset.x, dis.rcItem.top + offset.y, item);
    PutBitmap(dis.hDC, dis.rcItem.left, dis.rcItem.top, item, 0, 0, w, h);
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

LRESULT CALLBACK PopupProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
    WNDPROC old = OldProc(window);
    if (!old) return DefWindowProcW(window, msg, wp, lp);
    SkinState& s = State();
    switch (msg) {
        case WM_CREATE: {
            const LRESULT result = CallWindowProcW(old, window, msg, wp, lp);
            ++s.levelCount;
            if (s.levelCount >= 1 && s.levelCount <= kMaxLevels) {
                Level& level = s.levels[static_cast<std::size_t>(s.levelCount - 1)];
                level = Level();
                level.window = window;
                if (const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp)) level.position = {cs->x, cs->y};
            }
            return result;
        }
        case WM_WINDOWPOSCHANGING: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
            Level* level = pos ? LevelOf(window) : nullptr;
            if (!level) break;
            if (!(pos->flags & SWP_NOMOVE)) level->position = {pos->x, pos->y};
            // About to show: the screen there still holds what lies behind the menu.
            if ((pos->flags & SWP_SHOWWINDOW) && !level->built) {
                RECT r{};
                GetWindowRect(window, &r);
                SIZE size{r.right - r.left, r.bottom - r.top};
                if (!(pos->flags & SWP_NOSIZE)) size = {pos->cx, pos->cy};
                BuildPanel(*level, RECT{level->position.x, level->position.y, level->position.x + size.cx,
                                        level->position.y + size.cy}, false);
            }
            break;
        }
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(wp);
            RECT client{};
            GetClientRect(window, &client);
            if (const Bitmap* panel = PanelOf(window)) {
                const POINT offset = ClientOffset(window);
                PutBitmap(dc, 0, 0, *panel, offset.x, offset.y, client.right, client.bottom);
            } else {
                const Color c = s.look.Style.BackgroundColor;
                HBRUSH brush = CreateSolidBrush(RGB(RedOf(c), GreenOf(c), BlueOf(c)));
                FillRect(dc, &client, brush);
                DeleteObject(brush);
            }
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
            if (!dc) dc = GetWindowDC(window);
            if (dc) {
                PaintFrame(window, dc);
                ReleaseDC(window, dc);
            }
            return result;
        }
        case WM_PAINT: {
            // Some systems (Wine) draw the menu's border while painting its client area; the
            // frame goes over it again afterwards.
            const LRESULT result = CallWindowProcW(old, window, msg, wp, lp);
            if (HDC dc = GetWindowDC(window)) {
                PaintFrame(window, dc);
                ReleaseDC(window, dc);
            }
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
            if (s.levelCount >= 1 && s.levelCount <= kMaxLevels) s.levels[static_cast<std::size_t>(s.levelCount - 1)] = Level();
            if (s.levelCount > 0) --s.levelCount;
            return result;
        }
        default: break;
    }
    return CallWindowProcW(old, window, msg, wp, lp);
}

// Subclasses every menu window created on this thread while a menu is tracked.
LRESULT CALLBACK CallWindowHook(int code, WPARAM, LPARAM lp) {
    SkinState& s = State();
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code == HC_ACTION && cwp && s.tracking && cwp->message == WM_NCCREATE &&
        static_cast<ATOM>(GetClassLongPtrW(cwp->hwnd, GCW_ATOM)) == kPopupMenuClassAtom)
        Subclass(cwp->hwnd, PopupProc);
    return 0;
}

BOOL WINAPI SkinnedTrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect) {
    SkinState& s = State();
    if (!s.real) return FALSE;
    for (Level& l : s.levels) l = Level();
    s.levelCount = 0;
    s.tracking = true;
    s.trackedMenu = menu;
    s.initMenu = menu;
    Subclass(owner, OwnerProc);
    const BOOL result = s.real(menu, flags, x, y, reserved, owner, rect);
    Unsubclass(owner);
    s.tracking = false;
    s.minWidth = 0;
    s.trackedMenu = nullptr;
    s.initMenu = nullptr;
    return result;
}

void* RealTrackPopupMenu() {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<void*>(GetProcAddress(user32, "TrackPopupMenu")) : nullptr;
}

void Detach() {
    SkinState& s = State();
    if (s.real) ReplaceImport("user32.dll", reinterpret_cast<void*>(&SkinnedTrackPopupMenu), reinterpret_cast<void*>(s.real));
    s.real = nullptr;
    if (s.hook) UnhookWindowsHookEx(s.hook);
    s.hook = nullptr;
    if (s.atom) GlobalDeleteAtom(s.atom);
    s.atom = 0;
    for (Level& l : s.levels) l = Level();
    s.look = MenuSkinLook();
    s.levelCount = 0;
    s.minWidth = 0;
}

}  // namespace

bool AttachSystemMenuSkin(const MenuSkinLook& look) {
    DetachSystemMenuSkin();
    if (!WindowsVersionSupported()) return false;
    SkinState& s = State();
    s.look = look;
    s.metrics = SystemMetrics();
    s.atom = GlobalAddAtomW(kAtomName);
    if (s.atom) s.hook = SetWindowsHookExW(WH_CALLWNDPROC, CallWindowHook, nullptr, GetCurrentThreadId());
    void* real = RealTrackPopupMenu();
    if (s.hook && ReplaceImport("user32.dll", real, reinterpret_cast<void*>(&SkinnedTrackPopupMenu)))
        s.real = reinterpret_cast<TrackPopupMenuFunction>(real);
    if (!SystemMenuSkinAttached()) {
        Detach();
        return false;
    }
    return true;
}

void DetachSystemMenuSkin() { Detach(); }

bool SystemMenuSkinAttached() {
    const SkinState& s = State();
    return s.atom != 0 && s.hook != nullptr && s.real != nullptr;
}

void SetSystemMenuMinWidth(int width) {
    if (SystemMenuSkinAttached()) State().minWidth = MenuMinItemWidth(width, State().metrics);
}

}  // namespace talvaron
