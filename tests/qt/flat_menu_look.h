// A menu look for the Qt backend's menu tests: each level in one colour, the highlighted row black;
// it remembers what it was asked and what lay behind the last level it opened.
#pragma once

#include <string>
#include <vector>

#include "platform/menu.h"

namespace talvaron::test {

class FlatLook : public MenuPainter {
public:
    std::vector<std::string> calls;
    void BeginRun(const MenuSystemLook*) override { calls.push_back("begin"); }
    void EndRun() override { calls.push_back("end"); }
    void MeasureEntry(const MenuItemLook&, int, int& width, int& height) override {
        width = 100;
        height = 20;
    }
    int FrameThickness() const override { return 2; }
    void OpenLevel(int, const void*, const PixelRect& area, const MenuBackdrop& backdrop) override {
        // The panel would come from what lies behind: the program's own window there.
        behind = backdrop(area, 0).Pixel(5, 5);
    }
    void PaintBackground(int level, Bitmap& window) override { window.Fill(ColorOf(level)); }
    void PaintEntry(int level, const MenuItemLook& entry, int, int, Bitmap& item) override {
        item.Fill(entry.Highlighted ? 0 : ColorOf(level));
    }
    void PaintFrame(int, Bitmap&) override {}
    void LevelClosed(int level) override { calls.push_back("closed " + std::to_string(level)); }
    static Color ColorOf(int level) { return level == 0 ? MakeColor(0, 0, 200) : MakeColor(0, 200, 0); }
    Color behind = 0;
};

}  // namespace talvaron::test
