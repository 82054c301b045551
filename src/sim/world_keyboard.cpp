// The scenario player's keyboard steps and the setup window's controls:
//   key KEY [down|up] [ext]      KEY: a key name ("A", "F5", "L-CTRL", "NPAD 4") or a virtual-key
//                                code in hex (0x7C); a name brings its own extended flag, `ext`
//                                adds it; without down/up the key is pressed and let go
//   type TEXT                    characters into the control with the focus
//   focus setup keyboard|repeat|name|macros|sequence     a click on that control of the setup window
//   row setup N                  a click on row N of the macro list
//   activate main|setup|other    a window comes to the front (other: another program's)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "app/main_form.h"
#include "app/program.h"
#include "macros/setup_form.h"
#include "pages/hint_form.h"
#include "skin/window_keyboard.h"
#include "platform/controls.h"
#include "platform/keyboard.h"
#include "platform/menu.h"
#include "platform/text.h"
#include "records/key_numbers.h"
#include "sim/world.h"

namespace talvaron::sim {

namespace {

// Only the low byte of v is shown, so wider values are cut: 0x17C prints as "0x7C". The result
// takes five chars with its terminator, which the buffer of eight holds.
std::string Hex2(std::uint32_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v & 0xFF);
    return buf;
}

}  // namespace

// Gate for the steps that act on the setup window: past it the pointer is non-null, the window
// open and its skin present. The form stays owned by the copy's program, so fetch it anew in each
// step.
TFormSetup* SimWorld::OpenSetup() {
    TFormSetup* setup = Running().Program->FormSetup.get();
    if (!setup || !setup->IsOpen() || !setup->SetupSkin()) throw StepError{"the macro window is not open"};
    return setup;
}

// The words after the verb are joined with one space between them, so the words "a" and "b" are
// typed as "a b".
void SimWorld::StepType(const std::vector<std::string>& w) {
    if (w.size() < 2) throw StepError{"'type' needs the text"};
    std::string text;
    for (std::size_t i = 1; i < w.size(); ++i) text += (i > 1 ? " " : "") + w[i];
    if (!TypeText(desktop_, Utf8ToUtf16(text))) throw StepError{"no control has the keyboard focus"};
}

// All words are checked before the first PressKey, so a step with a wrong word sends no key at
// all.
void SimWorld::StepKey(const std::vector<std::string>& w) {
    if (w.size() < 2 || w.size() > 4) throw StepError{"'key' needs a key, then optionally down or up and ext"};
    std::uint32_t vk = 0;
    bool extended = false;
    long long code = 0;
    // More than two characters are required, so a bare "0x" is looked up as a key name and not
    // parsed as a number.
    if (w[1].size() > 2 && w[1][0] == '0' && (w[1][1] == 'x' || w[1][1] == 'X')) {
        std::string digits = w[1].substr(2);
        char* end = nullptr;
        code = std::strtoll(digits.c_str(), &end, 16);
        // The end check refuses trailing characters, as in 0x7G; the range check refuses zero,
        // negative and overflowing values. 0x7C passes as 124.
        if (!end || *end != '\0' || code <= 0 || code > 0xFF) throw StepError{"'" + w[1] + "' is no virtual-key code"};
        vk = static_cast<std::uint32_t>(code);
    } else {
        const std::u16string name = Utf8ToUtf16(w[1]);
        // vk == 0 doubles as "not found yet" and ends the loop at the first match. A key number
        // that has the name but no virtual key is passed over, so a later number with the same
        // name can still match.
        for (int k = kFirstKeyNumber; k <= kLastKeyNumber && vk == 0; ++k)
            if (KeyNameOf(static_cast<std::uint8_t>(k)) == name) {
                const VirtualKey v = VirtualKeyOf(static_cast<std::uint8_t>(k));
                if (!v.found) continue;
                vk = v.virtualKey;
                extended = v.extended;
            }
        if (vk == 0) throw StepError{"unknown key '" + w[1] + "' (give its virtual-key code as 0xNN)"};
    }
    // Each direction word clears the opposite flag: none leaves both set (press, then release),
    // "down" leaves only down, and both words together clear both, which is refused below.
    bool down = true, up = true;
    for (std::size_t i = 2; i < w.size(); ++i) {
        if (w[i] == "down")
            up = false;
        else if (w[i] == "up")
            down = false;
        else if (w[i] == "ext")
            extended = true;
        else
            throw StepError{"expected down, up or ext, not '" + w[i] + "'"};
    }
    if (!down && !up) throw StepError{"a key goes down or up"};
    // `ext` can only add the flag; a name that is extended by itself stays so. Both the down and
    // the up carry it.
    const std::uint32_t ext = extended ? kKeyFlagExtended : 0;
    auto send = [&](std::uint32_t flags, const char* what) {
        const bool passed = PressKey(desktop_, vk, flags | ext);
        Print("key " + Hex2(vk) + " " + what + ": " + (passed ? "passed on" : "withheld"));
    };
    if (down) send(0, "down");
    if (up) send(kKeyFlagUp, "up");
}

