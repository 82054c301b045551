// The talvaron-sim script reader: any text splits into steps or is refused with the line of its
// open quote; a step's words, written back quoted, split into the same words.
#include <sstream>

#include "fuzz_support.h"
#include "sim/script.h"

namespace {

// Each word is wrapped in quotes, so the line is non-empty after the first word even if that word
// is empty, and the separators stay right: a, b c gives "a" "b c". Words go in unescaped, so the
// round trip below relies on them holding no double quote.
std::string Quoted(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) line += (line.empty() ? "\"" : " \"") + w + "\"";
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    talvaron::fuzz::SeedMode([](const std::filesystem::path& folder) {
        talvaron::fuzz::WriteTextTo(folder / "steps.sim",
                                    "# a comment\nstart\nplug\nwait 300\nclick main \"Reset All\"\n"
                                    "click hint BUTTON_CANCEL\nmenu dismiss\nfile cancel\nreport 0x76 3\n"
                                    "tray menu\nmenu Config\nslide main Speed 40\nkey Ctrl+Shift+A\ntype \"ab c\"\n"
                                    "emulator latency 10\nunplug\nscreenshot out.png # after\n");
        // The quote before Reset is never closed, which seeds the refusal branch.
        talvaron::fuzz::WriteTextTo(folder / "open-quote.sim", "start\nclick main \"Reset\n");
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Passing the size keeps NUL bytes in the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::vector<talvaron::sim::ScriptStep> steps;
    std::string error;
    if (!talvaron::sim::ParseScript(in, steps, error)) {
        // Searching from position 0 only tests the prefix.
        FUZZ_CHECK(error.rfind("line ", 0) == 0);
        return 0;
    }
    int lastLine = 0;
    for (const auto& step : steps) {
        FUZZ_CHECK(!step.Words.empty());
        // Starting from 0, this demands line numbers of at least 1 and at most one step per line;
        // gaps are allowed.
        FUZZ_CHECK(step.Line > lastLine);
        lastLine = step.Line;
        std::vector<std::string> again;
        std::string againText;
        FUZZ_CHECK(talvaron::sim::SplitWords(Quoted(step.Words), again, againText));
        FUZZ_CHECK(again == step.Words);
    }
    return 0;
}
