// The keyboard on Qt: there is no global capture. Keys reach the program as key events of its own
// focused window; the installed hooks see them first, as virtual-key numbers, and a key a hook
// withholds goes no further (a window of ours has the focus, so no other program sees it anyway).
// Activation of the program follows Qt's application state.
#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <vector>

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/keyboard.h"
#include "platform/qt/qt_backend.h"

namespace talvaron {

namespace {

std::vector<KeyboardHook*>& Hooks() {  // most recent first
    static std::vector<KeyboardHook*> hooks;
    return hooks;
}

std::vector<ApplicationEvents*>& Listeners() {
    static std::vector<ApplicationEvents*> listeners;
    return listeners;
}

struct KeyRow {
    int qtKey;
    std::uint8_t virtualKey;
    bool extended;
};

// Keys whose number differs from Qt's (letters and digits are the same in both). Shifted
// symbols map to the key that types them on the usual layout.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Backspace, 0x08, false},   {Qt::Key_Tab, 0x09, false},         {Qt::Key_Backtab, 0x09, false},
    {Qt::Key_Clear, 0x0C, false},       {Qt::Key_Return, 0x0D, false},      {Qt::Key_Enter, 0x0D, true},
    {Qt::Key_Pause, 0x13, false},       {Qt::Key_CapsLock, 0x14, false},    {Qt::Key_Escape, 0x1B, false},
    {Qt::Key_Space, 0x20, false},       {Qt::Key_PageUp, 0x21, true},       {Qt::Key_PageDown, 0x22, true},
    {Qt::Key_End, 0x23, true},          {Qt::Key_Home, 0x24, true},         {Qt::Key_Left, 0x25, true},
    {Qt::Key_Up, 0x26, true},           {Qt::Key_Right, 0x27, true},        {Qt::Key_Down, 0x28, true},
    {Qt::Key_Print, 0x2C, true},        {Qt::Key_Insert, 0x2D, true},       {Qt::Key_Delete, 0x2E, true},
    {Qt::Key_Help, 0x2F, false},        {Qt::Key_Super_L, 0x5B, true},      {Qt::Key_Super_R, 0x5C, true},
    {Qt::Key_Meta, 0x5B, true},         {Qt::Key_Menu, 0x5D, true},         {Qt::Key_Sleep, 0x5F, false},
    {Qt::Key_NumLock, 0x90, true},      {Qt::Key_ScrollLock, 0x91, false},  {Qt::Key_Shift, 0xA0, false},
    {Qt::Key_Control, 0xA2, false},     {Qt::Key_Alt, 0xA4, false},         {Qt::Key_AltGr, 0xA5, true},
    {Qt::Key_Back, 0xA6, true},         {Qt::Key_Forward, 0xA7, true},      {Qt::Key_Refresh, 0xA8, true},
    {Qt::Key_Stop, 0xA9, true},         {Qt::Key_Search, 0xAA, true},       {Qt::Key_Favorites, 0xAB, true},
    {Qt::Key_HomePage, 0xAC, true},     {Qt::Key_VolumeMute, 0xAD, true},   {Qt::Key_VolumeDown, 0xAE, true},
    {Qt::Key_VolumeUp, 0xAF, true},     {Qt::Key_MediaNext, 0xB0, true},    {Qt::Key_MediaPrevious, 0xB1, true},
    {Qt::Key_MediaStop, 0xB2, true},    {Qt::Key_MediaPlay, 0xB3, true},    {Qt::Key_MediaTogglePlayPause, 0xB3, true},
    {Qt::Key_MediaPause, 0xB3, true},   {Qt::Key_LaunchMail, 0xB4, true},   {Qt::Key_LaunchMedia, 0xB5, true},
    {Qt::Key_Launch0, 0xB6, true},      {Qt::Key_Calculator, 0xB7, true},   {Qt::Key_Launch1, 0xB7, true},
    {Qt::Key_Semicolon, 0xBA, false},   {Qt::Key_Colon, 0xBA, false},       {Qt::Key_Equal, 0xBB, false},
    {Qt::Key_Plus, 0xBB, false},        {Qt::Key_Comma, 0xBC, false},       {Qt::Key_Less, 0xBC, false},
    {Qt::Key_Minus, 0xBD, false},       {Qt::Key_Underscore, 0xBD, false},  {Qt::Key_Period, 0xBE, false},
    {Qt::Key_Greater, 0xBE, false},     {Qt::Key_Slash, 0xBF, false},       {Qt::Key_Question, 0xBF, false},
    {Qt::Key_QuoteLeft, 0xC0, false},   {Qt::Key_AsciiTilde, 0xC0, false},  {Qt::Key_BracketLeft, 0xDB, false},
    {Qt::Key_BraceLeft, 0xDB, false},   {Qt::Key_Backslash, 0xDC, false},   {Qt::Key_Bar, 0xDC, false},
    {Qt::Key_BracketRight, 0xDD, false}, {Qt::Key_BraceRight, 0xDD, false}, {Qt::Key_Apostrophe, 0xDE, false},
    {Qt::Key_QuoteDbl, 0xDE, false},    {Qt::Key_Exclam, 0x31, false},      {Qt::Key_At, 0x32, false},
    {Qt::Key_NumberSign, 0x33, false},  {Qt::Key_Dollar, 0x34, false},      {Qt::Key_Percent, 0x35, false},
    {Qt::Key_AsciiCircum, 0x36, false}, {Qt::Key_Ampersand, 0x37, false},   {Qt::Key_Asterisk, 0x38, false},
    {Qt::Key_ParenLeft, 0x39, false},   {Qt::Key_ParenRight, 0x30, false},
};

// On the number pad (Qt marks its keys with the keypad modifier).
constexpr KeyRow kPadKeys[] = {
    {Qt::Key_Asterisk, 0x6A, false}, {Qt::Key_Plus, 0x6B, false},  {Qt::Key_Minus, 0x6D, false},
    {Qt::Key_Period, 0x6E, false},   {Qt::Key_Slash, 0x6F, true},  {Qt::Key_Enter, 0x0D, true},
    {Qt::Key_Insert, 0x2D, false},   {Qt::Key_Delete, 0x2E, false}, {Qt::Key_Home, 0x24, false},
    {Qt::Key_End, 0x23, false},      {Qt::Key_PageUp, 0x21, false}, {Qt::Key_PageDown, 0x22, false},
    {Qt::Key_Left, 0x25, false},     {Qt::Key_Right, 0x27, false},  {Qt::Key_Up, 0x26, false},
    {Qt::Key_Down, 0x28, false},     {Qt::Key_Clear, 0x0C, false},
};

// X11 key symbols of the right-hand modifiers, which Qt reports with the same key as the left.
constexpr std::uint32_t kXkShiftR = 0xFFE2, kXkControlR = 0xFFE4, kXkAltR = 0xFFEA, kXkSuperR = 0xFFEC;

template <class T>
bool Listed(const std::vector<T*>& list, const T* entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

void Notify(bool active) {
    // A handler may remove a listener (or itself): walk a copy, skipping removed ones.
    const std::vector<ApplicationEvents*> listeners = Listeners();
    for (ApplicationEvents* l : listeners) {
        if (!Listed(Listeners(), l)) continue;
        if (active && l->OnActivate) l->OnActivate();
        if (!active && l->OnDeactivate) l->OnDeactivate();
    }
}

}  // namespace

std::uint32_t VirtualKeyOf(const QKeyEvent* event, bool& extended) {
    extended = false;
    const int key = event->key();
    const std::uint32_t sym = event->nativeVirtualKey();
    if (event->modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + static_cast<std::uint32_t>(key - Qt::Key_0);
        for (const KeyRow& row : kPadKeys)
            if (row.qtKey == key) {
                extended = row.extended;
                return row.virtualKey;
            }
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return static_cast<std::uint32_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + static_cast<std::uint32_t>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Shift: return sym == kXkShiftR ? 0xA1 : 0xA0;
    case Qt::Key_Control:
        extended = sym == kXkControlR;
        return extended ? 0xA3 : 0xA2;
    case Qt::Key_Alt:
        extended = sym == kXkAltR;
        return extended ? 0xA5 : 0xA4;
    case Qt::Key_Super_L:
    case Qt::Key_Meta:
        extended = true;
        return sym == kXkSuperR ? 0x5C : 0x5B;
    default: break;
    }
    for (const KeyRow& row : kKeys)
        if (row.qtKey == key) {
            extended = row.extended;
            return row.virtualKey;
        }
    return 0;
}

void DeliverKey(Form& form, QKeyEvent* event, bool down) {
    bool extended = false;
    const std::uint32_t vk = VirtualKeyOf(event, extended);
    const QString text = event->text();
    // The modifiers as they were at the event (Shift+Tab), whatever they are when it is handled.
    KeyInput input;
    input.virtualKey = vk;
    input.up = !down;
    input.repeat = event->isAutoRepeat();
    input.shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    input.control = (event->modifiers() & Qt::ControlModifier) != 0;
    input.alt = (event->modifiers() & Qt::AltModifier) != 0;
    // Shift+Tab arrives as Backtab.
    if (event->key() == Qt::Key_Backtab) {
        input.virtualKey = kVkTab;
        input.shift = true;
    }
    // As the program's work, after Qt's dispatch (see application.cpp).
    form.GetDesktop().App().Post([&form, life = LifeOf(form), vk, extended, text, down, input] {
        if (life.expired()) return;
        if (vk != 0) {
            const std::uint32_t flags = (extended ? kKeyFlagExtended : 0) | (down ? 0 : kKeyFlagUp);
            // A hook may remove itself (or another) while it runs: walk a copy, skipping removed ones.
            const std::vector<KeyboardHook*> hooks = Hooks();
            for (KeyboardHook* hook : hooks) {
                if (!Listed(Hooks(), hook)) continue;
                const bool withheld = hook->Deliver(vk, flags);
                if (Listed(Hooks(), hook)) hook->AfterKey(vk, flags);
                if (withheld) return;
            }
        }
        if (input.virtualKey != 0 && form.OnKey) {
            const auto onKey = form.OnKey;  // the handler may close its window
            if (onKey(input)) return;
        }
        if (!down) return;
        Control* control = Control::FocusedIn(form);
        if (!control) return;
        if (vk != 0) control->KeyDown(vk);
        for (QChar ch : text) control->KeyPress(ch.unicode());
    });
}

KeyboardHook::KeyboardHook(Desktop& desktop, Handler decide, KeyHandler after)
    : desktop_(desktop), handler_(std::move(decide)), after_(std::move(after)) {
    Hooks().insert(Hooks().begin(), this);
}

KeyboardHook::~KeyboardHook() {
    auto& hooks = Hooks();
    hooks.erase(std::remove(hooks.begin(), hooks.end(), this), hooks.end());
}

ApplicationEvents::ApplicationEvents(Desktop& desktop) : desktop_(desktop) {
    static bool connected = false;
    if (!connected) {
        connected = true;
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                         [](Qt::ApplicationState state) { Notify(state == Qt::ApplicationActive); });
    }
    Listeners().push_back(this);
}

ApplicationEvents::~ApplicationEvents() {
    auto& list = Listeners();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace talvaron
