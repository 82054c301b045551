// talvaronctl: the command-line tool over the program's own code.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace talvaron::cli {

using Args = std::vector<std::string>;  // UTF-8 arguments after the program name

// 0 success, 1 an invalid file, 2 a usage error or an unreadable path, 3 the receiver was not found
// or the mouse did not take what was sent.
enum ExitCode : int { kExitOk = 0, kExitInvalid = 1, kExitUsage = 2, kExitDevice = 3 };

// Runs one command line (without the program name). Output goes to out, one-line errors to err.
int RunCli(const Args& args, std::ostream& out, std::ostream& err);

// What a command was given, already checked against its usage line in the command table: as many
// operands as the line names, in order, and the options it shows that were given (a flag with an
// empty value; a repeated option keeps its last value).
struct Arguments {
    std::vector<std::string> operands;
    std::map<std::string, std::string, std::less<>> options;

    bool Has(std::string_view option) const { return options.find(option) != options.end(); }
    // The option's value, or fallback when it was not given.
    std::string_view Value(std::string_view option, std::string_view fallback) const {
        const auto it = options.find(option);
        return it == options.end() ? fallback : std::string_view(it->second);
    }
};

// The commands, each group in its own file.
int ProfileNew(const Arguments& args, std::ostream& out, std::ostream& err);
int ProfileCheck(const Arguments& args, std::ostream& out, std::ostream& err);
int ProfileShow(const Arguments& args, std::ostream& out, std::ostream& err);
int ProfileFrames(const Arguments& args, std::ostream& out, std::ostream& err);
int MacroNew(const Arguments& args, std::ostream& out, std::ostream& err);
int MacroCheck(const Arguments& args, std::ostream& out, std::ostream& err);
int MacroShow(const Arguments& args, std::ostream& out, std::ostream& err);
int Keys(const Arguments& args, std::ostream& out, std::ostream& err);
int List(const Arguments& args, std::ostream& out, std::ostream& err);
int Apply(const Arguments& args, std::ostream& out, std::ostream& err);
int SkinCheck(const Arguments& args, std::ostream& out, std::ostream& err);
int SkinRender(const Arguments& args, std::ostream& out, std::ostream& err);

}  // namespace talvaron::cli
