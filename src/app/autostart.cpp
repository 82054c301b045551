#include "app/autostart.h"

#include <cstdlib>
#include <system_error>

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

// A string value of a desktop entry as written in the file: '\' escaped. An Exec value goes through
// this after its quoting, so a backslash in a quoted argument ends up as four.
std::string StringValue(std::string_view value) {
    std::string out;
    for (char c : value) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

bool IsTrue(const std::optional<std::string>& value) { return value && *value == "true"; }
bool IsFalse(const std::optional<std::string>& value) { return value && *value == "false"; }

}  // namespace

std::filesystem::path UserConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) {
        std::filesystem::path p = PathFromUtf8(xdg);
        if (p.is_absolute()) return p;
    }
    const char* home = std::getenv("HOME");
    if (home && *home) return PathFromUtf8(home) / ".config";
    return {};
}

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
           "Exec=" + StringValue(ExecArgument(executable)) + " Hide\n"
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
    const std::string text = AutostartEntryText(executable);
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (!WriteFileAtomic(entry, bytes, &ec)) {
        error = "Unable to write to " + PathToUtf8(entry) + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    return true;
}

}  // namespace talvaron
