/*
 * Builds the constant table that ties each button menu entry to the function record stored for it,
 * and searches that table by menu name or by name index. Small constexpr helpers assemble the
 * records: a function is either one key code, a sequence of key presses and releases, or just a
 * category and name index with neither. Chord covers the common case of a key struck under a held
 * modifier and passes its four events to Fn, which fills in every record and its check value.
 * Everything is computed at compile time, so the lookups work on finished data and need no setup
 * call.
 */
#include "device/function_templates.h"

#include <initializer_list>

#include "records/key_numbers.h"

namespace talvaron {

namespace {

// One step of a key sequence; the steps are stored in the order listed, so a key needs its Down
// before its Up.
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

// A template uses either key or events: entries with a sequence pass key 0, and single-key entries
// leave the list empty. The button index is not set here and stays 0 from the initialisation.
constexpr ButtonFunction Fn(std::uint8_t category, TextId nameIndex, std::uint8_t key,
                            std::initializer_list<Event> events = {}) {
    ButtonFunction f{};
    f.Category = category;
    // The record has one byte for the name, so a text id used here must fit in 0..255 or
    // EnglishFunctionName would look up a different number.
    f.NameIndex = static_cast<std::uint8_t>(nameIndex);
    f.SingleKey = key;
    for (const Event& e : events) {
        // EventCount serves as the write position and ends as the number of events. A list longer
        // than Events can hold stops the build, because the table is evaluated as a constant.
        f.Events[f.EventCount] = e.key;
        f.SetPress(f.EventCount, e.press);
        ++f.EventCount;
    }
    // Taken last, when the category, name, key and events already have their final values.
    f.Check = f.ExpectedCheck();
    return f;
}
// Ctrl (or another modifier) held around one key: press mask 0x03.
constexpr ButtonFunction Chord(std::uint8_t category, TextId nameIndex, std::uint8_t modifier, std::uint8_t key) {
    // The modifier goes down first and comes up last, so the key's press and release both fall
    // inside it. Copy becomes Ctrl down, C down, C up, Ctrl up.
    return Fn(category, nameIndex, 0, {Down(modifier), Down(key), Up(key), Up(modifier)});
}

constexpr std::uint8_t M = kCategoryMouse, C = kCategoryCombination, S = kCategoryShortcut, MM = kCategoryMedia,
                       W = kCategoryWindow, MC = kCategoryMacro, D = kCategoryDevice;

}  // namespace

// The size is fixed by kFunctionTemplateCount: an extra entry fails to compile, but a missing one
// would leave an empty record at the end, so change both together. Caption and name index are the
// same id except for MacroManagement, whose button is named "Macro". Max and Min open the window
// menu with Alt+Space, release both keys and then strike a letter; KeyDisable holds a single
// release of kNoKey and no press.
constexpr std::array<FunctionTemplate, kFunctionTemplateCount> FunctionTemplates = {{
    {"MacroManagement", kTextMacroManager, u"Macro", Fn(MC, kTextMacro, 0)},
    {"MouseBtnLeft", kTextClick, u"Click", Fn(M, kTextClick, kKeyMouseLeft)},
    {"MouseBtnRight", kTextRightClick, u"Right Click", Fn(M, kTextRightClick, kKeyMouseRight)},
    {"MouseBtnMid", kTextMiddleButton, u"Middle Button", Fn(M, kTextMiddleButton, kKeyMouseMiddle)},
    {"MouseBtn5F", kTextForward, u"Forward", Fn(M, kTextForward, kKeyMouseForward)},
    {"MouseBtn4B", kTextBackward, u"Backward", Fn(M, kTextBackward, kKeyMouseBack)},
    {"MouseBtnLDBClick", kTextDoubleClick, u"Double Click", Fn(M, kTextDoubleClick, 0, {Down(kKeyMouseLeft), Up(kKeyMouseLeft), Down(kKeyMouseLeft), Up(kKeyMouseLeft)})},
    {"HotKey", kTextComboKey, u"Combo Key", Fn(C, kTextComboKey, 0)},
    {"Copy", kTextCopy, u"Copy", Chord(S, kTextCopy, kKeyLeftCtrl, Letter('C'))},
    {"Cut", kTextCut, u"Cut", Chord(S, kTextCut, kKeyLeftCtrl, Letter('X'))},
    {"New", kTextNew, u"New", Chord(S, kTextNew, kKeyLeftCtrl, Letter('N'))},
    {"Open", kTextOpen, u"Open", Chord(S, kTextOpen, kKeyLeftCtrl, Letter('O'))},
    {"Paste", kTextPaste, u"Paste", Chord(S, kTextPaste, kKeyLeftCtrl, Letter('V'))},
    {"Print", kTextPrint, u"Print", Chord(S, kTextPrint, kKeyLeftCtrl, Letter('P'))},
    {"Repeat", kTextRedo, u"Redo", Chord(S, kTextRedo, kKeyLeftCtrl, Letter('Y'))},
    {"Save", kTextSave, u"Save", Chord(S, kTextSave, kKeyLeftCtrl, Letter('S'))},
    {"SelectAll", kTextSelectAll, u"Select All", Chord(S, kTextSelectAll, kKeyLeftCtrl, Letter('A'))},
    {"Cancel", kTextUndo, u"Undo", Chord(S, kTextUndo, kKeyLeftCtrl, Letter('Z'))},
    {"KeyCtrl", kTextCtrl, u"CTRL", Fn(S, kTextCtrl, kKeyLeftCtrl)},
    {"KeyAlt", kTextAlt, u"ALT", Fn(S, kTextAlt, kKeyLeftAlt)},
    {"KeyShift", kTextShift, u"SHIFT", Fn(S, kTextShift, kKeyLeftShift)},
    {"WindowGUI", kTextWindowsKey, u"WIN", Fn(S, kTextWindowsKey, kKeyLeftWin)},
    {"MediaCenter", kTextMediaPlayer, u"Media player", Fn(MM, kTextMediaPlayer, 0x7C)},
    {"PreviousTrack", kTextPrevTrack, u"Prev Track", Fn(MM, kTextPrevTrack, 0x7A)},
    {"NextTrack", kTextNextTrack, u"Next Track", Fn(MM, kTextNextTrack, 0x7B)},
    {"PlayPause", kTextPlayPause, u"Play / Pause", Fn(MM, kTextPlayPause, 0x78)},
    {"Stop", kTextStop, u"Stop", Fn(MM, kTextStop, 0x79)},
    {"Mute", kTextMute, u"Mute", Fn(MM, kTextMute, 0x75)},
    {"VolInc", kTextVolumeUp, u"Volume +", Fn(MM, kTextVolumeUp, 0x77)},
    {"VolDec", kTextVolumeDown, u"Volume -", Fn(MM, kTextVolumeDown, 0x76)},
    {"MyComputer", kTextMyComputer, u"My computer", Fn(W, kTextMyComputer, 0x7D)},
    {"WindowMail", kTextMail, u"Mail", Fn(W, kTextMail, 0x74)},
    {"ACHome", kTextHome, u"HOME", Fn(W, kTextHome, kKeyWwwHome)},
    {"WindowWebSearch", kTextWebSearch, u"WWW Search", Fn(W, kTextWebSearch, 0x71)},
    {"CloseWindow", kTextCloseWindow, u"Close windows", Chord(W, kTextCloseWindow, kKeyLeftAlt, kKeyF4)},
    {"Search", kTextSearch, u"Search", Chord(W, kTextSearch, kKeyLeftCtrl, Letter('F'))},
    {"Max", kTextMaximize, u"Maximized", Fn(W, kTextMaximize, 0, {Down(kKeyLeftAlt), Down(kKeySpacebar), Up(kKeySpacebar), Up(kKeyLeftAlt), Down(Letter('X')), Up(Letter('X'))})},
    {"Min", kTextMinimize, u"Minimized", Fn(W, kTextMinimize, 0, {Down(kKeyLeftAlt), Down(kKeySpacebar), Up(kKeySpacebar), Up(kKeyLeftAlt), Down(Letter('N')), Up(Letter('N'))})},
    {"WindowFiles", kTextFileExplorer, u"File", Chord(W, kTextFileExplorer, kKeyLeftAlt, Letter('F'))},
    {"Desktop", kTextShowDesktop, u"Show Desktop", Chord(W, kTextShowDesktop, kKeyLeftWin, Letter('D'))},
    {"Execute", kTextRun, u"Run", Chord(W, kTextRun, kKeyLeftWin, Letter('R'))},
    {"DpiCycle", kTextDpiCycle, u"DPI cycle", Fn(D, kTextDpiCycle, 0)},
    {"DpiInc", kTextDpiUp, u"DPI +", Fn(D, kTextDpiUp, 0)},
    {"DpiDec", kTextDpiDown, u"DPI -", Fn(D, kTextDpiDown, 0)},
    {"FireKey", kTextFireKey, u"Fire Key", Fn(D, kTextFireKey, 0)},
    {"KeyDisable", kTextDisable, u"Disable", Fn(D, kTextDisable, 0, {Up(kNoKey)})},
}};

// The name must match exactly, including case. The pointer refers to the constant table, so it
// stays valid while the program runs and must not be freed.
const FunctionTemplate* FindFunctionTemplate(std::string_view menuItem) {
    for (const auto& t : FunctionTemplates) {
        if (t.menuItem == menuItem) return &t;
    }
    return nullptr;
}

// Compares the index stored in the record, not the caption id, and returns the first match. The
// view points at a string literal, so callers may keep it.
std::u16string_view EnglishFunctionName(std::uint8_t nameIndex) {
    for (const auto& t : FunctionTemplates) {
        if (t.function.NameIndex == nameIndex) return t.englishName;
    }
    return {};
}

}  // namespace talvaron
