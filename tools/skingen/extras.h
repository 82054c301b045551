#pragma once

#include <filesystem>

namespace skingen {

// Battery pictures, slider thumb, tray icons, config-set.ini and help/index.html.
bool WriteExtras(const std::filesystem::path& folder);
// MouseImage\MouseImage0.jpg .. MouseImage13.jpg.
bool WriteMouseViews(const std::filesystem::path& folder);

}  // namespace skingen
