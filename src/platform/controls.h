// Windowed controls on a form: single-line edits, a list box and a one-column report list view, all
// with Unicode text. Each keeps its state here (text, rows, selection, focus) whatever shows it. On
// the in-memory desktop they draw themselves into their surface (an Image), and the backend
// delivers the mouse (a press on a control gives it the focus) and the keyboard (characters go to
// the control with the focus of the foreground window, after the keyboard hooks). On Windows they
// are the system's own EDIT, LISTBOX and list view child windows placed over their surface (which
// then stays empty), with the same events.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/form.h"
#include "platform/text_draw.h"

namespace talvaron {

// What the controls have in common: bounds, visibility, enabled state, colours, the font, focus.
class Control {
public:
    explicit Control(Form& parent);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& Parent() const { return Surface.Parent(); }
    void SetBounds(int left, int top, int width, int height);
    int Left() const { return Surface.Left(); }
    int Top() const { return Surface.Top(); }
    int Width() const { return Surface.Width(); }
    int Height() const { return Surface.Height(); }
    bool Visible() const { return Surface.Visible(); }
    void SetVisible(bool on);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    void BringToFront() { Surface.BringToFront(); }

    Color BackColor() const { return back_; }
    void SetBackColor(Color c);
    Color FontColor() const { return font_.color; }
    void SetFontColor(Color c);
    void SetCharset(int charset);

    // The focus: one control per form holds it. A control takes it only while visible and enabled.
    bool CanFocus() const { return Visible() && enabled_; }
    bool SetFocus();
    bool Focused() const;
    static Control* FocusedIn(const Form& form);
    // No control of the form has the focus any more (the window's own drawn controls took it).
    static void DropFocus(const Form& form);

    // Keyboard input that reached the control (after the hooks). Key codes and characters as the
    // system gives them: a key down, then the character it types (if any).
    virtual void KeyDown(std::uint32_t virtualKey) { (void)virtualKey; }
    virtual void KeyPress(char16_t ch) { (void)ch; }

    // Repaints the surface.
    void Invalidate();

    Image Surface;

protected:
    virtual void Paint(Bitmap& canvas) = 0;
    virtual void MouseDown(int x, int y) { (void)x, (void)y; }
    TextFont font_;  // its dpi is set for each painting
    Color back_ = 0xFFFFFF;
    bool enabled_ = true;
    int batch_ = 0;  // repaints held back while above 0

private:
    // The backend's part of a change of the state above: on Windows the child window follows it;
    // in memory there is nothing more to do.
    enum class Change { Bounds, Visible, Enabled, Focus };
    void Reflect(Change change);
    // The backend's part of the control's end.
    void ReleaseBackend();
};

// A single-line edit (the caret stays at the end of the text).
class Edit : public Control {
public:
    explicit Edit(Form& parent);

    const std::u16string& Text() const { return text_; }
    // Sets the text (cut to the maximum length) and runs OnChange when it changed.
    void SetText(std::u16string text);
    int MaxLength = 0;  // 0: no limit
    bool ReadOnly = false;
    bool Centered = false;
    // Whether the user gets the clipboard (cut, copy, paste, undo and the edit's context menu); a
    // field that takes only what the program puts in it has none.
    bool ClipboardCommands = true;
    std::intptr_t Tag = 0;

    // Runs for each typed character before the edit acts on it; setting ch to 0 discards it.
    std::function<void(Edit&, char16_t& ch)> OnKeyPress;
    std::function<void(Edit&)> OnChange;

    void KeyPress(char16_t ch) override;

protected:
    void Paint(Bitmap& canvas) override;
    void MouseDown(int x, int y) override;

private:
    std::u16string text_;
};

// Rows of plain text with a fixed height, one of them selected (or none); a press on a row
// selects it and runs OnClick.
class ListBox : public Control {
public:
    explicit ListBox(Form& parent);

    int ItemHeight = 16;
    std::vector<std::u16string> Items;
    int Selected() const { return selected_; }
    // Anything that is not a row selects none.
    void Select(int row);
    int TopIndex() const { return top_; }
    // The row's rectangle within the control (it may lie outside while scrolled away).
    PixelRect ItemRect(int row) const;
    // Call after changing Items.
    void ItemsChanged();
    std::function<void(ListBox&)> OnClick;
    // What the user does: a press on row (scrolling it into view first).
    void ClickRow(int row);

protected:
    void Paint(Bitmap& canvas) override;
    void MouseDown(int x, int y) override;

private:
    void ScrollIntoView(int row);
    int selected_ = -1;
    int top_ = 0;
};

// A report-style list with one column and no header: each row has a caption, a state image and a
// number of item data.
class ListView : public Control {
public:
    explicit ListView(Form& parent);

    struct Item {
        std::u16string Caption;
        int StateImage = -1;
        std::uint32_t Data = 0;
    };
    int RowHeight = 17;
    // State images, drawn left of the caption; pixels of the key colour are transparent.
    std::vector<Bitmap> StateImages;
    Color StateImageKey = 0xFF00FF;

    const std::vector<Item>& Items() const { return items_; }
    int Add(Item item);
    void Clear();
    // Changes between BeginUpdate and EndUpdate paint once, at the end.
    void BeginUpdate();
    void EndUpdate();
    // The column takes the client width; the last row is scrolled into view.
    void FitColumn();
    void ScrollToEnd();
    // The first row at the top.
    void ScrollToStart();
    int ColumnWidth() const { return column_; }
    int TopIndex() const { return top_; }
    int VisibleRows() const;

protected:
    void Paint(Bitmap& canvas) override;

private:
    std::vector<Item> items_;
    int column_ = 0;
    int top_ = 0;
};

}  // namespace talvaron
