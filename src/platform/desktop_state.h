// The state of a desktop that every backend keeps alike: the application of the program that made
// it, and the session it shares with every desktop made over it (what the backend keeps of the
// screen's windows and the mouse, its own DesktopSession). The members that only set or read this
// are written once, in desktop_state.cpp.
#pragma once

#include <memory>

#include "platform/form.h"

namespace talvaron {

struct DesktopSession;

struct Desktop::Impl {
    Application* app = nullptr;
    std::shared_ptr<DesktopSession> session;
};

// Each backend's: the session of a desktop made on its own.
std::shared_ptr<DesktopSession> NewDesktopSession();

}  // namespace talvaron