// Focus is moved by a real click on the middle of the control, so it takes the same path as a
// user's mouse. Being disabled is no reason for refusal here, unlike in StepRow.
void SimWorld::StepFocus(const std::vector<std::string>& w) {
    if (w.size() != 3 || w[1] != "setup") throw StepError{"'focus' needs setup and a control"};
    TFormSetup* s = OpenSetup();
    const Control* c = nullptr;
    if (w[2] == "keyboard") c = &s->KeyField();
    if (w[2] == "repeat") c = &s->RepeatField();
    if (w[2] == "name") c = &s->NameField();
    if (w[2] == "macros") c = &std::as_const(*s).MacroList();
    if (w[2] == "sequence") c = &s->KeySequence();
    if (!c) throw StepError{"the setup window has no control '" + w[2] + "'"};
    if (!c->Visible()) throw StepError{"the control '" + w[2] + "' is not shown"};
    const Form& window = s->SetupWindow();
    // Control positions are relative to the window, so its own position is added: window left 100,
    // control left 20 and width 51 give x = 100 + 20 + 25 = 145.
    const int x = window.Left() + c->Left() + c->Width() / 2, y = window.Top() + c->Top() + c->Height() / 2;
    // Without this check the click could land in whatever window lies on top at that point.
    if (desktop_.WindowFromPoint({x, y}) != &window) throw StepError{"the point is covered by another window"};
    ClickAt(window, x, y);
}

// Rows count from 0. The click goes straight to the list and not through a screen point, so a
// window lying over the list does not stop this step.
void SimWorld::StepRow(const std::vector<std::string>& w) {
    if (w.size() != 3 || w[1] != "setup") throw StepError{"'row' needs setup and a row number"};
    long long row = 0;
    char* end = nullptr;
    row = std::strtoll(w[2].c_str(), &end, 10);
    // strtoll reads an empty word as 0 with the end check satisfied, so without the test for empty
    // it would click row 0.
    if (w[2].empty() || !end || *end != '\0') throw StepError{"'" + w[2] + "' is not a number"};
    TFormSetup* s = OpenSetup();
    ListBox& list = s->MacroList();
    if (!list.Visible()) throw StepError{"the macro list is not shown"};
    if (!list.Enabled()) throw StepError{"the macro list does not take input now"};
    // Compared as long long before narrowing to int, so a huge number is refused and cannot wrap
    // to a valid row. With three macros 0 to 2 pass; an empty list refuses every row.
    if (row < 0 || row >= static_cast<long long>(list.Items.size())) throw StepError{"the macro list has no row " + w[2]};
    list.ClickRow(static_cast<int>(row));
}

