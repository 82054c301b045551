// The edits, the list box and the list view as the system's own child windows (EDIT, LISTBOX,
// SysListView32) on their form's window: the user gets the caret, selection, clipboard and
// scrolling of the system's controls. The objects keep the same state as on the in-memory
// desktop (text, rows, selection, focus) and run the same events: an edit's OnKeyPress sees each
// typed character before the control does and may discard it, OnChange follows every change of
// the text, a list box's OnClick follows the user's choice of a row.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>

#include "platform/controls.h"
#include "platform/gdi/dib24.h"
#include "platform/win32/win32_window.h"

namespace talvaron {

namespace {

constexpr UINT_PTR kSubclassId = 0x7A1;

// What the system needs for one control.
struct ControlWindow {
    HWND window = nullptr;
    HBRUSH background = nullptr;
    Color backgroundColor = 0;
    HFONT font = nullptr;
    long long fontKey = -1;  // charset, pixel height and weight of the font made
    HIMAGELIST images = nullptr;
    bool settingText = false;  // a change the program made itself (no echo back)
    bool textFromWindow = false;  // the user's change, which the window already shows
    bool rowsChanged = true;   // a list view's rows differ from the system's
};

std::map<const Control*, ControlWindow>& ControlWindows() {
    static std::map<const Control*, ControlWindow> windows;
    return windows;
}

std::map<HWND, Control*>& ControlsByWindow() {
    static std::map<HWND, Control*> controls;
    return controls;
}

ControlWindow* WindowState(const Control* control) {
    auto it = ControlWindows().find(control);
    return it == ControlWindows().end() ? nullptr : &it->second;
}

HWND HandleOf(const Control* control) {
    ControlWindow* w = WindowState(control);
    return w ? w->window : nullptr;
}

void EnsureCommonControls() {
    static bool done = false;
    if (done) return;
    done = true;
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&init);
}

LRESULT CALLBACK ControlProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data);

