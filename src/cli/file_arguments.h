// Pieces shared by the talvaronctl commands that take one profile or macro file.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "cli/cli.h"

namespace talvaron {
struct ProfileFileReading;
}

namespace talvaron::cli {

// Exactly one FILE argument; false with a usage message otherwise.
bool SingleFileArgument(const Args& args, std::string_view usage, std::ostream& err);
// "0x%0*X" with prefix, "%0*x" without.
std::string Hex(unsigned value, int digits, bool prefix);
// The one-line reasons a file is not valid.
std::string WrongSizeProblem(std::uintmax_t size, std::size_t expected);
std::string ChecksumProblem(unsigned stored, unsigned computed);
// Why a profile file is not valid; empty when it is.
std::string ProfileProblem(const ProfileFileReading& r);

}  // namespace talvaron::cli
