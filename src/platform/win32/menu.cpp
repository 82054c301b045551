// Popup menus as real Windows menus: each showing builds a menu tree from the items, tracks it
// with TrackPopupMenu for a hidden owner window of its own, and destroys it again. The chosen
// entry comes back as the WM_COMMAND the system posts to the owner, so its OnClick runs from the
// message loop after Popup has returned.
//
// TrackPopupMenu is called plainly, through this module's import of it: an installed menu painter
// takes over exactly that import (menu_painter.cpp).
#include "platform/menu.h"

#include <oleacc.h>

#include <algorithm>
#include <deque>
#include <string>

#include "platform/win32/hidden_window.h"
#include "platform/win32/dpi.h"
#include "platform/win32/menu_system.h"

namespace talvaron {

using namespace shellwin;

namespace {

constexpr wchar_t kOwnerClass[] = L"TalvaronPopupMenuOwner";
constexpr UINT kFirstCommand = 1;

// The item data of one entry of a shown menu. A screen reader names an owner-drawn entry by the
// MSAAMENUINFO its item data begins with (read from this program's memory; the menu string alone
// is not used for owner-drawn entries), and reads the check mark from the entry's MFS_CHECKED.
// Plain entries carry it too: an installed menu painter makes every entry owner-drawn as the menu
// shows.
struct EntryData {
    MSAAMENUINFO msaa;  // first, as the reader expects
    MenuItem* item;
};

}  // namespace

struct PopupMenu::Impl {
    PopupMenu* menu = nullptr;
    HWND owner = nullptr;
    // The entries of the latest showing by command id (id - kFirstCommand); their commands may
    // still be on their way to the owner after the menu has closed.
    std::vector<MenuItem*> commands;
    // The item data and the readers' texts of the latest showing (a deque keeps their addresses).
    std::deque<EntryData> entries;
    std::deque<std::wstring> texts;
    bool tracking = false;

    ULONG_PTR DataOf(MenuItem& item);

    static LRESULT CALLBACK OwnerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HMENU Build(MenuItem& parent);
    void Command(UINT id);
    void Measure(MEASUREITEMSTRUCT& mis);
    void Draw(const DRAWITEMSTRUCT& dis);
};

LRESULT CALLBACK PopupMenu::Impl::OwnerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Impl* impl = AttachedObject<Impl>(wnd, msg, lParam);
    return impl ? impl->Handle(wnd, msg, wParam, lParam) : DefWindowProcW(wnd, msg, wParam, lParam);
}

LRESULT PopupMenu::Impl::Handle(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
            if (HIWORD(wParam) == 0 && lParam == 0) {
                Command(LOWORD(wParam));
                return 0;
            }
            break;
        case WM_MEASUREITEM: {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (mis->CtlType == ODT_MENU) {
                Measure(*mis);
                return TRUE;
            }
            break;
        }
        case WM_DRAWITEM: {
            auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (dis->CtlType == ODT_MENU) {
                Draw(*dis);
                return TRUE;
            }
            break;
        }
        default: break;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

ULONG_PTR PopupMenu::Impl::DataOf(MenuItem& item) {
    const std::wstring& text = texts.emplace_back(item.IsSeparator() ? std::wstring() : std::wstring(Wide(item.Caption)));
    EntryData& data = entries.emplace_back();
    data.msaa.dwMSAASignature = MSAA_MENU_SIG;
    data.msaa.cchWText = static_cast<DWORD>(text.size());
    data.msaa.pszWText = const_cast<wchar_t*>(text.c_str());
    data.item = &item;
    return reinterpret_cast<ULONG_PTR>(&data);
}

HMENU PopupMenu::Impl::Build(MenuItem& parent) {
    HMENU h = CreatePopupMenu();
    if (!h) return nullptr;
    for (const auto& child : parent.Items()) {
        MenuItem& item = *child;
        if (!item.Visible) continue;
        if (item.IsSeparator()) {
            if (menu->OwnerDraw) {
                MENUITEMINFOW mii{};
                mii.cbSize = sizeof mii;
                mii.fMask = MIIM_FTYPE | MIIM_DATA;
                mii.fType = MFT_SEPARATOR | MFT_OWNERDRAW;
                mii.dwItemData = DataOf(item);
                InsertMenuItemW(h, GetMenuItemCount(h), TRUE, &mii);
            } else {
                AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
            }
            continue;
        }
        HMENU sub = nullptr;
        UINT_PTR id = 0;
        if (item.Count() != 0) {
            sub = Build(item);
            if (!sub) continue;
        } else {
            commands.push_back(&item);
            id = kFirstCommand + commands.size() - 1;
        }
        if (menu->OwnerDraw) {
            // Owner-drawn, and still with its text, for anyone who reads the menu.
            MENUITEMINFOW mii{};
            mii.cbSize = sizeof mii;
            mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA | MIIM_STRING | (sub ? MIIM_SUBMENU : 0u);
            mii.fType = MFT_OWNERDRAW;
            mii.fState = (item.Enabled ? 0u : MFS_GRAYED) | (item.Checked ? MFS_CHECKED : 0u);
            mii.wID = static_cast<UINT>(id);
            mii.hSubMenu = sub;
            mii.dwItemData = DataOf(item);
            mii.dwTypeData = const_cast<wchar_t*>(Wide(item.Caption));
            InsertMenuItemW(h, GetMenuItemCount(h), TRUE, &mii);
            continue;
        }
        const UINT state = (item.Enabled ? 0u : MF_GRAYED) | (item.Checked ? MF_CHECKED : 0u);
        if (sub)
            AppendMenuW(h, MF_STRING | MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), Wide(item.Caption));
        else
            AppendMenuW(h, MF_STRING | state, id, Wide(item.Caption));
        // The reader's data also on a plain entry: an installed painter makes it owner-drawn.
        MENUITEMINFOW data{};
        data.cbSize = sizeof data;
        data.fMask = MIIM_DATA;
        data.dwItemData = DataOf(item);
        SetMenuItemInfoW(h, static_cast<UINT>(GetMenuItemCount(h) - 1), TRUE, &data);
    }
    return h;
}

