// The keyboard as the program sees it beyond its own windows: a low-level keyboard hook that
// sees every key transition of the desktop before any program does (and may withhold it), and
// the application's activation events (another program's window came to the front, or one of
// ours did).
#pragma once

#include <cstdint>
#include <functional>

namespace talvaron {

class Desktop;

// Flags of a key transition, as the low-level hook reports them.
inline constexpr std::uint32_t kKeyFlagExtended = 0x01;
inline constexpr std::uint32_t kKeyFlagUp = 0x80;

// Installed for the whole desktop while the object exists. For each key transition (virtual-key
// code and flags), before any window sees it, `decide` says whether the key is withheld from every
// other hook and program (the window with the keyboard focus included); then `after`, if given,
// gets the same key. On Windows `decide` runs inside the system's hook call, which the system
// allows only a moment (it removes a hook that keeps it waiting), so it only looks and answers;
// `after` runs once that call has returned, in the order the keys came: the work a key brings
// (recording it, showing it) belongs there.
class KeyboardHook {
public:
    using Handler = std::function<bool(std::uint32_t virtualKey, std::uint32_t flags)>;
    using KeyHandler = std::function<void(std::uint32_t virtualKey, std::uint32_t flags)>;
    KeyboardHook(Desktop& desktop, Handler decide, KeyHandler after = {});
    ~KeyboardHook();
    KeyboardHook(const KeyboardHook&) = delete;
    KeyboardHook& operator=(const KeyboardHook&) = delete;

    // Run copies of the handlers, so that a handler may remove its own hook.
    bool Deliver(std::uint32_t virtualKey, std::uint32_t flags) const {
        const Handler handler = handler_;
        return handler && handler(virtualKey, flags);
    }
    void AfterKey(std::uint32_t virtualKey, std::uint32_t flags) const {
        const KeyHandler after = after_;
        if (after) after(virtualKey, flags);
    }
    bool HasAfter() const { return static_cast<bool>(after_); }
    Desktop& GetDesktop() const { return desktop_; }

private:
    Desktop& desktop_;
    Handler handler_;
    KeyHandler after_;
};

// Activation of the program as a whole: OnActivate when one of its windows becomes the foreground
// window while another program's was (or none), OnDeactivate the other way round.
class ApplicationEvents {
public:
    explicit ApplicationEvents(Desktop& desktop);
    ~ApplicationEvents();
    ApplicationEvents(const ApplicationEvents&) = delete;
    ApplicationEvents& operator=(const ApplicationEvents&) = delete;

    Desktop& GetDesktop() const { return desktop_; }
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;

private:
    Desktop& desktop_;
};

}  // namespace talvaron
