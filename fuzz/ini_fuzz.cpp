// INI reader and writer: any text parses; a listed entry can be read; a value set is read back;
// the written text parses to the same value. Reading an entry scans the document, so only the
// first entries of the first sections are read back: reading all of them made an input of many
// short lines quadratic, and the fuzzer spent its time there rather than on new inputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    talvaron::IniDocument doc(text);
    constexpr std::size_t kReadBack = 16;
    const std::vector<std::string> sections = doc.Sections();
    for (std::size_t s = 0; s < sections.size() && s < kReadBack; ++s) {
        const auto entries = doc.Entries(sections[s]);
        for (std::size_t e = 0; e < entries.size() && e < kReadBack; ++e)
            if (!doc.Get(sections[s], entries[e].first)) std::abort();
    }
    doc.Set("Setting", "CurrentProfile", "3");
    if (doc.Get("Setting", "CurrentProfile") != std::string("3")) std::abort();
    talvaron::IniDocument again(doc.Text());
    if (again.Get("Setting", "CurrentProfile") != std::string("3")) std::abort();
    return 0;
}
