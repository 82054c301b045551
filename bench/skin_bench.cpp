// The skin engine under load: an 800x600 window with 60 captioned controls.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/application.h"
#include "platform/form.h"
#include "skin/picture_io.h"
#include "skin/main_layout.h"
#include "skin/skin.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

namespace fs = std::filesystem;

// Members are built in declaration order, because each one needs an earlier one: the desktop takes
// the app, the form the desktop, the image the form. The skin comes last, since its options point
// at the form and the image.
struct BenchSkin {
    fs::path folder;
    Application app;
    Desktop desktop{app};
    Form form{desktop};
    Image image{form};
    std::unique_ptr<TSkin> skin;

    BenchSkin() {
        folder = fs::temp_directory_path() / ("talvaron-skin-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        // The fixed seed gives the same pictures on every run, so timings stay comparable.
        std::mt19937 rng(7);
        const char* states[] = {"normal.bmp", "over.bmp", "down.bmp", "disable.bmp"};
        for (int s = 0; s < 4; ++s) {
            Bitmap bmp(800, 600);
            // Each state gets its own band of byte values: state 0 holds 0 to 39, state 2 holds 80
            // to 119. No two pictures share a value, so a change of state changes every byte drawn
            // from them.
            for (auto& byte : bmp.pixels) byte = static_cast<std::uint8_t>(40 * s + rng() % 40);
            SaveBmpFile(folder / states[s], bmp);
        }
        SaveBmpFile(folder / "scroll_arrow_down.bmp", Bitmap(9, 14, MakeColor(255, 0, 255)));
        std::ofstream ini(folder / "skin.ini", std::ios::binary);
        ini << "[SCREEN]\nNormal=normal.bmp\nOver=over.bmp\nDown=down.bmp\nDisable=disable.bmp\n[BUTTONPOS]\n";
        // Ten columns by six rows. Control 59 is column 9, row 5, so it starts at 712,495 and, at
        // 70 by 40, ends at 782,535, inside the 800x600 picture.
        for (int i = 0; i < 60; ++i) {
            int col = i % 10, row = i / 10;
            ini << i << "=Ctl" << i << "," << 10 + col * 78 << "," << 20 + row * 95 << ",70,40\n";
        }
        // Closing flushes the buffered text; the skin built below reads this file.
        ini.close();
        form.SetBounds(0, 0, 800, 600);
        skin = std::make_unique<TSkin>(folder, "skin.ini", SkinOptions{.ownerForm = &form, .pictureControl = &image, .onClick = [](TSkin&, TSkinButton&) {}});
        for (int i = 0; i < 60; ++i) {
            std::string name = "Ctl" + std::to_string(i);
            std::string text = "Button " + std::to_string(i);
            // Remainders 4 and 5 get no setup and stay push buttons, which BM_HoverChange relies
            // on for Ctl4 and Ctl5.
            switch (i % 6) {
            case 0: skin->SetupSlider(name, 0, 9, 3, false); break;
            case 1: skin->SetupSpin(name, {.min = 0, .max = 9, .value = 4}); break;
            case 2: skin->SetupGauge(name, {.min = 0, .max = 100, .value = 60, .threshold = 20, .showText = true, .reversed = false}); break;
            case 3: skin->SetRadioGroup(name, 1); break;
            default: break;
            }
            skin->SetTextStyle(name, {.text = std::u16string(text.begin(), text.end()), .align = 0, .fontSize = 8, .color = 0xFFFFFF, .disable = false, .wordWrap = false});
        }
        skin->RedrawAll();
        desktop.SetForeground(&form);
    }
    ~BenchSkin() {
        // The skin goes before its folder is deleted. The error code keeps a failed removal from
        // throwing out of the destructor.
        skin.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void BM_HoverChange(benchmark::State& state) {
    BenchSkin b;
    // Two push buttons side by side (controls 4 and 5).
    const TSkinButton& a = *b.skin->FindButton("Ctl4");
    const TSkinButton& c = *b.skin->FindButton("Ctl5");
    // Both controls are in row 0, so one y serves for both.
    int ax = a.Main.Rect.left + 5, cx = c.Main.Rect.left + 5, y = a.Main.Rect.top + 5;
    bool flip = false;
    int paints = b.image.PaintCount();
    for (auto _ : state) {
        // The first move goes to Ctl5, then the cursor alternates, so every iteration leaves one
        // button and enters the other.
        b.desktop.MoveCursor(flip ? ax : cx, y);
        flip = !flip;
    }
    // Fewer than one paint per move means some hover changes were never shown, and the timing
    // would be meaningless.
    if (b.image.PaintCount() - paints < static_cast<int>(state.iterations())) state.SkipWithError("no present");
}
BENCHMARK(BM_HoverChange)->Unit(benchmark::kMicrosecond);

void BM_RedrawAll(benchmark::State& state) {
    BenchSkin b;
    for (auto _ : state) b.skin->RedrawAll();
}
BENCHMARK(BM_RedrawAll)->Unit(benchmark::kMillisecond);

// The program's own main window frame, as it is shown: its skin set's pictures and items.
void BM_RedrawAllMainSkin(benchmark::State& state) {
    Application app;
    Desktop desktop{app};
    Form form{desktop};
    Image image{form};
    TSkin skin(test::SourceDir() / "skins", kMainSkinFile, SkinOptions{.ownerForm = &form, .pictureControl = &image, .onClick = [](TSkin&, TSkinButton&) {}});
    ConfigureMainSkin(skin, 0, 100, true);
    // One redraw before the loop keeps first-draw work out of the figure.
    skin.RedrawAll();
    for (auto _ : state) skin.RedrawAll();
}
BENCHMARK(BM_RedrawAllMainSkin)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvaron

BENCHMARK_MAIN();
