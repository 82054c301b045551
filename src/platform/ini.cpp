/*
 * Reads and edits ini text as a list of raw lines, so that a change to one key leaves comments,
 * blank lines and order alone. Lookups parse the lines afresh on each call through two helpers
 * that recognise headers and entries; no parsed state is kept beside the lines. Section and key
 * names match without regard to case, and lookups use the first section of a given name. The file
 * functions at the end load a document, query or change it, and write its joined text back in one
 * go.
 */
#include "platform/ini.h"

#include "platform/files.h"
#include "platform/text.h"

namespace talvaron {

namespace {

// "[name]" -> name (trimmed); nothing for other lines.
std::optional<std::string_view> SectionName(std::string_view raw) {
    // Text after the bracket is ignored, so "[a] x" gives "a", and "[]" gives an empty name rather
    // than nothing. The view points into raw and is valid only as long as that text.
    auto t = TrimBlanks(raw);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    auto close = t.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return TrimBlanks(t.substr(1, close - 1));
}

// "key = value" -> (key, value), both trimmed; nothing for comments and lines without '='.
std::optional<std::pair<std::string_view, std::string_view>> Entry(std::string_view raw) {
    auto t = TrimBlanks(raw);
    if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
    // The first '=' splits the line: "a=b=c" gives key "a" and value "b=c".
    auto eq = t.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    auto key = TrimBlanks(t.substr(0, eq));
    auto value = TrimBlanks(t.substr(eq + 1));
    // One matching pair of quotes is removed after trimming, so blanks inside the quotes survive.
    // The size check keeps a value that is a single quote character from counting as its own pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::make_pair(key, value);
}

}  // namespace

IniDocument::IniDocument(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        bom_ = true;
        text.remove_prefix(3);
    }
    auto firstNl = text.find('\n');
    // The first line end decides for the whole document: a bare "\n" there selects "\n" for
    // output, otherwise eol_ keeps its default. Files with mixed line ends therefore come out
    // uniform.
    if (firstNl != std::string_view::npos && (firstNl == 0 || text[firstNl - 1] != '\r')) eol_ = "\n";
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto nl = text.find('\n', pos);
        std::string_view line = nl == std::string_view::npos ? text.substr(pos) : text.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.push_back(Line{std::string(line)});
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    // The loop ends without a line for the empty rest after a final "\n". This extra element
    // records it: "a\nb\n" becomes "a", "b", "", and joining them restores the last line end.
    if (!text.empty() && text.back() == '\n') lines_.push_back(Line{""});
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    bool inSection = false;
    bool seen = false;
    for (const auto& l : lines_) {
        if (auto name = SectionName(l.raw)) {
            // Any header after the matching section ends the search, even one that repeats its
            // name.
            if (seen && inSection) break;  // only the first matching section counts
            inSection = EqualsNoCase(*name, section);
            seen = seen || inSection;
            continue;
        }
        if (!inSection) continue;
        if (auto e = Entry(l.raw); e && EqualsNoCase(e->first, key)) return std::string(e->second);
    }
    return std::nullopt;
}

// Replaces the first matching entry, or adds one to the section, creating the section at the end
// if needed. The line is rebuilt as key=value, so earlier spacing and quotes around the value are
// lost.
void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string line;
    line.append(key).append("=").append(value);
    bool inSection = false;
    std::size_t sectionStart = lines_.size();
    std::size_t lastEntry = lines_.size();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (auto name = SectionName(lines_[i].raw)) {
            if (inSection) break;
            if (EqualsNoCase(*name, section)) {
                inSection = true;
                sectionStart = i;
                lastEntry = i;
            }
            continue;
        }
        if (!inSection) continue;
        // Tracks the last line with content, comments included, so a new key lands before the
        // blank lines that separate sections. For "[a]", "x=1", "", "[b]" it stops at index 1 and
        // the insertion goes to index 2.
        if (!TrimBlanks(lines_[i].raw).empty()) lastEntry = i;
        if (auto e = Entry(lines_[i].raw); e && EqualsNoCase(e->first, key)) {
            lines_[i].raw = line;
            return;
        }
    }
    if (sectionStart < lines_.size()) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), Line{line});
        return;
    }
    // A trailing empty element stands for the file's final line end; keep it last.
    bool trailing = !lines_.empty() && lines_.back().raw.empty();
    // Without this, the old final element would become a blank line above the new header; a new
    // one is appended below.
    if (trailing) lines_.pop_back();
    std::string header;
    header.append("[").append(section).append("]");
    lines_.push_back(Line{header});
    lines_.push_back(Line{line});
    lines_.push_back(Line{""});
}

std::vector<std::string> IniDocument::Sections() const {
    std::vector<std::string> out;
    for (const auto& l : lines_) {
        if (auto name = SectionName(l.raw)) {
            bool dup = false;
            // Repeated names are listed once, in the spelling of their first header.
            for (const auto& s : out) dup = dup || EqualsNoCase(s, *name);
            if (!dup) out.emplace_back(*name);
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> IniDocument::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> out;
    bool inSection = false;
    bool seen = false;
    for (const auto& l : lines_) {
        if (auto name = SectionName(l.raw)) {
            if (seen && inSection) break;
            inSection = EqualsNoCase(*name, section);
            seen = seen || inSection;
            continue;
        }
        if (!inSection) continue;
        // Repeated keys are all returned in file order, whereas Get stops at the first.
        if (auto e = Entry(l.raw)) out.emplace_back(std::string(e->first), std::string(e->second));
    }
    return out;
}

std::string IniDocument::Text() const {
    std::string out;
    if (bom_) out = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].raw;
        // Line ends go only between elements, so the text ends with one only if the last element
        // is empty.
        if (i + 1 < lines_.size()) out += eol_;
    }
    return out;
}

IniDocument IniLoad(const std::filesystem::path& file) {
    std::string text;
    // An unreadable file looks like an empty document, so lookups on it fall back to their
    // defaults.
    if (!ReadWholeFile(file, text)) return IniDocument{};
    return IniDocument(text);
}

std::string IniReadString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view def) {
    auto v = IniLoad(file).Get(section, key);
    return v ? *v : std::string(def);
}

bool IniWriteString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view value) {
    const std::pair<std::string_view, std::string> entry{key, std::string(value)};
    return IniWriteStrings(file, section, std::span(&entry, 1));
}

bool IniWriteStrings(const std::filesystem::path& file, std::string_view section,
                     std::span<const std::pair<std::string_view, std::string>> entries) {
    std::string text;
    std::error_code ec;
    // A file that exists but cannot be read stops the write; going on would replace its contents
    // with just the new entries. A missing file starts from empty text.
    if (std::filesystem::exists(file, ec) && !ReadWholeFile(file, text)) return false;
    IniDocument doc(text);
    for (const auto& [key, value] : entries) doc.Set(section, key, value);
    return WriteFileAtomic(file, doc.Text());
}

}  // namespace talvaron