void PopupMenu::Impl::Command(UINT id) {
    if (id < kFirstCommand || id - kFirstCommand >= commands.size()) return;
    MenuItem* item = commands[id - kFirstCommand];
    // The tree may have changed since the menu was shown: only an entry that is still in it, and
    // still one the user could choose, runs.
    bool present = false;
    menu->Items.ForEach([&](MenuItem& each) { present = present || &each == item; });
    if (!present || !IsChoosable(menu->Items, *item)) return;
    if (item->OnClick) item->OnClick(*item);
}

void PopupMenu::Impl::Measure(MEASUREITEMSTRUCT& mis) {
    const auto* data = reinterpret_cast<const EntryData*>(mis.itemData);
    MenuItem* item = data ? data->item : nullptr;
    if (!item) return;
    int width = 0, height = 0;
    menu->MeasureItem(*item, width, height);
    mis.itemWidth = static_cast<UINT>(std::max(width, 0));
    mis.itemHeight = static_cast<UINT>(std::max(height, 0));
}

// The plain look of an owner-drawn entry: the system's menu colours, a highlight bar, a tick
// for a checked entry, grey text for a disabled one.
void PopupMenu::Impl::Draw(const DRAWITEMSTRUCT& dis) {
    const auto* data = reinterpret_cast<const EntryData*>(dis.itemData);
    MenuItem* item = data ? data->item : nullptr;
    if (!item) return;
    HDC dc = dis.hDC;
    RECT r = dis.rcItem;
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    const bool grayed = (dis.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected && !item->IsSeparator() ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (item->IsSeparator()) {
        RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    const COLORREF text = grayed ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    if (dis.itemState & ODS_CHECKED) {
        HPEN pen = CreatePen(PS_SOLID, 1, text);
        HGDIOBJ old = SelectObject(dc, pen);
        const int y = r.top + (r.bottom - r.top - 7) / 2 + 2;
        for (int i = 0; i < 3; ++i) {
            POINT tick[3] = {{r.left + 4, y + i}, {r.left + 6, y + 2 + i}, {r.left + 11, y - 3 + i}};
            Polyline(dc, tick, 3);
        }
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    LOGFONTW menuFont{};
    HFONT font = SystemMenuFont(static_cast<UINT>(WindowDpi(owner)), menuFont) ? CreateFontIndirectW(&menuFont) : nullptr;
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    RECT tr{r.left + 22, r.top, r.right - 12, r.bottom};
    DrawTextW(dc, Wide(item->Caption), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_EXPANDTABS | DT_END_ELLIPSIS);
    if (font) {
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
}

PopupMenu::PopupMenu(Desktop& desktop) : desktop_(desktop), impl_(std::make_unique<Impl>()) {
    impl_->menu = this;
    if (RegisterOwnClass(kOwnerClass, &Impl::OwnerProc)) impl_->owner = CreateHiddenWindow(kOwnerClass, L"", impl_.get());
}

PopupMenu::~PopupMenu() {
    if (impl_->tracking) EndMenu();
    if (impl_->owner) {
        SetWindowLongPtrW(impl_->owner, GWLP_USERDATA, 0);
        DestroyWindow(impl_->owner);
    }
}

void PopupMenu::Popup(int x, int y) {
    if (open_ || !impl_->owner) return;
    position_ = {x, y};
    impl_->commands.clear();
    impl_->entries.clear();
    impl_->texts.clear();
    HMENU h = impl_->Build(Items);
    if (!h) return;
    open_ = true;
    // A menu only closes on a click elsewhere when its owner is in the foreground; opened from
    // the notification area, the foreground belongs to the shell, so the owner takes it first.
    DWORD pid = 0;
    HWND foreground = GetForegroundWindow();
    if (!foreground || !GetWindowThreadProcessId(foreground, &pid) || pid != GetCurrentProcessId())
        SetForegroundWindow(impl_->owner);
    impl_->tracking = true;
    const POINT at = ScreenToDevice(x, y);
    ::TrackPopupMenu(h, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, impl_->owner, nullptr);
    impl_->tracking = false;
    // Lets the system finish the menu's switch of the foreground before anything else happens.
    PostMessageW(impl_->owner, WM_NULL, 0, 0);
    DestroyMenu(h);
    open_ = false;
}

bool PopupMenu::Choose(std::string_view name) {
    if (!open_) return false;
    MenuItem* item = Items.Find(name);
    if (!item || !IsChoosable(Items, *item)) return false;
    auto it = std::find(impl_->commands.begin(), impl_->commands.end(), item);
    if (it == impl_->commands.end()) return false;
    // As a click does: the command is posted and the menu closes.
    const UINT id = kFirstCommand + static_cast<UINT>(it - impl_->commands.begin());
    if (!PostMessageW(impl_->owner, WM_COMMAND, MAKEWPARAM(id, 0), 0)) return false;
    EndMenu();
    return true;
}

void PopupMenu::Dismiss() {
    if (open_) EndMenu();
}

}  // namespace talvaron
