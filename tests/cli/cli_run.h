// Runs a talvaronctl command line in-process and keeps its exit code and what it printed.
#pragma once

#include <sstream>
#include <string>

#include "cli/cli.h"

namespace talvaron::cli {

struct CliRun {
    int code;
    std::string out, err;
};

inline CliRun Cli(const Args& args) {
    std::ostringstream out, err;
    const int code = RunCli(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace talvaron::cli