void SimWorld::ShowKeys(const std::string& window) {
    const WindowKeyboard* keys = nullptr;
    const TFormSetup* setup = nullptr;
    if (window == "main") {
        WindowNamed("main", true);
        keys = &MainForm().Keyboard();
    } else if (window == "hint") {
        WindowNamed("hint", true);
        keys = &Running().Program->FormHint->Keyboard();
    } else if (window == "setup") {
        setup = OpenSetup();
        keys = &setup->Keyboard();
    } else {
        throw StepError{"'show keys' needs main, hint or setup"};
    }
    auto nameOf = [setup](const FocusStop& s) -> std::string {
        if (s.skin) return s.name;
        if (setup) {
            if (s.control == &setup->KeyField()) return "(keyboard)";
            if (s.control == &setup->RepeatField()) return "(repeat)";
            if (s.control == &setup->NameField()) return "(name)";
            if (s.control == &setup->MacroList()) return "(macros)";
            if (s.control == &setup->KeySequence()) return "(sequence)";
        }
        return "(control)";
    };
    const FocusStop& focused = keys->Focused();
    for (const FocusStop& s : keys->Order()) Print((s == focused ? "* " : "  ") + nameOf(s));
    if (focused.skin || focused.control) {
        bool listed = false;
        for (const FocusStop& s : keys->Order()) listed |= s == focused;
        if (!listed) Print("* " + nameOf(focused) + " (in its group)");
    }
}

// The open popup menu as a screen reader reads it: each entry a menu item with its caption, check
// mark, disabled state, highlight (the focus) and submenu, a submenu's entries below their entry.
void SimWorld::ShowMenuAccess() {
    const auto& open = Model().OpenMenus;
    if (open.empty()) return;
    const PopupMenu& menu = *open.back();
    Print("popup menu");
    std::function<void(const MenuItem&, int)> list = [&](const MenuItem& parent, int depth) {
        for (const auto& it : parent.Items()) {
            if (!it->Visible) continue;
            const std::string indent(static_cast<std::size_t>(depth) * 2 + 2, ' ');
            if (it->IsSeparator()) {
                Print(indent + "separator");
                continue;
            }
            std::string line = indent + "menu item \"" + Utf16ToUtf8(it->Caption) + "\"";
            if (it->Checked) line += " checked";
            if (!it->Enabled) line += " disabled";
            if (menu.Highlighted() == it.get()) line += " focused";
            if (it->Count() != 0) line += " submenu";
            else if (IsChoosable(menu.Items, *it)) line += " action=press";
            Print(line);
            list(*it, depth + 1);
        }
    };
    list(menu.Items, 0);
}

void SimWorld::ShowAccess(const std::string& window) {
    if (window == "menu") {
        if (Model().OpenMenus.empty()) throw StepError{"no menu is open"};
        ShowMenuAccess();
        return;
    }
    const Form* form = WindowNamed(window == "setup" || window == "hint" ? window : "main", true).form;
    if (!form->Accessible.Items) throw StepError{"window '" + window + "' tells a screen reader nothing"};
    Print("window \"" + Utf16ToUtf8(form->Caption) + "\"");
    for (const AccessibleItem& item : form->Accessible.Items()) {
        std::string line = std::string("  ") + AccessRoleName(item.role) + " \"" + Utf16ToUtf8(item.name) + "\"";
        if (item.checked) line += " checked";
        if (item.disabled) line += " disabled";
        if (item.focused) line += " focused";
        if (item.pressed) line += " pressed";
        if (item.hasValue) line += " value=" + std::to_string(item.value) + " (" + std::to_string(item.minimum) + ".." +
                                   std::to_string(item.maximum) + ")";
        if (!item.valueText.empty()) line += " text=\"" + Utf16ToUtf8(item.valueText) + "\"";
        if (item.hasDefaultAction) line += " action=press";
        Print(line);
    }
    ShowMenuAccess();
}

