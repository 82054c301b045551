/*
 * Turns script text into steps, each with its words, its trimmed text and its line number.
 * ParseScript reads line by line and leaves the splitting to SplitWords, a single pass that tracks
 * whether it is inside a word and inside quotes.
 */
#include "sim/script.h"

namespace talvaron::sim {

bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& text) {
    words.clear();
    std::string word;
    bool inWord = false, quoted = false;
    std::size_t end = line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
            continue;
        }
        // Outside quotes a '#' ends the line even in mid-word: "wait 5#x" gives wait and 5.
        if (c == '#') {
            end = i;
            break;
        }
        if (c == '"') {
            quoted = true;
            // Set on the quote itself, so that "" yields an empty word; quotes may also sit inside
            // a word.
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) return false;
    if (inWord) words.push_back(word);
    std::string t = line.substr(0, end);
    auto first = t.find_first_not_of(" \t\r");
    auto last = t.find_last_not_of(" \t\r");
    text = first == std::string::npos ? std::string() : t.substr(first, last - first + 1);
    return true;
}

bool ParseScript(std::istream& in, std::vector<ScriptStep>& steps, std::string& error) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        ScriptStep step;
        step.Line = number;
        if (!SplitWords(line, step.Words, step.Text)) {
            error = "line " + std::to_string(number) + ": a quoted word is not closed";
            return false;
        }
        // Blank and comment lines are counted but not kept, so DoStep can rely on a first word.
        if (!step.Words.empty()) steps.push_back(std::move(step));
    }
    return true;
}

}  // namespace talvaron::sim
