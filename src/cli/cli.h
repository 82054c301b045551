// talvaronctl: the command-line tool over the program's own code.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace talvaron::cli {

using Args = std::vector<std::string>;  // UTF-8 arguments after the command words

// 0 success, 1 an invalid file, 2 a usage error or an unreadable path, 3 the receiver was not found
// or the mouse did not take what was sent.
enum ExitCode : int { kExitOk = 0, kExitInvalid = 1, kExitUsage = 2, kExitDevice = 3 };

// Runs one command line (without the program name). Output goes to out, one-line errors to err.
int RunCli(const Args& args, std::ostream& out, std::ostream& err);

// Command groups, each in its own file. args holds the words after the command's own words.
int ProfileNew(const Args& args, std::ostream& out, std::ostream& err);
int ProfileCheck(const Args& args, std::ostream& out, std::ostream& err);
int ProfileShow(const Args& args, std::ostream& out, std::ostream& err);
int ProfileFrames(const Args& args, std::ostream& out, std::ostream& err);
int MacroNew(const Args& args, std::ostream& out, std::ostream& err);
int MacroCheck(const Args& args, std::ostream& out, std::ostream& err);
int MacroShow(const Args& args, std::ostream& out, std::ostream& err);
int Keys(const Args& args, std::ostream& out, std::ostream& err);
int List(const Args& args, std::ostream& out, std::ostream& err);
int Apply(const Args& args, std::ostream& out, std::ostream& err);
int SkinCheck(const Args& args, std::ostream& out, std::ostream& err);
int SkinRender(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace talvaron::cli
