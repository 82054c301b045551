// talvaronctl macro new / check / show and keys: create, validate and print macro files, and
// list the program's key numbers.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/file_arguments.h"
#include "macros/macro_store.h"
#include "platform/files.h"
#include "platform/text.h"
#include "records/key_numbers.h"

namespace talvaron::cli {

namespace {

struct MacroFileReading {
    bool readable = false;
    ImageCheck check;
    MacroFileImage image{};
};

// Reads a macro file without repairing it. Files of the wrong size are judged by their size alone.
MacroFileReading ReadMacroFileForCli(const std::string& file) {
    MacroFileReading r;
    const std::filesystem::path path = PathFromUtf8(file);
    const auto size = FileSize(path);
    if (!size) return r;
    std::vector<std::uint8_t> bytes;
    if (*size != kMacroFileSize) {
        r.readable = true;
        r.check = {ImageProblem::WrongSize, *size};
        return r;
    }
    if (!ReadWholeFile(path, bytes, kMacroFileSize)) return r;
    r.readable = true;
    r.check = CheckMacroFileBytes(bytes);
    if (r.check.problem == ImageProblem::None) RecordFromBytes(std::span<const std::uint8_t>(bytes), r.image);
    return r;
}

// The start of every command on one macro file: the FILE operand, read without repair. Returns
// the exit code to end with (unreadable, after a one-line error), or -1 to carry on with problem
// set to why the file is invalid ("" when it is valid).
int ReadFileArgument(const std::string& file, MacroFileReading& r, std::string& problem, std::ostream& err) {
    r = ReadMacroFileForCli(file);
    if (!r.readable) {
        err << "talvaronctl: cannot read '" << file << "'\n";
        return kExitUsage;
    }
    problem = ImageProblemText(r.check, kMacroFileSize);
    return -1;
}

// A macro name in double quotes; quotes, backslashes and control characters escaped.
std::string QuotedName(const std::u16string& name) {
    std::string quoted = "\"";
    for (char ch : Utf16ToUtf8(name)) {
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            quoted += '\\';
            quoted += ch;
        } else if (u < 0x20 || u == 0x7F) {
            quoted += "\\x" + Hex(u, 2, false);
        } else {
            quoted += ch;
        }
    }
    return quoted + "\"";
}

// "+NAME" for a press, "-NAME" for a release; keys without a name as their number.
std::string EventText(std::uint8_t key, bool press) {
    const std::u16string name = KeyNameOf(key);
    std::string text(1, press ? '+' : '-');
    text.append(name.empty() ? Hex(key, 2, true) : Utf16ToUtf8(name));
    return text;
}

std::string RepeatModes(const ButtonSlot& m) {
    std::string modes;
    const std::uint8_t switches[] = {m.RepeatMode1, m.RepeatMode2, m.RepeatMode3};
    for (int i = 0; i < 3; ++i) {
        if (!switches[i]) continue;
        if (!modes.empty()) modes += '+';
        modes += std::to_string(i + 1);
    }
    return modes.empty() ? "none" : modes;
}

void ShowMacro(std::size_t index, const ButtonSlot& m, std::ostream& out) {
    const ButtonFunction& f = m.Function;
    out << index << " " << QuotedName(m.MacroName()) << " repeat " << (m.RepeatCount ? int(m.RepeatCount) : 1)
        << " delay " << (m.DelaySwitch ? "on" : "off") << " mode " << RepeatModes(m) << " events " << f.Count();
    if (f.EventCount != f.Count()) out << " (stored " << int(f.EventCount) << ")";
    if (f.Count() > 0) {
        out << ":";
        for (std::size_t i = 0; i < f.Count(); ++i) out << " " << EventText(f.Events[i], f.IsPress(i));
    }
    out << "\n";
}

}  // namespace

int MacroNew(const Arguments& args, std::ostream& out, std::ostream& err) {
    const std::string& file = args.operands[0];
    MacroStore store;
    if (!SaveMacroFile(store, PathFromUtf8(file))) {
        err << "talvaronctl: cannot write '" << file << "'\n";
        return kExitUsage;
    }
    out << "wrote empty macro file to " << file << "\n";
    return kExitOk;
}

int MacroCheck(const Arguments& args, std::ostream& out, std::ostream& err) {
    MacroFileReading r;
    std::string problem;
    if (const int code = ReadFileArgument(args.operands[0], r, problem, err); code >= 0) return code;
    out << (problem.empty() ? "valid" : "invalid: " + problem) << "\n";
    return problem.empty() ? kExitOk : kExitInvalid;
}

int MacroShow(const Arguments& args, std::ostream& out, std::ostream& err) {
    MacroFileReading r;
    std::string problem;
    if (const int code = ReadFileArgument(args.operands[0], r, problem, err); code >= 0) return code;
    if (!problem.empty()) {
        err << "talvaronctl: '" << args.operands[0] << "' is not a valid macro file: " << problem << "\n";
        return kExitInvalid;
    }
    const std::size_t count = std::min<std::size_t>(r.image.Count.Get(), kMacroCapacity);
    out << "macros " << count << "\n";
    for (std::size_t i = 0; i < count; ++i) ShowMacro(i, r.image.Records[i], out);
    return kExitOk;
}

// One line per key number: number, virtual key ("--" when none), extended flag, device code, all
// in two-digit lower-case hexadecimal, then the name when the key has one.
int Keys(const Arguments&, std::ostream& out, std::ostream&) {
    for (unsigned n = kFirstKeyNumber; n <= kLastKeyNumber; ++n) {
        const auto key = static_cast<std::uint8_t>(n);
        const VirtualKey vk = VirtualKeyOf(key);
        out << Hex(n, 2, false) << " " << (vk.found ? Hex(vk.virtualKey, 2, false) : "--") << " "
            << (vk.extended ? 1 : 0) << " " << Hex(DeviceKeyCodeOf(key), 2, false);
        const std::u16string name = KeyNameOf(key);
        if (!name.empty()) out << " " << Utf16ToUtf8(name);
        out << "\n";
    }
    return kExitOk;
}

}  // namespace talvaron::cli
