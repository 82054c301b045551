// INI files with the semantics of the Windows private-profile functions, written by us and used
// on every platform so the program behaves the same everywhere:
// - section and key names match without regard to (ASCII) case; the first match wins;
// - blanks around names and values are ignored; a value in matching quotes loses the quotes;
// - lines starting with ';' and lines without '=' are not entries;
// - a write replaces the key's line in place, or appends the key to the end of its section, or
//   appends the section to the file; the rest of the file is kept byte for byte.
// Texts are bytes (UTF-8 where not ASCII); a UTF-8 byte-order mark is skipped.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace talvaron {

class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string_view text);

    // The value of the first matching key in the first matching section, if present.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Section names in file order (first occurrence of each).
    std::vector<std::string> Sections() const;
    // Entries of the first matching section, in file order, as (key, value).
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;
    std::string Text() const;

private:
    struct Line {
        std::string raw;  // without the line end
    };
    std::vector<Line> lines_;
    std::string eol_ = "\r\n";
    bool bom_ = false;
};

// Reads one key as GetPrivateProfileString does: the file is opened anew each time; a missing
// file, section or key gives `def`.
std::string IniReadString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view def = {});
// Writes one key as WritePrivateProfileString does (creating the file if needed), through an
// atomic replace. False when the file cannot be written.
bool IniWriteString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view value);
// Writes several keys of one section in order, as that many IniWriteString calls would, but with
// a single atomic replace: a crash leaves the whole old file or the whole new one.
bool IniWriteStrings(const std::filesystem::path& file, std::string_view section,
                     std::span<const std::pair<std::string_view, std::string>> entries);
// Loads the whole file (an empty document when missing); for readers that list sections.
IniDocument IniLoad(const std::filesystem::path& file);

}  // namespace talvaron