HWND CreateControlWindow(Control* control, const wchar_t* className, DWORD style) {
    EnsureCommonControls();
    HWND parent = WindowOf(control->Parent());
    if (!parent) return nullptr;
    const DWORD shown = control->Visible() ? WS_VISIBLE : 0;
    HWND window = CreateWindowExW(0, className, L"", WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | shown | style, 0, 0, 0, 0,
                                  parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return nullptr;
    ControlWindows()[control].window = window;
    ControlsByWindow()[window] = control;
    SetWindowSubclass(window, ControlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(control));
    // In front of the form's own pictures.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return window;
}

// The font of the control's TextFont, pixel for pixel at its dpi.
void ApplyFont(ControlWindow& w, const TextFont& font) {
    const long long key = (static_cast<long long>(font.charset) * 100000 + PixelHeightOf(font)) * 2 + (font.bold ? 1 : 0);
    if (key == w.fontKey && w.font) return;
    HFONT made = CreateFontW(-PixelHeightOf(font), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                             FALSE, static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    if (!made) return;
    SendMessageW(w.window, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
    if (w.font) DeleteObject(w.font);
    w.font = made;
    w.fontKey = key;
    // An edit's text line is centred in its box for the new font's height.
    SetWindowPos(w.window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The height of a line of the control's font, in device pixels (0 when it cannot be told).
int LineHeight(const ControlWindow& w) {
    if (!w.font) return 0;
    HDC dc = GetDC(w.window);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, w.font);
    TEXTMETRICW tm{};
    const BOOL got = GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(w.window, dc);
    return got ? tm.tmHeight : 0;
}

std::u16string WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Utf16(text);
}

// A 24-bit bitmap the system can copy into an image list.
HBITMAP MakeBitmap(const Bitmap& picture) {
    BITMAPINFO info = Dib24Info(picture.width, picture.height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    const std::size_t row = static_cast<std::size_t>(picture.width) * 3;
    const std::size_t stride = Dib24Stride(picture.width);
    for (int y = 0; y < picture.height; ++y)
        std::copy(picture.Row(y), picture.Row(y) + row, static_cast<std::uint8_t*>(bits) + stride * y);
    return bitmap;
}

void FillListView(HWND window, ControlWindow& w, const ListView& view);
void ApplyListViewColours(HWND window, Color back, Color text);

}  // namespace

// ---- Control

Control::Control(Form& parent) : Surface(parent) {
    // The system's control keeps its logical place and font size on a screen of another dpi.
    Surface.OnDpiChanged = [this] {
        Reflect(Change::Bounds);
        Invalidate();
    };
}

void Control::ReleaseBackend() {
    ControlWindow* w = WindowState(this);
    if (!w) return;
    if (w->window) {
        ControlsByWindow().erase(w->window);
        RemoveWindowSubclass(w->window, ControlProc, kSubclassId);
        DestroyWindow(w->window);
    }
    if (w->background) DeleteObject(w->background);
    if (w->font) DeleteObject(w->font);
    if (w->images) ImageList_Destroy(w->images);
    ControlWindows().erase(this);
}

// The child window follows the control's state.
void Control::Reflect(Change change) {
    HWND window = HandleOf(this);
    if (!window) return;
    switch (change) {
    case Change::Bounds:
        {
            const int dpi = Parent().Dpi();
            MoveWindow(window, ToDevice(Left(), dpi), ToDevice(Top(), dpi), ToDevice(Left() + Width(), dpi) - ToDevice(Left(), dpi),
                       ToDevice(Top() + Height(), dpi) - ToDevice(Top(), dpi), TRUE);
        }
        break;
    case Change::Visible:
        ShowWindow(window, Visible() ? SW_SHOWNA : SW_HIDE);
        break;
    case Change::Enabled:
        EnableWindow(window, enabled_);
        break;
    case Change::Focus:
        if (Focused()) {
            if (GetFocus() != window) ::SetFocus(window);
        } else if (GetFocus() == window) {
            // The focus went to the form's own drawn controls: the form's window takes the keys.
            ::SetFocus(GetParent(window));
        }
        break;
    }
}

// The system paints the control; this brings its font and colours up to date.
void Control::Invalidate() {
    ControlWindow* w = WindowState(this);
    if (!w || !w->window || batch_ > 0) return;
    font_.dpi = Parent().Dpi();
    ApplyFont(*w, font_);
    if (!w->background || w->backgroundColor != back_) {
        if (w->background) DeleteObject(w->background);
        w->background = CreateSolidBrush(back_);
        w->backgroundColor = back_;
    }
    if (auto* edit = dynamic_cast<Edit*>(this)) {
        // The program sets these fields directly; the window follows at the next repaint.
        const LONG style = GetWindowLongW(w->window, GWL_STYLE);
        const LONG aligned = edit->Centered ? (style | ES_CENTER) : (style & ~ES_CENTER);
        if (aligned != style) SetWindowLongW(w->window, GWL_STYLE, aligned);
        SendMessageW(w->window, EM_SETREADONLY, edit->ReadOnly ? TRUE : FALSE, 0);
        SendMessageW(w->window, EM_LIMITTEXT, static_cast<WPARAM>(std::max(0, edit->MaxLength)), 0);
    }
    if (auto* view = dynamic_cast<ListView*>(this)) {
        if (w->rowsChanged) FillListView(w->window, *w, *view);
        w->rowsChanged = false;
        ApplyListViewColours(w->window, back_, enabled_ ? font_.color : GetSysColor(COLOR_GRAYTEXT));
    }
    // The frame too: an edit paints the strips around its text line there.
    RedrawWindow(w->window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

// ---- Edit

Edit::Edit(Form& parent) : Control(parent) {
    CreateControlWindow(this, L"EDIT", ES_AUTOHSCROLL | ES_LEFT);
    Invalidate();
}

void Edit::SetText(std::u16string text) {
    if (MaxLength > 0 && text.size() > static_cast<std::size_t>(MaxLength)) text.resize(static_cast<std::size_t>(MaxLength));
    if (text == text_) return;
    text_ = std::move(text);
    if (ControlWindow* w = WindowState(this); w && w->window) {
        // The user's own change is on the screen already; any other (one OnChange makes in answer
        // to the user's, too) goes to the window, with the caret after it.
        const bool shown = w->textFromWindow;
        w->textFromWindow = false;
        if (!shown) {
            w->settingText = true;
            SetWindowTextW(w->window, Wide(text_).c_str());
            if (GetFocus() == w->window) SendMessageW(w->window, EM_SETSEL, text_.size(), text_.size());
            w->settingText = false;
        }
    }
    if (OnChange) OnChange(*this);
}

void Edit::Paint(Bitmap&) {}
void Edit::MouseDown(int, int) {}

// ---- ListBox

ListBox::ListBox(Form& parent) : Control(parent) {
    // Drawn by the program (ControlParentMessage): the system draws a row's text at its top, and
    // the rows are taller than the text at a higher dpi.
    CreateControlWindow(this, L"LISTBOX",
                        LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
    Invalidate();
}

void ListBox::Select(int row) {
    selected_ = row >= 0 && static_cast<std::size_t>(row) < Items.size() ? row : -1;
    if (selected_ >= 0) ScrollIntoView(selected_);
    if (HWND window = HandleOf(this)) {
        SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(selected_), 0);
        top_ = static_cast<int>(SendMessageW(window, LB_GETTOPINDEX, 0, 0));
    }
}

PixelRect ListBox::ItemRect(int row) const {
    int top = top_;
    if (HWND window = HandleOf(this)) top = static_cast<int>(SendMessageW(window, LB_GETTOPINDEX, 0, 0));
    const int y = (row - top) * ItemHeight;
    return {0, y, Width(), y + ItemHeight};
}

void ListBox::ItemsChanged() {
    if (selected_ >= static_cast<int>(Items.size())) selected_ = -1;
    const int visible = std::max(1, Height() / std::max(1, ItemHeight));
    top_ = std::clamp(top_, 0, std::max(0, static_cast<int>(Items.size()) - visible));
    if (HWND window = HandleOf(this)) {
        SendMessageW(window, WM_SETREDRAW, FALSE, 0);
        SendMessageW(window, LB_RESETCONTENT, 0, 0);
        SendMessageW(window, LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(ToDevice(ItemHeight, Parent().Dpi())));
        for (const std::u16string& item : Items)
            SendMessageW(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
        SendMessageW(window, LB_SETCURSEL, static_cast<WPARAM>(selected_), 0);
        SendMessageW(window, LB_SETTOPINDEX, static_cast<WPARAM>(top_), 0);
        SendMessageW(window, WM_SETREDRAW, TRUE, 0);
    }
    Invalidate();
}

void ListBox::ScrollIntoView(int row) {
    const int visible = std::max(1, Height() / std::max(1, ItemHeight));
    if (row < top_) top_ = row;
    if (row >= top_ + visible) top_ = row - visible + 1;
    if (HWND window = HandleOf(this)) SendMessageW(window, LB_SETTOPINDEX, static_cast<WPARAM>(top_), 0);
}

void ListBox::ClickRow(int row) {
    if (!enabled_) return;
    SetFocus();
    Select(row);
    if (OnClick) OnClick(*this);
}

void ListBox::Paint(Bitmap&) {}
void ListBox::MouseDown(int, int) {}

// ---- ListView

namespace {

// Rebuilds the system's rows (and the state images) from the control's items.
void FillListView(HWND window, ControlWindow& w, const ListView& view) {
    const auto& images = view.StateImages;
    if (!w.images && !images.empty()) {
        int width = 1, height = 1;
        for (const Bitmap& b : images) {
            width = std::max(width, b.width);
            height = std::max(height, b.height);
        }
        w.images = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, static_cast<int>(images.size()), 0);
        for (const Bitmap& b : images) {
            Bitmap cell(width, height, view.StateImageKey);
            for (int y = 0; y < b.height; ++y)
                for (int x = 0; x < b.width; ++x) cell.SetPixel(x, y, b.Pixel(x, y));
            HBITMAP bitmap = MakeBitmap(cell);
            ImageList_AddMasked(w.images, bitmap, view.StateImageKey);
            DeleteObject(bitmap);
        }
        SendMessageW(window, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(w.images));
    }
    SendMessageW(window, LVM_DELETEALLITEMS, 0, 0);
    int row = 0;
    for (const ListView::Item& item : view.Items()) {
        std::wstring text = Wide(item.Caption);
        LVITEMW lv{};
        lv.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        lv.iItem = row++;
        lv.pszText = text.data();
        lv.iImage = item.StateImage >= 0 && static_cast<std::size_t>(item.StateImage) < images.size() ? item.StateImage
                                                                                                  : I_IMAGENONE;
        lv.lParam = static_cast<LPARAM>(item.Data);
        SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lv));
    }
}

void ApplyListViewColours(HWND window, Color back, Color text) {
    SendMessageW(window, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(back));
    SendMessageW(window, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(back));
    SendMessageW(window, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(text));
}

}  // namespace

ListView::ListView(Form& parent) : Control(parent) {
    HWND window = CreateControlWindow(this, WC_LISTVIEWW,
                                      LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    if (window) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        column.cx = 100;
        SendMessageW(window, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        SendMessageW(window, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    }
    Invalidate();
}

int ListView::Add(Item item) {
    items_.push_back(std::move(item));
    const int row = static_cast<int>(items_.size()) - 1;
    ControlWindow* w = WindowState(this);
    if (w && w->window && batch_ == 0 && !w->rowsChanged) {
        // One more row: handed over on its own rather than refilling the list.
        const Item& added = items_.back();
        std::wstring text = Wide(added.Caption);
        LVITEMW lv{};
        lv.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        lv.iItem = row;
        lv.pszText = text.data();
        lv.iImage = added.StateImage >= 0 && static_cast<std::size_t>(added.StateImage) < StateImages.size()
                        ? added.StateImage
                        : I_IMAGENONE;
        lv.lParam = static_cast<LPARAM>(added.Data);
        SendMessageW(w->window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lv));
    } else if (w) {
        w->rowsChanged = true;
    }
    Invalidate();
    return row;
}

void ListView::Clear() {
    items_.clear();
    top_ = 0;
    if (ControlWindow* w = WindowState(this)) w->rowsChanged = true;
    Invalidate();
}

void ListView::BeginUpdate() {
    if (batch_++ == 0)
        if (HWND window = HandleOf(this)) SendMessageW(window, WM_SETREDRAW, FALSE, 0);
}

void ListView::EndUpdate() {
    if (batch_ > 0 && --batch_ == 0) {
        if (HWND window = HandleOf(this)) SendMessageW(window, WM_SETREDRAW, TRUE, 0);
        Invalidate();
    }
}

int ListView::VisibleRows() const { return std::max(1, Height() / std::max(1, RowHeight)); }

void ListView::FitColumn() {
    column_ = Width();
    if (HWND window = HandleOf(this)) {
        RECT client;
        GetClientRect(window, &client);
        column_ = client.right;
        SendMessageW(window, LVM_SETCOLUMNWIDTH, 0, static_cast<LPARAM>(column_));
    }
}

void ListView::ScrollToEnd() {
    top_ = std::max(0, static_cast<int>(items_.size()) - VisibleRows());
    if (HWND window = HandleOf(this); window && !items_.empty()) {
        SendMessageW(window, LVM_ENSUREVISIBLE, items_.size() - 1, FALSE);
        top_ = static_cast<int>(SendMessageW(window, LVM_GETTOPINDEX, 0, 0));
    }
}

void ListView::ScrollToStart() {
    top_ = 0;
    if (HWND window = HandleOf(this); window && !items_.empty()) {
        SendMessageW(window, LVM_ENSUREVISIBLE, 0, FALSE);
        top_ = static_cast<int>(SendMessageW(window, LVM_GETTOPINDEX, 0, 0));
    }
}

// The rows are the system's; what the program changed is handed over here.
void ListView::Paint(Bitmap&) {}

// ---- messages of the controls and their form

namespace {

LRESULT CALLBACK ControlProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* control = reinterpret_cast<Control*>(data);
    switch (msg) {
    case WM_SETFOCUS:
        // The system already moved the focus: the control only records it.
        if (control->CanFocus()) control->SetFocus();
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // The form sees the keys first (Tab moves the focus on, Esc and Enter are the window's).
        if (FormKey(control->Parent(), msg, wParam, lParam)) return 0;
        if (msg == WM_KEYDOWN) control->KeyDown(static_cast<std::uint32_t>(wParam));
        break;
    case WM_CHAR:
        if (auto* edit = dynamic_cast<Edit*>(control)) {
            // The program sees (and may discard or change) each character first.
            char16_t ch = static_cast<char16_t>(wParam);
            if (edit->OnKeyPress) edit->OnKeyPress(*edit, ch);
            // Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z arrive as these control characters.
            const bool clipboardKey = ch == 3 || ch == 0x16 || ch == 0x18 || ch == 0x1A;
            if (clipboardKey && !edit->ClipboardCommands) return 0;
            if (ch == 0 || (edit->ReadOnly && ch != 3)) return 0;  // copying (Ctrl+C) stays possible
            SendMessageW(window, EM_LIMITTEXT, static_cast<WPARAM>(std::max(0, edit->MaxLength)), 0);
            wParam = ch;
        }
        break;
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
        if (auto* edit = dynamic_cast<Edit*>(control); edit && (edit->ReadOnly || !edit->ClipboardCommands)) return 0;
        break;
    case WM_COPY:
    case WM_CONTEXTMENU:
        if (auto* edit = dynamic_cast<Edit*>(control); edit && !edit->ClipboardCommands) return 0;
        break;
    case WM_NCCALCSIZE:
        // A single-line edit draws its text at the top of its window: the window's client area is
        // made one line high, in the middle of the box, and the strips above and below it are
        // painted with its background (below), so the text sits centred as the box grows with the
        // dpi.
        if (dynamic_cast<Edit*>(control)) {
            const LRESULT result = DefSubclassProc(window, msg, wParam, lParam);
            RECT& client = wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : *reinterpret_cast<RECT*>(lParam);
            const ControlWindow* w = WindowState(control);
            const int line = w ? LineHeight(*w) + 2 : 0;  // the edit's own line height, with its margin
            const int free = (client.bottom - client.top) - line;
            if (line > 2 && free > 1) {
                client.top += free / 2;
                client.bottom = client.top + line;
            }
            return result;
        }
        break;
    case WM_NCPAINT:
        if (dynamic_cast<Edit*>(control)) {
            const ControlWindow* w = WindowState(control);
            HDC dc = GetWindowDC(window);
            if (dc && w && w->background) {
                RECT whole, client;
                GetWindowRect(window, &whole);
                GetClientRect(window, &client);
                POINT origin{0, 0};
                ClientToScreen(window, &origin);
                const int dx = origin.x - whole.left, dy = origin.y - whole.top;
                ExcludeClipRect(dc, dx, dy, dx + client.right, dy + client.bottom);
                RECT all{0, 0, whole.right - whole.left, whole.bottom - whole.top};
                FillRect(dc, &all, w->background);
            }
            if (dc) ReleaseDC(window, dc);
            return 0;
        }
        break;
    case WM_NCHITTEST:
        // The strips around the text line are the edit's too: a click there puts the caret.
        if (dynamic_cast<Edit*>(control)) return HTCLIENT;
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, ControlProc, kSubclassId);
        break;
    }
    return DefSubclassProc(window, msg, wParam, lParam);
}

}  // namespace

namespace {

// One row of a list box: the selection colours or the list's own, the text in the row's middle.
void DrawListRow(const Control& control, const DRAWITEMSTRUCT& dis) {
    const ControlWindow* w = WindowState(&control);
    HDC dc = dis.hDC;
    RECT r = dis.rcItem;
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    if (selected) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    } else if (w && w->background) {
        FillRect(dc, &r, w->background);
    }
    if (dis.itemID != static_cast<UINT>(-1)) {
        const LRESULT length = SendMessageW(dis.hwndItem, LB_GETTEXTLEN, dis.itemID, 0);
        std::wstring text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, L'\0');
        if (length > 0) {
            SendMessageW(dis.hwndItem, LB_GETTEXT, dis.itemID, reinterpret_cast<LPARAM>(text.data()));
            text.resize(static_cast<std::size_t>(length));
        } else {
            text.clear();
        }
        HGDIOBJ oldFont = w && w->font ? SelectObject(dc, w->font) : nullptr;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, selected                 ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                         : control.Enabled()      ? static_cast<COLORREF>(control.FontColor())
                                                  : GetSysColor(COLOR_GRAYTEXT));
        RECT tr = r;
        tr.left += ToDevice(2, control.Parent().Dpi());
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &tr,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | DT_LEFT);
        if (oldFont) SelectObject(dc, oldFont);
    }
    if ((dis.itemState & ODS_FOCUS) && !(dis.itemState & ODS_NOFOCUSRECT)) DrawFocusRect(dc, &r);
}

}  // namespace

