#include "skin/skin_file.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/os.h"
#include "platform/text.h"

namespace talvaron {

namespace {

bool IsScanBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One "%d" conversion at pos: leading blanks, an optional sign, at least one digit. Values
// beyond the 32-bit range saturate instead of wrapping.
bool ScanInt(std::string_view s, std::size_t& pos, int& value) {
    std::size_t p = pos;
    while (p < s.size() && IsScanBlank(s[p])) ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    if (p >= s.size() || s[p] < '0' || s[p] > '9') return false;
    std::int64_t v = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
        if (v <= INT_MAX) v = v * 10 + (s[p] - '0');
        ++p;
    }
    if (negative) v = -v;
    value = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
    pos = p;
    return true;
}

// Reads up to `count` comma-separated integers in the way a chain of ",%d" conversions does;
// returns how many converted.
int ScanIntList(std::string_view s, std::size_t pos, int* const* fields, int count) {
    int read = 0;
    for (; read < count; ++read) {
        if (read > 0) {
            if (pos >= s.size() || s[pos] != ',') break;
            ++pos;
        }
        if (!ScanInt(s, pos, *fields[read])) break;
    }
    return read;
}

int BoundCoordinate(int v) { return std::clamp(v, kMinSkinCoordinate, kMaxSkinCoordinate); }

}  // namespace

void BoundSkinItem(SkinItem& item) {
    for (int* c : {&item.x, &item.y, &item.cx, &item.cy, &item.sx, &item.sy, &item.ex, &item.ey})
        *c = BoundCoordinate(*c);
    for (int* s : {&item.w, &item.h, &item.outerRadius, &item.innerRadius})
        *s = std::clamp(*s, kMinSkinCoordinate, kMaxSkinSize);
}

bool ParseSkinItem(std::string_view value, SkinItem& out) {
    out = SkinItem{};
    std::size_t comma = value.find(',');
    std::size_t nameLength = comma == std::string_view::npos ? value.size() : comma;
    if (nameLength == 0 || nameLength > kMaxSkinItemName || comma == std::string_view::npos) return false;
    out.name.assign(value.substr(0, nameLength));
    int* fields[] = {&out.x, &out.y, &out.w, &out.h, &out.cx, &out.cy, &out.outerRadius, &out.innerRadius,
                     &out.sx, &out.sy, &out.ex, &out.ey};
    int read = ScanIntList(value, comma + 1, fields, 12);
    BoundSkinItem(out);
    return read >= 4 && out.w > 0 && out.h > 0;
}

bool ReadSkinDescription(const std::filesystem::path& file, SkinDescription& out) {
    out = SkinDescription{};
    std::string text;
    if (!ReadWholeFile(file, text)) return false;
    IniDocument ini(text);
    auto value = [&](std::string_view section, std::string_view key) {
        return ini.Get(section, key).value_or(std::string());
    };
    out.mask = value("SCREEN", "Mask");
    out.normal = value("SCREEN", "Normal");
    out.over = value("SCREEN", "Over");
    out.down = value("SCREEN", "Down");
    out.disable = value("SCREEN", "Disable");
    std::string start = value("SCREEN", "StartPosi");
    if (!start.empty()) {
        int* fields[] = {&out.startX, &out.startY};
        ScanIntList(start, 0, fields, 2);
        out.startX = BoundCoordinate(out.startX);
        out.startY = BoundCoordinate(out.startY);
    }
    for (const auto& entry : ini.Entries("BUTTONPOS")) {
        // Keys are looked up by name as the private-profile functions do, so a repeated key
        // reads the value of its first occurrence.
        std::string entryValue = value("BUTTONPOS", entry.first);
        SkinItem item;
        if (!entryValue.empty() && ParseSkinItem(entryValue, item)) out.items.push_back(std::move(item));
    }
    return true;
}

std::filesystem::path SkinFilePath(const std::filesystem::path& folder, std::string_view name) {
    const std::filesystem::path base = os::FolderWithBackslashes(folder);
    if (name.empty()) return base;
    // A drive letter ("C:\x.bmp", "C:x.bmp") or a stream name, and a root of any kind ("/etc/x",
    // "\\server\share\x") point away from the folder whatever it is.
    auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    if (name.find(':') != std::string_view::npos || isSeparator(name.front())) return {};
    // The name's parts, with "." dropped and ".." taking back the part before it; a ".." with
    // nothing left to take back would leave the folder.
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= name.size()) {
        std::size_t end = pos;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        std::string_view part = name.substr(pos, end - pos);
        if (part == "..") {
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (part.find_first_not_of(". ") == std::string_view::npos && !part.empty() && part != ".") {
            return {};  // "...", ".. ": Windows drops trailing dots and blanks, which can make ".." of them
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::filesystem::path joined = base;
    for (std::string_view part : parts) joined /= PathFromUtf8(part);
    return joined;
}

}  // namespace talvaron
