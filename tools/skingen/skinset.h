// The description of one skinned window as the generator builds it: size, outline, background
// and the items with their faces. Writing one gives its INI description, its four state
// pictures and (when it has an outline) its mask.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "canvas.h"
#include "widgets.h"

namespace skingen {

struct Item {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    // Ring geometry: centre, outer and inner radius, arc start and end point (-1 = absent).
    int ring[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // Draws the item's rectangle in one state; none for labels and passive areas, which show
    // the window's background in every state.
    std::function<void(Canvas&, State)> face;
};

struct Window {
    std::string iniName;  // "skin_config.ini"
    std::string prefix;   // picture file names start with it
    int width = 0, height = 0;
    std::optional<Shape> outline;  // window shape; none for rectangular pages
    std::string maskFile;          // file name of the mask (may be shared between windows)
    std::string startPosi;         // empty: no entry
    std::function<void(Canvas&)> background;
    std::vector<Item> items;
};

// Draws one state picture of a window.
Canvas RenderState(const Window& w, State s);
// Writes the INI, the four pictures and the mask into `folder`.
bool WriteWindow(const Window& w, const std::filesystem::path& folder);

// The windows of the set.
Window MainWindow();
Window ButtonPage();
Window DpiPage();
Window MessageBox(bool hint);
Window MacroManager();
Window ComboDialog();

// The button page's mouse view: picture `highlight` (0 = none) of the 13 mouse views; -1 lights
// every button (the page's own hover and pressed pictures).
constexpr int kMouseViewWidth = 278;
constexpr int kMouseViewHeight = 424;
void DrawMouseView(Canvas& c, float ox, float oy, int highlight, bool pressed);
// Where button n (1..13) lies on the view, in view coordinates: x, y, w, h.
IntRect MouseButtonArea(int n);

// Main window places shared with the battery pictures.
IntRect BatteryImageRect();
// Slider thumb shared by every skin.
constexpr int kThumbSize = 18;

}  // namespace skingen
