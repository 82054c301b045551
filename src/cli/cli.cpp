#include "cli/cli.h"

#include <ostream>
#include <string_view>

namespace talvaron::cli {

namespace {

struct Command {
    std::string_view group;  // first word
    std::string_view name;   // second word, empty for one-word commands
    int (*run)(const Args&, std::ostream&, std::ostream&);
    std::string_view usage;
};

constexpr Command kCommands[] = {
    {"profile", "new", ProfileNew, "profile new [--index K] FILE"},
    {"profile", "check", ProfileCheck, "profile check FILE"},
    {"profile", "show", ProfileShow, "profile show FILE"},
    {"profile", "frames", ProfileFrames, "profile frames FILE [--indicator N]"},
    {"macro", "new", MacroNew, "macro new FILE"},
    {"macro", "check", MacroCheck, "macro check FILE"},
    {"macro", "show", MacroShow, "macro show FILE"},
    {"keys", "", Keys, "keys"},
    {"list", "", List, "list"},
    {"apply", "", Apply, "apply FILE [--emulator]"},
    {"skin", "check", SkinCheck, "skin check SKINDIR FILE"},
    {"skin", "render", SkinRender, "skin render SKINDIR FILE OUT.bmp"},
};

void PrintUsage(std::ostream& os) {
    os << "usage: talvaronctl COMMAND\ncommands:\n";
    for (const auto& c : kCommands) os << "  talvaronctl " << c.usage << "\n";
}

}  // namespace

int RunCli(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintUsage(args.empty() ? err : out);
        return args.empty() ? kExitUsage : kExitOk;
    }
    for (const auto& c : kCommands) {
        if (args[0] != c.group) continue;
        if (c.name.empty()) return c.run(Args(args.begin() + 1, args.end()), out, err);
        if (args.size() >= 2 && args[1] == c.name) return c.run(Args(args.begin() + 2, args.end()), out, err);
    }
    err << "talvaronctl: unknown command '" << args[0] << (args.size() > 1 ? " " + args[1] : std::string()) << "'; try talvaronctl --help\n";
    return kExitUsage;
}

}  // namespace talvaron::cli
