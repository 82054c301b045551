// INI reader and writer: any text parses; a value set is read back; the written text parses to
// the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    talvaron::IniDocument doc(text);
    for (const std::string& section : doc.Sections())
        for (const auto& [key, value] : doc.Entries(section)) (void)doc.Get(section, key);
    doc.Set("Setting", "CurrentProfile", "3");
    if (doc.Get("Setting", "CurrentProfile") != std::string("3")) std::abort();
    talvaron::IniDocument again(doc.Text());
    if (again.Get("Setting", "CurrentProfile") != std::string("3")) std::abort();
    return 0;
}
