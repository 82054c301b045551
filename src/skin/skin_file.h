// Skin descriptions: the small INI file that names a window's state pictures and lists its
// controls ("SkinItem" entries) by name and position.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace talvaron {

// A control name holds at most this many characters; a longer name makes the entry invalid.
constexpr std::size_t kMaxSkinItemName = 259;

// No window is larger than 32767 pixels: coordinates read from a skin (positions, centres, arc
// points, "StartPosi") are held to [kMinSkinCoordinate, kMaxSkinCoordinate] and sizes and radii to
// at most kMaxSkinSize, so every edge formed from them (left + width) stays far inside the int range.
constexpr int kMinSkinCoordinate = -32768;
constexpr int kMaxSkinCoordinate = 32767;
constexpr int kMaxSkinSize = 32767;

// One entry of the "BUTTONPOS" section: "name,x,y,w,h[,cx,cy,outer,inner[,sx,sy,ex,ey]]".
// Optional fields are -1 when absent.
struct SkinItem {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    int cx = -1, cy = -1, outerRadius = -1, innerRadius = -1;
    int sx = -1, sy = -1, ex = -1, ey = -1;
};

// Parses one entry the way "%[^,],%d,%d,..." reads it: the name is every character up to the
// first comma (no trimming), numbers may have leading blanks and a sign, reading stops at the
// first field that does not convert. False when the entry is not a valid control: an empty or
// over-long name, fewer than the four required numbers, or a width or height of 0 or below.
// The numbers are bounded as BoundSkinItem does.
bool ParseSkinItem(std::string_view value, SkinItem& out);

// Holds the coordinates of an entry to [kMinSkinCoordinate, kMaxSkinCoordinate] and its width,
// height and radii to [kMinSkinCoordinate, kMaxSkinSize]: a width or height of 0 or below stays
// invalid, and a radius of -1 still means "absent".
void BoundSkinItem(SkinItem& item);

struct SkinDescription {
    // Raw values of the "SCREEN" section (empty when absent).
    std::string mask, normal, over, down, disable;
    int startX = -1, startY = -1;  // "StartPosi"; a coordinate that does not convert stays -1
    std::vector<SkinItem> items;   // valid entries of "BUTTONPOS" in file order
};

// Reads folder + file. False (and an empty description) when the file cannot be read.
bool ReadSkinDescription(const std::filesystem::path& file, SkinDescription& out);

// Joins a name read from a skin to the skin folder: a value may name a subfolder
// ("MouseImage\pic.jpg"); backslashes act as separators on every system. An empty name gives
// the bare folder. Everything a skin names lies inside its folder: a name with a drive letter (or
// any other colon), one that starts at a root ("/etc/x", "\\server\x") and one whose ".." parts
// climb above the folder give an empty path, which no loader opens (a missing file).
std::filesystem::path SkinFilePath(const std::filesystem::path& folder, std::string_view name);

// The slider thumb picture shared by every skin of a folder.
inline constexpr std::string_view kThumbPictureName = "scroll_arrow_down.bmp";

}  // namespace talvaron
