/*
 * Hands the arguments as UTF-8 to RunCli, whose result becomes the exit status.
 */
#include <iostream>

#include "cli/cli.h"
#include "platform/os.h"

int main(int argc, char** argv) {
    return talvaron::cli::RunCli(talvaron::os::Utf8Arguments(argc, argv), std::cout, std::cerr);
}
