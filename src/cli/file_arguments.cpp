#include "cli/file_arguments.h"

#include <cstdio>
#include <ostream>

#include "device/profile_files.h"

namespace talvaron::cli {

bool SingleFileArgument(const Args& args, std::string_view usage, std::ostream& err) {
    if (args.size() == 1 && !args[0].empty() && args[0][0] != '-') return true;
    err << "talvaronctl: usage: talvaronctl " << usage << "\n";
    return false;
}

std::string Hex(unsigned value, int digits, bool prefix) {
    char buf[16];
    std::snprintf(buf, sizeof buf, prefix ? "0x%0*X" : "%0*x", digits, value);
    return buf;
}

std::string WrongSizeProblem(std::uintmax_t size, std::size_t expected) {
    return "wrong size: " + std::to_string(size) + " bytes, expected " + std::to_string(expected);
}

std::string ChecksumProblem(unsigned stored, unsigned computed) {
    return "bad checksum: stored " + Hex(stored & 0xFFFFu, 4, true) + ", computed " + Hex(computed & 0xFFFFu, 4, true);
}

std::string ProfileProblem(const ProfileFileReading& r) {
    switch (r.status) {
        case ProfileFileStatus::kValid:
            return {};
        case ProfileFileStatus::kWrongSize:
            return WrongSizeProblem(r.size, kDeviceProfileSize);
        case ProfileFileStatus::kBadChecksum:
            return ChecksumProblem(r.storedChecksum, r.computedChecksum);
        case ProfileFileStatus::kUnreadable:
            break;
    }
    return "cannot be read";
}

}  // namespace talvaron::cli
