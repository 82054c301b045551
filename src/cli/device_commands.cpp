#include <ostream>

#include "cli/cli.h"

namespace talvaron::cli {

int ProfileFrames(const Args&, std::ostream&, std::ostream& err) {
    err << "talvaronctl: this command is not available in this build\n";
    return kExitUsage;
}

int List(const Args&, std::ostream&, std::ostream& err) {
    err << "talvaronctl: this command is not available in this build\n";
    return kExitUsage;
}

int Apply(const Args&, std::ostream&, std::ostream& err) {
    err << "talvaronctl: this command is not available in this build\n";
    return kExitUsage;
}

}  // namespace talvaron::cli
