// The scenario script: one step per line, words separated by blanks, a word with blanks in double
// quotes, '#' starting a comment outside quotes.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace talvaron::sim {

struct ScriptStep {
    int Line = 0;             // 1-based line number in the script
    std::string Text;         // the step as written (comment and outer blanks removed)
    std::vector<std::string> Words;
};

// Splits a script into steps. False with error ("line N: ...") for an unterminated quote.
bool ParseScript(std::istream& in, std::vector<ScriptStep>& steps, std::string& error);
// Splits one line; false for an unterminated quote.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& text);

}  // namespace talvaron::sim
