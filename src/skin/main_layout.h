// The main window's three skins: the frame ("skin_config.ini") and the two pages laid over it at
// its "Page position" item, the button page ("skin_button_control.ini") and the DPI and lighting
// page ("skin_dpi_control.ini"). These functions give each item its kind, range, text style and
// group; what a click on an item does belongs to the window and its pages.
#pragma once

#include <array>
#include <filesystem>

#include "records/records.h"
#include "skin/skin.h"

namespace talvaron {

inline constexpr char kMainSkinFile[] = "skin_config.ini";
inline constexpr char kButtonPageSkinFile[] = "skin_button_control.ini";
inline constexpr char kDpiPageSkinFile[] = "skin_dpi_control.ini";
inline constexpr char kPagePositionItem[] = "Page position";

// Button page items, mouse view pictures from skinsFolder/MouseImage.
void ConfigureButtonPage(TSkin& skin, const std::filesystem::path& skinsFolder);
void ConfigureDpiPage(TSkin& skin);
// batteryEmpty/batteryFull: the raw readings that count as empty and full; languageEnabled: more
// than one language is offered.
void ConfigureMainSkin(TSkin& skin, int batteryEmpty, int batteryFull, bool languageEnabled);

// The mouse view picture of button n (0: none highlighted): "MouseImage<n>.jpg".
std::string MouseImageFile(int n);

}  // namespace talvaron
