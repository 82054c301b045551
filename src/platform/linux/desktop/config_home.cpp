#include "platform/linux/desktop/config_home.h"

#include <cstdlib>

#include "platform/text.h"

namespace talvaron {

std::filesystem::path UserConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) {
        std::filesystem::path p = PathFromUtf8(xdg);
        if (p.is_absolute()) return p;
    }
    const char* home = std::getenv("HOME");
    if (home && *home) return PathFromUtf8(home) / ".config";
    return {};
}

}  // namespace talvaron
