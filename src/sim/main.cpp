// talvaron-sim: the whole program on the in-memory desktop with the emulated receiver, played
// from a script of user actions.
//
//   talvaron-sim [--dir PROGRAMDIR] [--lang LANGID] [--scale PERCENT] [--screen WIDTHxHEIGHT] [SCRIPT]
//                                                    (script from stdin when omitted)
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "sim/world.h"

#ifndef TALVARON_DIST_DIR
// Used when the build sets no folder: the program folder is then the current directory, unless
// --dir names another.
#define TALVARON_DIST_DIR "."
#endif

namespace {

// Gives back 2 so that main can return it directly for bad arguments; the --help branch drops the
// value and returns 0.
int Usage() {
    std::cerr << "usage: talvaron-sim [--dir PROGRAMDIR] [--lang LANGID] [--scale PERCENT] [--screen WIDTHxHEIGHT] "
                 "[SCRIPT]\n";
    return 2;
}

}  // namespace

// Bad arguments, a missing program folder and a script that cannot be opened or parsed return 2
// before the world is built; after that the exit code is what Run gives.
int main(int argc, char** argv) {
    using namespace talvaron;
    sim::SimOptions options;
    options.ProgramFolder = TALVARON_DIST_DIR;
    options.Out = &std::cout;
    options.Err = &std::cerr;
    std::string script;
    // An option that takes a value matches only when another argument follows it, so a trailing
    // --lang falls through to the unknown options and prints the usage.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc) {
            options.ProgramFolder = argv[++i];
        } else if (a == "--lang" && i + 1 < argc) {
            std::string v = argv[++i];
            char* end = nullptr;
            unsigned long id = std::strtoul(v.c_str(), &end, 16);
            // strtoul turns an empty text into 0 with end already at the terminator, hence the
            // separate test for it; 0409 is read as hex and becomes 1033.
            if (v.empty() || *end != '\0' || id > 0xFFFF) {
                std::cerr << "talvaron-sim: '" << v << "' is not a language id (hex, e.g. 0409)\n";
                return 2;
            }
            options.LanguageId = static_cast<std::uint16_t>(id);
        } else if (a == "--scale" && i + 1 < argc) {
            std::string v = argv[++i];
            char* end = nullptr;
            long percent = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || percent < sim::kMinScalePercent || percent > sim::kMaxScalePercent) {
                std::cerr << "talvaron-sim: '" << v << "' is not a scale from " << sim::kMinScalePercent << " to "
                          << sim::kMaxScalePercent << " percent\n";
                return 2;
            }
            options.ScalePercent = static_cast<int>(percent);
        } else if (a == "--screen" && i + 1 < argc) {
            // The screen's resolution in device pixels, such as 1400x900.
            std::string v = argv[++i];
            char* end = nullptr;
            const long w = std::strtol(v.c_str(), &end, 10);
            // Marks a missing height. For 1400x900 the first strtol stops at the x and the second
            // reads 900; for 1400x the second leaves end where it began, and the height is set to
            // -1 again.
            long h = -1;
            if (end && (*end == 'x' || *end == 'X')) {
                const char* from = end + 1;
                h = std::strtol(from, &end, 10);
                if (end == from) h = -1;
            }
            if (v.empty() || !end || *end != '\0' || w < sim::kMinScreenPixels || w > sim::kMaxScreenPixels ||
                h < sim::kMinScreenPixels || h > sim::kMaxScreenPixels) {
                std::cerr << "talvaron-sim: '" << v << "' is not a screen size WIDTHxHEIGHT from " << sim::kMinScreenPixels
                          << " to " << sim::kMaxScreenPixels << " pixels each way\n";
                return 2;
            }
            options.ScreenPixelWidth = static_cast<int>(w);
            options.ScreenPixelHeight = static_cast<int>(h);
        } else if (a == "-h" || a == "--help") {
            Usage();
            return 0;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            // Unknown options end here, while a lone - goes on to become the script name and later
            // selects stdin.
            return Usage();
        } else if (script.empty()) {
            script = a;
        } else {
            return Usage();
        }
    }
    std::error_code ec;
    // With an error code passed in, a failing lookup counts as no folder and raises no exception.
    if (!std::filesystem::is_directory(options.ProgramFolder, ec)) {
        std::cerr << "talvaron-sim: program folder '" << options.ProgramFolder.string() << "' does not exist\n";
        return 2;
    }
    std::vector<sim::ScriptStep> steps;
    std::string error;
    bool ok;
    if (script.empty() || script == "-") {
        ok = sim::ParseScript(std::cin, steps, error);
    } else {
        std::ifstream in(script, std::ios::binary);
        if (!in) {
            std::cerr << "talvaron-sim: cannot read '" << script << "'\n";
            return 2;
        }
        ok = sim::ParseScript(in, steps, error);
    }
    if (!ok) {
        std::cerr << "talvaron-sim: " << error << "\n";
        return 2;
    }
    // Run keeps the address of steps while it plays, so the vector has to outlive the call.
    sim::SimWorld world(options);
    int rc = world.Run(steps);
    std::cout.flush();
    return rc;
}
