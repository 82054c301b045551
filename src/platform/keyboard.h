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

// Installed for the whole desktop while the object exists. The handler gets each key transition
// (virtual-key code and flags) before any window; returning true withholds the key from every
// other hook and program, the window with the keyboard focus included.
class KeyboardHook {
public:
    using Handler = std::function<bool(std::uint32_t virtualKey, std::uint32_t flags)>;
    KeyboardHook(Desktop& desktop, Handler handler);
    ~KeyboardHook();
    KeyboardHook(const KeyboardHook&) = delete;
    KeyboardHook& operator=(const KeyboardHook&) = delete;

    // Runs a copy of the handler, so that the handler may remove its own hook.
    bool Deliver(std::uint32_t virtualKey, std::uint32_t flags) const {
        const Handler handler = handler_;
        return handler && handler(virtualKey, flags);
    }

private:
    Desktop& desktop_;
    Handler handler_;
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
