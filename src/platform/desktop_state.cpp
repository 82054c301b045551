// A desktop's constructors and its application, the same on every backend.
#include "platform/desktop_state.h"

namespace talvaron {

Desktop::Desktop(Application& app) : impl_(std::make_unique<Impl>()) {
    impl_->app = &app;
    impl_->session = NewDesktopSession();
}

Desktop::Desktop(Application& app, Desktop& shared) : impl_(std::make_unique<Impl>()) {
    impl_->app = &app;
    impl_->session = shared.impl_->session;
}

Application& Desktop::App() const { return *impl_->app; }

}  // namespace talvaron
