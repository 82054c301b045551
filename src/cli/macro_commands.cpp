#include <ostream>

#include "cli/cli.h"

namespace talvaron::cli {

int MacroNew(const Args&, std::ostream&, std::ostream& err) {
    err << "talvaronctl: this command is not available in this build\n";
    return kExitUsage;
}

int MacroCheck(const Args&, std::ostream&, std::ostream& err) {
    err << "talvaronctl: this command is not available in this build\n";
    return kExitUsage;
}

int MacroShow(const Args&, std::ostream&, std::ostream& err) {
    err << "talvaronctl: this command is not available in this build\n";
    return kExitUsage;
}

int Keys(const Args&, std::ostream&, std::ostream& err) {
    err << "talvaronctl: this command is not available in this build\n";
    return kExitUsage;
}

}  // namespace talvaron::cli
