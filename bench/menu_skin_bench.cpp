// The skinned button menu opening: each level's panel is built from the screen behind it (blur and
// blend) and every item of the menu is drawn, the top level and each of its submenus in turn.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "device/function_templates.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/menu.h"
#include "skin/menu_skin.h"

namespace talvaron {
namespace {

std::u16string Caption(std::string_view name) { return std::u16string(name.begin(), name.end()); }

// The button menu's shape: shortcuts, media keys and window functions in three submenus, the other
// entries on the top level.
void FillButtonMenu(PopupMenu& menu) {
    const struct {
        const char* name;
        std::uint8_t category;
    } groups[] = {{"Editor", kCategoryShortcut}, {"MultiMedia", kCategoryMedia}, {"Window", kCategoryWindow}};
    for (const FunctionTemplate& t : FunctionTemplates) {
        MenuItem* parent = &menu.Items;
        for (const auto& g : groups) {
            if (t.function.Kind() != g.category) continue;
            parent = menu.Items.Find(g.name);
            if (!parent) parent = &menu.Items.Add(g.name, Caption(g.name));
            break;
        }
        parent->Add(std::string(t.menuItem), Caption(t.menuItem));
    }
}

void OpenButtonMenu(benchmark::State& state) {
    Application app;
    Desktop desk(app);
    if (!InstallMenuSkin(desk, MenuSkinStyle{})) {
        state.SkipWithError("the menu look cannot be installed");
        return;
    }
    MenuPainter& painter = *GetMenuPainter(desk);
    PopupMenu menu(desk);
    FillButtonMenu(menu);
    SetMenuMinWidth(desk, 230);
    Bitmap screen(1280, 1024);
    std::mt19937 random(5);
    for (auto& v : screen.pixels) v = static_cast<std::uint8_t>(random());
    const int frame = painter.FrameThickness();
    auto levelSize = [&](const MenuItem& parent, int& w, int& h) {
        w = 0, h = 2 * frame;
        for (auto& it : parent.Items()) {
            int iw = 0, ih = 0;
            menu.MeasureItem(*it, iw, ih);
            w = std::max(w, iw);
            h += ih;
        }
        w += 2 * frame;
    };
    for (auto _ : state) {
        painter.BeginRun(nullptr);
        MenuLevelView view;
        view.menu = &menu;
        view.parent = &menu.Items;
        view.position = {300, 200};
        int w = 0, h = 0;
        levelSize(menu.Items, w, h);
        Bitmap window(w, h);
        painter.PaintLevel(view, screen, window);
        for (auto& it : menu.Items.Items()) {
            if (it->Count() == 0) continue;
            MenuLevelView sub = view;
            sub.parent = it.get();
            sub.level = 1;
            sub.position = {300 + w - frame, 240};
            int sw = 0, sh = 0;
            levelSize(*it, sw, sh);
            Bitmap subWindow(sw, sh);
            painter.PaintLevel(sub, screen, subWindow);
            painter.LevelClosed(1);
            benchmark::DoNotOptimize(subWindow.pixels.data());
        }
        painter.EndRun();
        SetMenuMinWidth(desk, 230);
        benchmark::DoNotOptimize(window.pixels.data());
    }
}
BENCHMARK(OpenButtonMenu)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace talvaron

BENCHMARK_MAIN();
