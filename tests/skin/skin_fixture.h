// Tiny skins written into a temporary folder: four plain-coloured state pictures and an INI file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "skin/picture_io.h"
#include "support/test_support.h"

namespace talvaron::test {

inline constexpr Color kNormalColor = MakeColor(10, 20, 30);
inline constexpr Color kOverColor = MakeColor(40, 50, 60);
inline constexpr Color kDownColor = MakeColor(70, 80, 90);
inline constexpr Color kDisableColor = MakeColor(100, 110, 120);

struct SkinFolder {
    TempDir dir;

    void Picture(const std::string& name, const Bitmap& bmp) const { ASSERT_TRUE(SaveBmpFile(dir / name, bmp)); }
    void Picture(const std::string& name, int w, int h, Color fill) const { Picture(name, Bitmap(w, h, fill)); }

    // A skin "skin.ini" of w x h with the four state pictures present unless left out by `states`
    // (a subset of "NODX": Normal, Over, Down, disable) and the given BUTTONPOS entries.
    void Skin(const std::vector<std::string>& items, int w = 100, int h = 60, const std::string& states = "NODX",
              const std::string& extraScreen = "") const {
        std::string ini = "[SCREEN]\r\n";
        struct State {
            char flag;
            const char* key;
            const char* file;
            Color color;
        };
        const State all[] = {{'N', "Normal", "normal.bmp", kNormalColor},
                             {'O', "Over", "over.bmp", kOverColor},
                             {'D', "Down", "down.bmp", kDownColor},
                             {'X', "Disable", "disable.bmp", kDisableColor}};
        for (const State& s : all) {
            if (states.find(s.flag) == std::string::npos) continue;
            Picture(s.file, w, h, s.color);
            ini += std::string(s.key) + "=" + s.file + "\r\n";
        }
        ini += extraScreen;
        ini += "[BUTTONPOS]\r\n";
        for (std::size_t i = 0; i < items.size(); ++i) ini += std::to_string(i + 1) + "=" + items[i] + "\r\n";
        WriteText(dir / "skin.ini", ini);
    }
};

}  // namespace talvaron::test
