/*
 * Holds the constant table of button functions and finds its entries by menu name or by name
 * index. Each row builds its record through Fn, or through Chord for a key pressed under a
 * modifier, so event lists and check values are worked out at compile time. Both lookups hand out
 * a pointer or view into the table, which lives as long as the program and is not to be freed.
 */
#include "device/function_templates.h"

#include <initializer_list>

#include "records/key_numbers.h"

namespace talvaron {

namespace {

// One step of a key sequence: a key number, and whether the key goes down or up.
struct Event {
    std::uint8_t key;
    bool press;
};
constexpr Event Down(std::uint8_t key) { return {key, true}; }
constexpr Event Up(std::uint8_t key) { return {key, false}; }
// Key numbers of the letters run from 0x01 ("A") to 0x1A ("Z").
constexpr std::uint8_t Letter(char c) { return static_cast<std::uint8_t>(c - 'A' + 1); }
constexpr std::uint8_t kKeySpacebar = 0x39;
constexpr std::uint8_t kKeyF4 = 0x48;

// Fills a record from either a single key or a list of events; rows that give events pass 0 as the
// key. The button index is left for whoever puts the record into a slot, as FactoryProfile does.
constexpr ButtonFunction Fn(std::uint8_t category, std::uint8_t nameIndex, std::uint8_t key,
                            std::initializer_list<Event> events = {}) {
    ButtonFunction f{};
    f.Category = category;
    f.NameIndex = nameIndex;
    f.SingleKey = key;
    for (const Event& e : events) {
        // EventCount is both the write position and the running total, so it moves on only after
        // the key and its press flag are stored. A double click ends with a count of 4 and presses
        // at positions 0 and 2.
        f.Events[f.EventCount] = e.key;
        f.SetPress(f.EventCount, e.press);
        ++f.EventCount;
    }
    // Taken last, once the key, the events and their count are in place.
    f.Check = f.ExpectedCheck();
    return f;
}
// Ctrl (or another modifier) held around one key: press mask 0x03.
constexpr ButtonFunction Chord(std::uint8_t category, std::uint8_t nameIndex, std::uint8_t modifier, std::uint8_t key) {
    // The modifier goes down first and comes up last, so the key is struck while it is held.
    // "Copy" becomes Ctrl down, 0x03 down, 0x03 up, Ctrl up.
    return Fn(category, nameIndex, 0, {Down(modifier), Down(key), Up(key), Up(modifier)});
}

constexpr std::uint8_t M = kCategoryMouse, C = kCategoryCombination, S = kCategoryShortcut, MM = kCategoryMedia,
                       W = kCategoryWindow, MC = kCategoryMacro, D = kCategoryDevice;

}  // namespace

// kFunctionTemplateCount has to follow the number of rows: an extra row does not compile, while a
// missing one leaves a blank entry at the end that a search for an empty name would find. Caption
// and name index agree except in the macro row (54 and 7). "Max" and "Min" release Alt+Space,
// which opens the window menu on Windows, before they strike X or N.
constexpr std::array<FunctionTemplate, kFunctionTemplateCount> FunctionTemplates = {{
    {"MacroManagement", 54, u"Macro", Fn(MC, 7, 0)},
    {"MouseBtnLeft", 13, u"Click", Fn(M, 13, kKeyMouseLeft)},
    {"MouseBtnRight", 14, u"Right Click", Fn(M, 14, kKeyMouseRight)},
    {"MouseBtnMid", 15, u"Middle Button", Fn(M, 15, kKeyMouseMiddle)},
    {"MouseBtn5F", 21, u"Forward", Fn(M, 21, kKeyMouseForward)},
    {"MouseBtn4B", 20, u"Backward", Fn(M, 20, kKeyMouseBack)},
    {"MouseBtnLDBClick", 16, u"Double Click", Fn(M, 16, 0, {Down(kKeyMouseLeft), Up(kKeyMouseLeft), Down(kKeyMouseLeft), Up(kKeyMouseLeft)})},
    {"HotKey", 19, u"Combo Key", Fn(C, 19, 0)},
    {"Copy", 36, u"Copy", Chord(S, 36, kKeyLeftCtrl, Letter('C'))},
    {"Cut", 37, u"Cut", Chord(S, 37, kKeyLeftCtrl, Letter('X'))},
    {"New", 38, u"New", Chord(S, 38, kKeyLeftCtrl, Letter('N'))},
    {"Open", 39, u"Open", Chord(S, 39, kKeyLeftCtrl, Letter('O'))},
    {"Paste", 40, u"Paste", Chord(S, 40, kKeyLeftCtrl, Letter('V'))},
    {"Print", 41, u"Print", Chord(S, 41, kKeyLeftCtrl, Letter('P'))},
    {"Repeat", 42, u"Redo", Chord(S, 42, kKeyLeftCtrl, Letter('Y'))},
    {"Save", 43, u"Save", Chord(S, 43, kKeyLeftCtrl, Letter('S'))},
    {"SelectAll", 44, u"Select All", Chord(S, 44, kKeyLeftCtrl, Letter('A'))},
    {"Cancel", 45, u"Undo", Chord(S, 45, kKeyLeftCtrl, Letter('Z'))},
    {"KeyCtrl", 62, u"CTRL", Fn(S, 62, kKeyLeftCtrl)},
    {"KeyAlt", 63, u"ALT", Fn(S, 63, kKeyLeftAlt)},
    {"KeyShift", 64, u"SHIFT", Fn(S, 64, kKeyLeftShift)},
    {"WindowGUI", 57, u"WIN", Fn(S, 57, kKeyLeftWin)},
    {"MediaCenter", 22, u"Media player", Fn(MM, 22, 0x7C)},
    {"PreviousTrack", 23, u"Prev Track", Fn(MM, 23, 0x7A)},
    {"NextTrack", 24, u"Next Track", Fn(MM, 24, 0x7B)},
    {"PlayPause", 25, u"Play / Pause", Fn(MM, 25, 0x78)},
    {"Stop", 26, u"Stop", Fn(MM, 26, 0x79)},
    {"Mute", 27, u"Mute", Fn(MM, 27, 0x75)},
    {"VolInc", 28, u"Volume +", Fn(MM, 28, 0x77)},
    {"VolDec", 29, u"Volume -", Fn(MM, 29, 0x76)},
    {"MyComputer", 46, u"My computer", Fn(W, 46, 0x7D)},
    {"WindowMail", 58, u"Mail", Fn(W, 58, 0x74)},
    {"ACHome", 47, u"HOME", Fn(W, 47, kKeyWwwHome)},
    {"WindowWebSearch", 59, u"WWW Search", Fn(W, 59, 0x71)},
    {"CloseWindow", 48, u"Close windows", Chord(W, 48, kKeyLeftAlt, kKeyF4)},
    {"Search", 49, u"Search", Chord(W, 49, kKeyLeftCtrl, Letter('F'))},
    {"Max", 50, u"Maximized", Fn(W, 50, 0, {Down(kKeyLeftAlt), Down(kKeySpacebar), Up(kKeySpacebar), Up(kKeyLeftAlt), Down(Letter('X')), Up(Letter('X'))})},
    {"Min", 51, u"Minimized", Fn(W, 51, 0, {Down(kKeyLeftAlt), Down(kKeySpacebar), Up(kKeySpacebar), Up(kKeyLeftAlt), Down(Letter('N')), Up(Letter('N'))})},
    {"WindowFiles", 60, u"File", Chord(W, 60, kKeyLeftAlt, Letter('F'))},
    {"Desktop", 52, u"Show Desktop", Chord(W, 52, kKeyLeftWin, Letter('D'))},
    {"Execute", 53, u"Run", Chord(W, 53, kKeyLeftWin, Letter('R'))},
    {"DpiCycle", 30, u"DPI cycle", Fn(D, 30, 0)},
    {"DpiInc", 31, u"DPI +", Fn(D, 31, 0)},
    {"DpiDec", 32, u"DPI -", Fn(D, 32, 0)},
    {"FireKey", 4, u"Fire Key", Fn(D, 4, 0)},
    {"KeyDisable", 56, u"Disable", Fn(D, 56, 0, {Up(kNoKey)})},
}};

// The match is exact and case-sensitive: "Copy" is found, "copy" gives nullptr.
const FunctionTemplate* FindFunctionTemplate(std::string_view menuItem) {
    for (const auto& t : FunctionTemplates) {
        if (t.menuItem == menuItem) return &t;
    }
    return nullptr;
}

// Compares the record's name index, not the caption: 7 gives "Macro", while 54, the caption of
// that same row, gives an empty view.
std::u16string_view EnglishFunctionName(std::uint8_t nameIndex) {
    for (const auto& t : FunctionTemplates) {
        if (t.function.NameIndex == nameIndex) return t.englishName;
    }
    return {};
}

}  // namespace talvaron
