#include <iostream>
#include <string>

#include "cli/cli.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "platform/text.h"
#endif

int main(int argc, char** argv) {
    talvaron::cli::Args args;
#ifdef _WIN32
    // Take the arguments as UTF-16 so that paths outside the ANSI code page survive.
    (void)argc;
    (void)argv;
    int n = 0;
    LPWSTR* w = CommandLineToArgvW(GetCommandLineW(), &n);
    for (int i = 1; w && i < n; ++i)
        args.push_back(talvaron::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(w[i]))));
    if (w) LocalFree(w);
    SetConsoleOutputCP(CP_UTF8);
#else
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
#endif
    return talvaron::cli::RunCli(args, std::cout, std::cerr);
}
