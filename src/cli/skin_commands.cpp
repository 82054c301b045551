#include <ostream>

#include "cli/cli.h"

namespace talvaron::cli {

int SkinCheck(const Args&, std::ostream&, std::ostream& err) {
    err << "talvaronctl: this command is not available in this build\n";
    return kExitUsage;
}

int SkinRender(const Args&, std::ostream&, std::ostream& err) {
    err << "talvaronctl: this command is not available in this build\n";
    return kExitUsage;
}

}  // namespace talvaron::cli
