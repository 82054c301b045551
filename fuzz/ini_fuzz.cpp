// INI reader and writer: any text parses; a listed entry can be read; a value set is read back;
// the written text parses to the same value. Reading an entry scans the document, so only the
// first entries of the first sections are read back: reading all of them made an input of many
// short lines quadratic, and the fuzzer spent its time there rather than on new inputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/ini.h"

namespace {

talvaron::fuzz::Scratch scratch("ini_fuzz");

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    talvaron::SetFlushBeforeReplace(false);
    return 0;
}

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

    // The same text as a file, read and written one key at a time as the settings are.
    const std::filesystem::path file = scratch.Fresh() / "config.ini";
    talvaron::fuzz::WriteTextTo(file, text);
    const talvaron::IniDocument original(text);
    if (talvaron::IniLoad(file).Text() != original.Text()) std::abort();
    if (!sections.empty()) {
        const auto entries = original.Entries(sections[0]);
        if (!entries.empty() &&
            talvaron::IniReadString(file, sections[0], entries[0].first, "\x01") != *original.Get(sections[0], entries[0].first))
            std::abort();
    }
    if (talvaron::IniReadString(file, "No such section \x01", "Key", "fallback") != "fallback") std::abort();
    if (!talvaron::IniWriteString(file, "Setting", "CurrentProfile", "4")) std::abort();
    const std::pair<std::string_view, std::string> two[] = {{"VendorId", "25A7"}, {"ProductId", "FA61"}};
    if (!talvaron::IniWriteStrings(file, "Device", two)) std::abort();
    if (talvaron::IniReadString(file, "Setting", "CurrentProfile") != "4" || talvaron::IniReadString(file, "Device", "ProductId") != "FA61")
        std::abort();
    return 0;
}