// The system's notifications and colour requests that reach the form for its controls.
bool ControlParentMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
    case WM_COMMAND: {
        auto it = ControlsByWindow().find(reinterpret_cast<HWND>(lParam));
        if (it == ControlsByWindow().end()) return false;
        Control* control = it->second;
        const UINT code = HIWORD(wParam);
        if (auto* edit = dynamic_cast<Edit*>(control); edit && code == EN_CHANGE) {
            ControlWindow* w = WindowState(edit);
            if (w && !w->settingText) {
                // The user typed, pasted or deleted: the text as the system now holds it.
                std::u16string text = WindowText(w->window);
                const bool fits = edit->MaxLength <= 0 || text.size() <= static_cast<std::size_t>(edit->MaxLength);
                if (!fits) text.resize(static_cast<std::size_t>(edit->MaxLength));
                w->textFromWindow = fits;  // a cut text goes back to the window
                edit->SetText(std::move(text));
                w->textFromWindow = false;
            }
        }
        if (auto* list = dynamic_cast<ListBox*>(control); list && code == LBN_SELCHANGE) {
            const int row = static_cast<int>(SendMessageW(reinterpret_cast<HWND>(lParam), LB_GETCURSEL, 0, 0));
            list->Select(row);
            if (list->OnClick) list->OnClick(*list);
        }
        result = 0;
        return true;
    }
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!dis || dis->CtlType != ODT_LISTBOX) return false;
        auto it = ControlsByWindow().find(dis->hwndItem);
        if (it == ControlsByWindow().end()) return false;
        DrawListRow(*it->second, *dis);
        result = TRUE;
        return true;
    }
    case WM_MEASUREITEM: {
        // Sent while the list is made, before the program knows its window: the program sets the
        // row height itself afterwards (LB_SETITEMHEIGHT).
        const auto* mis = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
        if (!mis || mis->CtlType != ODT_LISTBOX) return false;
        result = TRUE;
        return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC: {
        auto it = ControlsByWindow().find(reinterpret_cast<HWND>(lParam));
        if (it == ControlsByWindow().end()) return false;
        ControlWindow* w = WindowState(it->second);
        if (!w || !w->background) return false;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, it->second->Enabled() ? it->second->FontColor() : GetSysColor(COLOR_GRAYTEXT));
        SetBkColor(dc, it->second->BackColor());
        result = reinterpret_cast<LRESULT>(w->background);
        return true;
    }
    }
    return false;
}

}  // namespace talvaron
