#include "platform/linux/desktop/autostart.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace talvaron {

namespace {

constexpr std::string_view kGroup = "Desktop Entry";

// One argument of an Exec line before the string escapes of the file: quoted when it holds a blank
// or a character the Exec syntax reserves, with '"', '`', '$' and '\' escaped inside the quotes;
// '%' is doubled everywhere, since a single one starts a field code.
std::string ExecArgument(std::string_view arg) {
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string plain;
    for (char c : arg) {
        if (c == '%') plain += '%';
        plain += c;
    }
    if (!plain.empty() && plain.find_first_of(kReserved) == std::string::npos) return plain;
    std::string quoted = "\"";
    for (char c : plain) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// A string value of a desktop entry as written in the file: '\', line ends and tabs escaped,
// and blanks at either end written as "\s" so that the reader does not take them for the blanks
// around '='. An Exec value goes through this after its quoting, so a backslash in a quoted
// argument ends up as four.
std::string StringValue(std::string_view value) {
    std::string out;
    const std::size_t first = value.find_first_not_of(' ');
    const std::size_t last = value.find_last_not_of(' ');
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case ' ': out += (first == std::string_view::npos || i < first || i > last) ? "\\s" : " "; break;
        default: out += c;
        }
    }
    return out;
}

// The reverse of StringValue, as desktop entry readers take a string value.
std::string ReadStringValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (const char next = value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: out += next;  // "\\", and any other escape as the character itself
        }
    }
    return out;
}

// The arguments of an Exec value (after ReadStringValue): split at blanks outside quotes, quotes
// removed, the escapes inside them undone and "%%" read as '%'.
std::vector<std::string> ExecArguments(std::string_view exec) {
    std::vector<std::string> args;
    std::string arg;
    bool quoted = false, inArg = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                arg += exec[++i];
            } else {
                arg += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inArg) args.push_back(std::move(arg));
            arg.clear();
            inArg = false;
            continue;
        } else if (c == '"') {
            quoted = true;
        } else {
            arg += c;
        }
        inArg = true;
    }
    if (inArg) args.push_back(std::move(arg));
    for (std::string& a : args) {
        std::string out;
        for (std::size_t k = 0; k < a.size(); ++k) {
            out += a[k];
            if (a[k] == '%' && k + 1 < a.size() && a[k + 1] == '%') ++k;
        }
        a = std::move(out);
    }
    return args;
}

// The command of the entry. GLib's launcher (GNOME, Xfce) looks the program up before it undoes
// "%%", so a path with '%' is not found there as it stands: it is started through env, which the
// session finds in PATH and which gets the path with '%' restored. env would take a path with '='
// for a variable, so such a path is refused (empty).
std::string ExecValue(std::string_view executable) {
    if (executable.find('%') == std::string_view::npos) return ExecArgument(executable) + " Hide";
    if (executable.find('=') != std::string_view::npos) return {};
    return "env " + ExecArgument(executable) + " Hide";
}

// The raw value of key in the [Desktop Entry] group (keys match exactly, as desktop entries
// want), blanks around '=' left out.
std::optional<std::string> EntryValue(std::string_view text, std::string_view key) {
    bool inGroup = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inGroup || eq == std::string_view::npos) continue;
        std::string_view name = line.substr(0, eq);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name != key) continue;
        std::string_view value = line.substr(eq + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        return std::string(value);
    }
    return std::nullopt;
}

bool IsTrue(const std::optional<std::string>& value) { return value && *value == "true"; }
bool IsFalse(const std::optional<std::string>& value) { return value && *value == "false"; }

}  // namespace

std::filesystem::path AutostartEntryPath(const std::filesystem::path& configHome) {
    return configHome / "autostart" / "talvaron.desktop";
}

std::string AutostartEntryText(std::string_view executable) {
    // TryExec lets the session skip the entry once the program is gone.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Talvaron\n"
           "Comment=Talvaron mouse settings in the tray\n"
           "TryExec=" + StringValue(executable) + "\n"
           "Exec=" + StringValue(ExecValue(executable)) + "\n"
           "Icon=talvaron\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool AutostartEnabled(const std::filesystem::path& configHome) {
    if (configHome.empty()) return false;
    const std::filesystem::path entry = AutostartEntryPath(configHome);
    std::string text;
    if (!ReadWholeFile(entry, text, 1024 * 1024)) return false;
    const IniDocument doc(text);
    return !IsTrue(doc.Get(kGroup, "Hidden")) && !IsFalse(doc.Get(kGroup, "X-GNOME-Autostart-enabled"));
}

std::optional<std::string> AutostartExecutable(const std::filesystem::path& configHome) {
    if (configHome.empty()) return std::nullopt;
    std::string text;
    if (!ReadWholeFile(AutostartEntryPath(configHome), text, 1024 * 1024)) return std::nullopt;
    const std::optional<std::string> exec = EntryValue(text, "Exec");
    if (!exec) return std::nullopt;
    const std::vector<std::string> args = ExecArguments(ReadStringValue(*exec));
    if (args.size() > 1 && args[0] == "env") return args[1];
    if (args.empty()) return std::nullopt;
    return args[0];
}

bool SetAutostart(const std::filesystem::path& configHome, bool enabled, std::string_view executable,
                  std::string& error) {
    error.clear();
    if (configHome.empty()) {
        error = "Unable to find the autostart folder: neither XDG_CONFIG_HOME nor HOME is set";
        return false;
    }
    const std::filesystem::path entry = AutostartEntryPath(configHome);
    std::error_code ec;
    if (!enabled) {
        std::filesystem::remove(entry, ec);
        if (ec) error = "Unable to remove " + PathToUtf8(entry) + ": " + ec.message();
        return !ec;
    }
    if (!CreateFolder(entry.parent_path(), &ec)) {
        error = "Unable to write to " + PathToUtf8(entry) + ": " + ec.message();
        return false;
    }
    if (ExecValue(executable).empty()) {
        error = "Unable to start " + std::string(executable) + " from " + PathToUtf8(entry) +
                ": a path with both '%' and '=' cannot be named in its Exec line";
        return false;
    }
    const std::string text = AutostartEntryText(executable);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (!WriteFileAtomic(entry, bytes, &ec)) {
        error = "Unable to write to " + PathToUtf8(entry) + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    return true;
}

}  // namespace talvaron
