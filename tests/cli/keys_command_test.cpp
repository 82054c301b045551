/*
 * Checks the table printed by the keys command: its length, the form and numbering of each line,
 * and a few lines in full. KeysLines runs the command and splits its output for the table test.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "cli/cli.h"

namespace talvaron::cli {
namespace {

// EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void.
std::vector<std::string> KeysLines() {
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"keys"}, out, err), kExitOk);
    EXPECT_EQ(err.str(), "");
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(KeysCommand, OneLinePerKeyNumber) {
    const auto lines = KeysLines();
    ASSERT_EQ(lines.size(), 0x8Du);
    // The name is optional and may hold inner spaces, but none at either end; a nameless key such
    // as 28 ends right after its last number.
    const std::regex format("[0-9a-f]{2} ([0-9a-f]{2}|--) [01] [0-9a-f]{2}( [!-~][ -~]*[!-~]| [!-~])?");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], format)) << lines[i];
        // Key numbers start at 1 without gaps: index 0 reads 01, index 0x8C reads 8d.
        EXPECT_EQ(std::stoi(lines[i].substr(0, 2), nullptr, 16), static_cast<int>(i + 1));
    }
    const std::pair<int, const char*> samples[] = {
        {0x01, "01 41 0 1f A"},
        {0x1B, "1b c0 0 01 `~"},
        {0x28, "28 -- 0 0e"},
        {0x2D, "2d dc 0 1d \\|"},
        {0x32, "32 0d 0 2b Enter"},
        {0x3C, "3c 25 1 4f Left"},
        {0x61, "61 64 0 5c NPAD 4"},
        {0x6C, "6c 0d 1 6c NPAD Enter"},
        {0x87, "87 -- 0 b5"},
        {0x8D, "8d -- 0 89"},
    };
    for (const auto& [key, line] : samples) EXPECT_EQ(lines[key - 1], line);
}

TEST(KeysCommand, RefusesArguments) {
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"keys", "extra"}, out, err), kExitUsage);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "talvaronctl: usage: talvaronctl keys\n");
}

}  // namespace
}  // namespace talvaron::cli