void SimWorld::StepPress(const std::vector<std::string>& w) {
    const Form* form = WindowNamed(w[1] == "setup" || w[1] == "hint" ? w[1] : "main", true).form;
    if (!form->Accessible.Items) throw StepError{"window '" + w[1] + "' tells a screen reader nothing"};
    const std::vector<AccessibleItem> items = form->Accessible.Items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (Utf16ToUtf8(items[i].name) == w[2]) {
            if (!items[i].hasDefaultAction || !form->Accessible.DoDefaultAction(i))
                throw StepError{"'" + w[2] + "' cannot be pressed now"};
            return;
        }
    throw StepError{"window '" + w[1] + "' tells of no control named '" + w[2] + "'"};
}

void SimWorld::StepClose(const std::vector<std::string>& w) {
    const Form* target = WindowNamed(w[1], true).form;
    for (Form* shown : desktop_.VisibleWindows())
        if (shown == target) {
            shown->Close();
            return;
        }
}

void SimWorld::StepActivate(const std::vector<std::string>& w) {
    if (w.size() != 2) throw StepError{"'activate' needs main, setup or other"};
    if (w[1] == "other") {
        // Created on first use and kept for later steps, so repeated `activate other` steps bring
        // the same window forward.
        if (!otherProgram_) {
            otherProgram_ = std::make_unique<Form>(desktop_);
            otherProgram_->Caption = u"Another program";
            otherProgram_->SetBounds(0, 0, 200, 100);
        }
        otherProgram_->Show();
        desktop_.SetForeground(otherProgram_.get());
        return;
    }
    // The user brings the window as the desktop shows it to the front.
    const Form* target = WindowNamed(w[1], true).form;
    // WindowNamed gives a const form, while SetForeground needs a mutable one; the same window is
    // therefore found again by address among the visible ones.
    for (Form* shown : desktop_.VisibleWindows())
        if (shown == target) desktop_.SetForeground(shown);
}

void SimWorld::ShowSetupControls() {
    TFormSetup* s = OpenSetup();
    auto state = [](const Control& c) {
        std::string out = c.Visible() ? "shown" : "hidden";
        out += c.Enabled() ? " enabled" : " disabled";
        if (c.Focused()) out += " focused";
        return out;
    };
    Print("key field: \"" + Utf16ToUtf8(s->KeyField().Text()) + "\" key " + Hex2(static_cast<std::uint32_t>(s->KeyField().Tag)) +
          " " + state(s->KeyField()));
    Print("repeat count: \"" + Utf16ToUtf8(s->RepeatField().Text()) + "\" " + state(s->RepeatField()) +
          (s->RepeatField().ReadOnly ? " read-only" : ""));
    Print("name edit: \"" + Utf16ToUtf8(s->NameField().Text()) + "\" " + state(s->NameField()));
    const ListBox& list = s->MacroList();
    Print("macros: " + std::to_string(list.Items.size()) + " " + state(list) + ", selected " + std::to_string(list.Selected()));
    for (std::size_t i = 0; i < list.Items.size(); ++i)
        Print("  " + std::to_string(i) + " " + Utf16ToUtf8(list.Items[i]) + (static_cast<int>(i) == list.Selected() ? " *" : ""));
    const ListView& seq = s->KeySequence();
    std::string rows;
    for (const auto& item : seq.Items())
        rows += std::string(rows.empty() ? "" : " ") + (item.StateImage == 0 ? "+" : "-") + Utf16ToUtf8(item.Caption);
    Print("key sequence: " + std::to_string(seq.Items().size()) + " " + state(seq) + (rows.empty() ? "" : ": " + rows));
    Print("key sequence shown from row " + std::to_string(seq.TopIndex()) + " of " + std::to_string(seq.VisibleRows()) +
          " visible");
    Print(std::string("recording: ") + (s->IsRecording() ? "on" : "off") + ", hook: " + (s->HookInstalled() ? "installed" : "none") +
          (s->HookWished() ? " (wished)" : ""));
}

}  // namespace talvaron::sim
