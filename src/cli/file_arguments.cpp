/*
 * Turns option text into numbers and the outcome of a file check into a one-line reason, for the
 * profile and macro commands. Both parsers answer false on text they refuse and write number only
 * on success, so a caller's default survives a refusal. ImageProblemText words the reason by the
 * kind of problem and formats checksums through Hex.
 */
#include "cli/file_arguments.h"

#include <cstdio>

#include "macros/macro_store.h"
#include "records/records.h"

namespace talvaron::cli {

bool ParseProfileNumber(std::string_view text, int& number) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '4') return false;
    number = text[0] - '0';
    return true;
}

bool ParseWholeNumber(std::string_view text, std::int32_t& number) {
    if (text.empty() || text.size() > 10) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits and is refused.
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    number = static_cast<std::int32_t>(text[0] == '-' ? -v : v);
    return true;
}

std::string Hex(unsigned value, int digits, bool prefix) {
    char buf[16];
    // digits is a minimum width: 5 with 4 digits and prefix gives "0x0005", and a longer value is
    // not cut.
    std::snprintf(buf, sizeof buf, prefix ? "0x%0*X" : "%0*x", digits, value);
    return buf;
}

std::string ImageProblemText(const ImageCheck& check, std::size_t expectedSize) {
    switch (check.problem) {
        case ImageProblem::None:
            return {};
        case ImageProblem::WrongSize:
            return "wrong size: " + std::to_string(check.size) + " bytes, expected " + std::to_string(expectedSize);
        case ImageProblem::TooManyMacros:
            return "too many macros: " + std::to_string(check.count) + ", at most " + std::to_string(kMacroCapacity);
        case ImageProblem::BadChecksum:
            return "bad checksum: stored " + Hex(check.storedChecksum, 4, true) + ", computed " +
                   Hex(check.computedChecksum, 4, true);
    }
    return "unknown problem";
}

}  // namespace talvaron::cli
