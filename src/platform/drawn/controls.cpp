// The self-drawn controls: state, painting and the input they take.
#include "platform/controls.h"

#include <algorithm>

namespace talvaron {

namespace {

// The background of a selected row (its text is drawn white).
constexpr Color kSelectionColor = MakeColor(0x33, 0x66, 0xCC);
constexpr Color kDisabledText = MakeColor(0x80, 0x80, 0x80);

}  // namespace

// ---- Control

Control::Control(Form& parent) : Surface(parent) {
    // The picture was made for the old dpi, so a new one has to be painted when the window's dpi
    // changes.
    Surface.OnDpiChanged = [this] { Invalidate(); };
    Surface.OnMouseDown = [this](Image&, MouseButton button, int x, int y, bool) {
        if (!enabled_) return;
        // Any button takes the focus, and does so before MouseDown, so a click handler run from
        // there already finds this control focused.
        SetFocus();
        if (button == MouseButton::Left) MouseDown(x, y);
    };
}

namespace {

// Rows one notch of the wheel moves a list, as the desktops' lists do.
constexpr int kRowsPerNotch = 3;

// Positive notches move towards the first row. With 20 rows, 5 visible and top 10, two notches
// give 4, and minus two give 16, held at 15. A list shorter than its view stays at 0.
int ScrolledTop(int top, int notches, int rows, int visible) {
    return std::clamp(top - notches * kRowsPerNotch, 0, std::max(0, rows - visible));
}

}  // namespace

// Drawn into its surface: nothing but the state to follow, nothing to release.
void Control::Reflect(Change) {}
void Control::ReleaseBackend() {}

void Control::Invalidate() {
    if (batch_ > 0 || Surface.Width() <= 0 || Surface.Height() <= 0) return;
    // Painted in the window's device pixels; each Paint scales its layout by the font's dpi.
    const int dpi = Surface.Parent().Dpi();
    // Set before Paint, which scales its layout by this dpi and must match the canvas made below.
    font_.dpi = dpi;
    Bitmap canvas(ToDevice(Surface.Width(), dpi), ToDevice(Surface.Height(), dpi), back_);
    Paint(canvas);
    Surface.SetPicture(canvas, dpi);
}

// ---- Edit

Edit::Edit(Form& parent) : Control(parent) {}

void Edit::SetText(std::u16string text) {
    // Cut before the comparison, so that text differing only beyond the limit counts as unchanged
    // and OnChange does not run.
    if (MaxLength > 0 && text.size() > static_cast<std::size_t>(MaxLength)) text.resize(static_cast<std::size_t>(MaxLength));
    if (text == text_) return;
    text_ = std::move(text);
    Invalidate();
    // Last, so the handler sees the new text already stored and painted. A handler may call
    // SetText again; the nested call ends at the comparison once the text no longer changes.
    if (OnChange) OnChange(*this);
}

void Edit::Paint(Bitmap& canvas) {
    TextFont f = font_;
    if (!enabled_) f.color = kDisabledText;
    const int pad = ToDevice(2, f.dpi);
    PixelRect r{pad, 0, canvas.width - pad, canvas.height};
    DrawTextInto(canvas, text_, r, kTextSingleLine | kTextVCenter | kTextNoPrefix | (Centered ? kTextCenter : kTextLeft), f);
}

void Edit::MouseDown(int, int) {}

// ---- ListBox

ListBox::ListBox(Form& parent) : Control(parent) {
    Surface.OnMouseWheel = [this](Image&, int notches, int, int) {
        // Whole rows only: a height of 100 with 16-pixel rows gives 6. The inner max prevents a
        // division by zero, the outer one counts at least one row in a very low list.
        const int visible = std::max(1, Height() / std::max(1, ItemHeight));
        const int top = ScrolledTop(top_, notches, static_cast<int>(Items.size()), visible);
        if (top == top_) return;
        top_ = top;
        Invalidate();
    };
}

void ListBox::Select(int row) {
    selected_ = row >= 0 && static_cast<std::size_t>(row) < Items.size() ? row : -1;
    if (selected_ >= 0) ScrollIntoView(selected_);
    Invalidate();
}

PixelRect ListBox::ItemRect(int row) const {
    const int top = (row - top_) * ItemHeight;
    return {0, top, Width(), top + ItemHeight};
}

void ListBox::ItemsChanged() {
    // The selection is a row number, not an item: after a removal further up, the same number
    // selects whatever item moved there.
    if (selected_ >= static_cast<int>(Items.size())) selected_ = -1;
    const int visible = std::max(1, Height() / std::max(1, ItemHeight));
    top_ = std::clamp(top_, 0, std::max(0, static_cast<int>(Items.size()) - visible));
    Invalidate();
}

void ListBox::ScrollIntoView(int row) {
    const int visible = std::max(1, Height() / std::max(1, ItemHeight));
    if (row < top_) top_ = row;
    // Scrolls just far enough to make the row the last whole one: with 6 visible, row 9 gives top
    // 4, showing rows 4 to 9.
    if (row >= top_ + visible) top_ = row - visible + 1;
}

void ListBox::ClickRow(int row) {
    if (!enabled_) return;
    SetFocus();
    // Selected before OnClick, which can then read Selected(). A number that is no row clears the
    // selection and OnClick still runs, unlike a press below the last row in MouseDown.
    Select(row);
    if (OnClick) OnClick(*this);
}

void ListBox::MouseDown(int, int y) {
    const int row = top_ + y / std::max(1, ItemHeight);
    if (row < 0 || static_cast<std::size_t>(row) >= Items.size()) return;
    Select(row);
    if (OnClick) OnClick(*this);
}

void ListBox::Paint(Bitmap& canvas) {
    for (int row = top_; row < static_cast<int>(Items.size()); ++row) {
        TextFont f = font_;
        const PixelRect r = ToDevice(ItemRect(row), f.dpi);
        if (r.top >= canvas.height) break;
        if (!enabled_) f.color = kDisabledText;
        if (row == selected_) {
            canvas.Fill(r, kSelectionColor);
            // Set after the disabled colour, so a selected row keeps white text even in a disabled
            // list.
            f.color = 0xFFFFFF;
        }
        PixelRect tr{r.left + ToDevice(2, f.dpi), r.top, r.right - ToDevice(2, f.dpi), r.bottom};
        DrawTextInto(canvas, Items[static_cast<std::size_t>(row)], tr,
                     kTextSingleLine | kTextVCenter | kTextNoPrefix | kTextEndEllipsis, f);
    }
}

// ---- ListView

ListView::ListView(Form& parent) : Control(parent) {
    Surface.OnMouseWheel = [this](Image&, int notches, int, int) {
        const int top = ScrolledTop(top_, notches, static_cast<int>(items_.size()), VisibleRows());
        if (top == top_) return;
        top_ = top;
        Invalidate();
    };
}

int ListView::Add(Item item) {
    items_.push_back(std::move(item));
    Invalidate();
    return static_cast<int>(items_.size()) - 1;
}

void ListView::Clear() {
    items_.clear();
    top_ = 0;
    Invalidate();
}

void ListView::BeginUpdate() { ++batch_; }

void ListView::EndUpdate() {
    // Pairs may nest; only the outermost end repaints, and an end without a begin is ignored.
    if (batch_ > 0 && --batch_ == 0) Invalidate();
}

int ListView::VisibleRows() const { return std::max(1, Height() / std::max(1, RowHeight)); }

void ListView::FitColumn() {
    // A copy of the present width: after SetBounds the column keeps its old width until this is
    // called again.
    column_ = Width();
    Invalidate();
}

void ListView::ScrollToEnd() {
    top_ = std::max(0, static_cast<int>(items_.size()) - VisibleRows());
    Invalidate();
}

void ListView::ScrollToStart() {
    top_ = 0;
    Invalidate();
}

void ListView::Paint(Bitmap& canvas) {
    const int dpi = font_.dpi;
    const int width = column_ > 0 ? std::min(ToDevice(column_, dpi), canvas.width) : canvas.width;
    for (int row = top_; row < static_cast<int>(items_.size()); ++row) {
        // Both edges are scaled from the row number, so rounding never adds up: 17-pixel rows at
        // 144 dpi have edges at 0, 26 and 51.
        const int top = ToDevice((row - top_) * RowHeight, dpi), bottom = ToDevice((row - top_ + 1) * RowHeight, dpi);
        if (top >= canvas.height) break;
        const Item& item = items_[static_cast<std::size_t>(row)];
        int x = ToDevice(2, dpi);
        if (item.StateImage >= 0 && static_cast<std::size_t>(item.StateImage) < StateImages.size()) {
            // The small state pictures are keyed: scaled pixel for pixel.
            const Bitmap& pic = StateImages[static_cast<std::size_t>(item.StateImage)];
            const int w = ToDevice(pic.width, dpi), h = ToDevice(pic.height, dpi);
            const int oy = top + (bottom - top - h) / 2;
            // Each device pixel takes one source pixel, so the key colour is never blended into
            // its neighbours. A 16-pixel picture drawn 24 wide reads column 15 for px 23. An empty
            // picture skips the loops and their divisions.
            for (int y = 0; y < h; ++y)
                for (int px = 0; px < w; ++px)
                    if (Color c = pic.Pixel(px * pic.width / w, y * pic.height / h); c != StateImageKey)
                        canvas.SetPixel(x + px, oy + y, c);
            x += w + ToDevice(4, dpi);
        }
        TextFont f = font_;
        if (!enabled_) f.color = kDisabledText;
        PixelRect tr{x, top, width - ToDevice(2, dpi), bottom};
        DrawTextInto(canvas, item.Caption, tr, kTextSingleLine | kTextVCenter | kTextNoPrefix | kTextEndEllipsis, f);
    }
}

}  // namespace talvaron
