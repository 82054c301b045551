#include "cli/cli.h"

#include <algorithm>
#include <ostream>
#include <span>
#include <string_view>

#include "cli/file_arguments.h"
#include "version/version.h"

namespace talvaron::cli {

namespace {

// How a command reads the words after its own.
enum class Words {
    // The options its usage line shows, anywhere among them; every other word is an operand,
    // which must not be empty or start with '-'.
    Options,
    // Every word is an operand as it stands (a skin description may be named "-x.ini"); only
    // their number is checked, and a wrong number prints the bare usage line.
    Verbatim,
};

struct Command {
    // The usage line after "talvaronctl": the command's words, its options in brackets ("[--flag]"
    // or "[--option VALUE]") and its operands in capitals. Arguments are read by it.
    std::string_view usage;
    int (*run)(const Arguments&, std::ostream&, std::ostream&);
    Words words = Words::Options;
};

constexpr Command kCommands[] = {
    {"profile new [--index K] FILE", ProfileNew},
    {"profile check FILE", ProfileCheck},
    {"profile show FILE", ProfileShow},
    {"profile frames FILE [--indicator N]", ProfileFrames},
    {"macro new FILE", MacroNew},
    {"macro check FILE", MacroCheck},
    {"macro show FILE", MacroShow},
    {"keys", Keys},
    {"list", List},
    {"apply FILE [--emulator]", Apply},
    {"skin check SKINDIR FILE", SkinCheck, Words::Verbatim},
    {"skin render SKINDIR FILE OUT.bmp", SkinRender, Words::Verbatim},
};

// What the value placeholder of an option accepts, and what a missing or bad value says after
// "talvaronctl: --option " (without a complaint, the usage line is printed instead).
struct ValueRule {
    std::string_view placeholder;
    bool (*accepts)(std::string_view value);
    std::string_view complaint;
};

constexpr ValueRule kValueRules[] = {
    {"K", [](std::string_view v) { int n; return ParseProfileNumber(v, n); }, "needs a profile number 0..4"},
    {"N", [](std::string_view v) { std::int32_t n; return ParseWholeNumber(v, n); }, ""},
};

// A usage line taken apart.
struct Syntax {
    struct Option {
        std::string_view name;   // "--index"
        std::string_view value;  // "K"; empty for a flag
    };
    std::vector<std::string_view> words;  // "profile", "new"
    std::vector<Option> options;
    std::size_t operands = 0;
};

Syntax ReadSyntax(std::string_view usage) {
    std::vector<std::string_view> tokens;
    for (std::size_t at = 0; at < usage.size();) {
        const std::size_t end = std::min(usage.find(' ', at), usage.size());
        tokens.push_back(usage.substr(at, end - at));
        at = end + 1;
    }
    Syntax syntax;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        std::string_view token = tokens[i];
        if (token.front() == '[') {
            Syntax::Option option{token.substr(1), {}};
            if (option.name.back() == ']') {
                option.name.remove_suffix(1);
            } else if (i + 1 < tokens.size()) {
                ++i;
                option.value = tokens[i].substr(0, tokens[i].size() - 1);  // "K]"
            }
            syntax.options.push_back(option);
        } else if (syntax.options.empty() && syntax.operands == 0 && token.front() >= 'a' && token.front() <= 'z') {
            syntax.words.push_back(token);
        } else {
            ++syntax.operands;
        }
    }
    return syntax;
}

const ValueRule* RuleFor(std::string_view placeholder) {
    for (const ValueRule& rule : kValueRules) {
        if (rule.placeholder == placeholder) return &rule;
    }
    return nullptr;  // any value
}

int UsageError(const Command& command, std::ostream& err) {
    if (command.words == Words::Options) err << "talvaronctl: ";
    err << "usage: talvaronctl " << command.usage << "\n";
    return kExitUsage;
}

// Reads the words after the command's own by its usage line into args. Returns kExitOk, or the
// exit code after a one-line error.
int ReadArguments(const Command& command, const Syntax& syntax, std::span<const std::string> words,
                  Arguments& args, std::ostream& err) {
    if (command.words == Words::Verbatim) {
        if (words.size() != syntax.operands) return UsageError(command, err);
        args.operands.assign(words.begin(), words.end());
        return kExitOk;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const auto option = std::find_if(syntax.options.begin(), syntax.options.end(),
                                         [&](const Syntax::Option& o) { return o.name == word; });
        if (option == syntax.options.end()) {
            args.operands.push_back(word);
        } else if (option->value.empty()) {
            args.options[word].clear();
        } else {
            const ValueRule* rule = RuleFor(option->value);
            if (i + 1 < words.size() && (!rule || rule->accepts(words[i + 1]))) {
                args.options[word] = words[++i];
                continue;
            }
            if (!rule || rule->complaint.empty()) return UsageError(command, err);
            err << "talvaronctl: " << word << " " << rule->complaint << "\n";
            return kExitUsage;
        }
    }
    const bool operandsFit =
        args.operands.size() == syntax.operands &&
        std::all_of(args.operands.begin(), args.operands.end(), [](const std::string& o) { return !o.empty() && o[0] != '-'; });
    return operandsFit ? kExitOk : UsageError(command, err);
}

void PrintUsage(std::ostream& os) {
    os << "usage: talvaronctl COMMAND\ncommands:\n";
    for (const Command& c : kCommands) os << "  talvaronctl " << c.usage << "\n";
    os << "  talvaronctl --version\n  talvaronctl --help\n";
}

}  // namespace

int RunCli(const Args& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintUsage(args.empty() ? err : out);
        return args.empty() ? kExitUsage : kExitOk;
    }
    if (args[0] == "--version") {
        if (args.size() != 1) {
            err << "talvaronctl: usage: talvaronctl --version\n";
            return kExitUsage;
        }
        out << "talvaronctl " << build::kVersion << "\n";
        return kExitOk;
    }
    for (const Command& c : kCommands) {
        const Syntax syntax = ReadSyntax(c.usage);
        if (args.size() < syntax.words.size() || !std::equal(syntax.words.begin(), syntax.words.end(), args.begin()))
            continue;
        Arguments parsed;
        const std::span<const std::string> words(args.begin() + static_cast<std::ptrdiff_t>(syntax.words.size()), args.end());
        if (const int code = ReadArguments(c, syntax, words, parsed, err); code != kExitOk) return code;
        return c.run(parsed, out, err);
    }
    err << "talvaronctl: unknown command '" << args[0] << (args.size() > 1 ? " " + args[1] : std::string()) << "'; try talvaronctl --help\n";
    return kExitUsage;
}

}  // namespace talvaron::cli
