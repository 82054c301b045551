// A shaped form for the backends' window tests: a 120x90 picture, red on the left half and green
// on the right, on a form at (200, 150) whose shape leaves out a 30x30 square at the top left.
#pragma once

#include <vector>

#include "platform/form.h"

namespace talvaron::test {

inline constexpr Color kRed = MakeColor(0xE0, 0x10, 0x10);
inline constexpr Color kGreen = MakeColor(0x10, 0xC0, 0x20);

struct ShapedForm {
    Form form;
    Image picture;
    explicit ShapedForm(Desktop& desktop) : form(desktop), picture(form) {
        Bitmap bmp(120, 90, kRed);
        for (int y = 0; y < 90; ++y)
            for (int x = 60; x < 120; ++x) bmp.SetPixel(x, y, kGreen);
        picture.SetPicture(bmp);
        form.SetBounds(200, 150, 0, 0);
        form.SetAutoSize(true);
        std::vector<PixelRect> shape;
        for (int y = 0; y < 90; ++y) shape.push_back({y < 30 ? 30 : 0, y, 120, y + 1});
        form.SetRegion(shape);
        form.Caption = u"Talvaron backend test";
    }
};

}  // namespace talvaron::test
