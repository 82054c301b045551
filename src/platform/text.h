// Conversions between the program's UTF-16 texts and UTF-8 at the edges (files, terminal).
#pragma once

#include <string>
#include <string_view>

namespace talvaron {

// Invalid input never fails: bad sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);
// ASCII-only case folding, as used for INI section and key names.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string_view TrimBlanks(std::string_view s);

}  // namespace talvaron

#include <filesystem>

namespace talvaron {

// Paths from and to UTF-8 text (command-line arguments, messages) without the ANSI code page.
std::filesystem::path PathFromUtf8(std::string_view s);
std::string PathToUtf8(const std::filesystem::path& p);

}  // namespace talvaron
