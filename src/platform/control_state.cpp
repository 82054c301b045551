// What the controls of every backend do alike: their state, the focus (one control per form), and
// the changes the backend's part of a control follows (Reflect).
#include <map>

#include "platform/controls.h"

namespace talvaron {

namespace {

// The control with the focus, per form.
std::map<const Form*, Control*>& FocusTable() {
    static std::map<const Form*, Control*> table;
    return table;
}

}  // namespace

Control::~Control() {
    auto& table = FocusTable();
    for (auto it = table.begin(); it != table.end();)
        it = it->second == this ? table.erase(it) : std::next(it);
    ReleaseBackend();
}

void Control::SetBounds(int left, int top, int width, int height) {
    Surface.SetPosition(left, top);
    Surface.SetSize(width, height);
    Reflect(Change::Bounds);
    Invalidate();
}

void Control::SetVisible(bool on) {
    Surface.SetVisible(on);
    if (!on && Focused()) FocusTable().erase(&Parent());
    Reflect(Change::Visible);
    if (on) Invalidate();
}

void Control::SetEnabled(bool on) {
    enabled_ = on;
    Surface.SetEnabled(on);
    if (!on && Focused()) FocusTable().erase(&Parent());
    Reflect(Change::Enabled);
    Invalidate();
}

void Control::SetBackColor(Color c) {
    back_ = c;
    Invalidate();
}

void Control::SetFontColor(Color c) {
    font_.color = c;
    Invalidate();
}

void Control::SetCharset(int charset) {
    font_.charset = charset;
    Invalidate();
}

bool Control::SetFocus() {
    if (!CanFocus()) return false;
    FocusTable()[&Parent()] = this;
    Reflect(Change::Focus);
    return true;
}

bool Control::Focused() const {
    auto& table = FocusTable();
    auto it = table.find(&Parent());
    return it != table.end() && it->second == this;
}

void Control::DropFocus(const Form& form) {
    auto& table = FocusTable();
    auto it = table.find(&form);
    if (it == table.end()) return;
    Control* was = it->second;
    table.erase(it);
    was->Reflect(Change::Focus);
}

Control* Control::FocusedIn(const Form& form) {
    auto& table = FocusTable();
    auto it = table.find(&form);
    if (it == table.end() || !it->second->CanFocus()) return nullptr;
    return it->second;
}

// Characters handed over by the program (on Windows the system's own typing goes through the
// control's window instead).
void Edit::KeyPress(char16_t ch) {
    if (!enabled_) return;
    if (OnKeyPress) OnKeyPress(*this, ch);
    if (ch == 0 || ReadOnly) return;
    if (ch == 8) {
        if (!text_.empty()) SetText(text_.substr(0, text_.size() - 1));
        return;
    }
    if (ch < 0x20) return;  // Enter, Esc and other control characters type nothing
    if (MaxLength > 0 && text_.size() >= static_cast<std::size_t>(MaxLength)) return;
    SetText(text_ + ch);
}

}  // namespace talvaron
