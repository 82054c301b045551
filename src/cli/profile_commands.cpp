#include <ostream>

#include "cli/cli.h"

namespace talvaron::cli {

int ProfileNew(const Args&, std::ostream&, std::ostream& err) {
    err << "talvaronctl: this command is not available in this build\n";
    return kExitUsage;
}

int ProfileCheck(const Args&, std::ostream&, std::ostream& err) {
    err << "talvaronctl: this command is not available in this build\n";
    return kExitUsage;
}

int ProfileShow(const Args&, std::ostream&, std::ostream& err) {
    err << "talvaronctl: this command is not available in this build\n";
    return kExitUsage;
}

}  // namespace talvaron::cli
