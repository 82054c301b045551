// Pieces shared by the talvaronctl commands: option values, numbers in hexadecimal and why a
// profile or macro file is not valid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace talvaron {
struct ImageCheck;
}

namespace talvaron::cli {

// Option values: a profile number 0..4 and a whole number that fits 32 bits with its sign.
bool ParseProfileNumber(std::string_view text, int& number);
bool ParseWholeNumber(std::string_view text, std::int32_t& number);
// "0x%0*X" with prefix, "%0*x" without.
std::string Hex(unsigned value, int digits, bool prefix);
// The one-line reason a profile or macro file (of expectedSize bytes) is not valid; empty when
// it is.
std::string ImageProblemText(const ImageCheck& check, std::size_t expectedSize);

}  // namespace talvaron::cli
