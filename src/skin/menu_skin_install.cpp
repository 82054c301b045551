// Attaching the skinned look to the program's popup menus: through the desktop's menu painter where
// the desktop takes one (the in-memory desktop), otherwise to the system's menu windows.
#include <array>
#include <memory>

#include "platform/menu.h"
#include "skin/menu_skin.h"
#include "skin/menu_skin_system.h"

namespace talvaron {

namespace {

// The in-memory desktop reports the newest NT version.
constexpr bool kDesktopNtFamily = true;
constexpr unsigned kDesktopMajor = 10, kDesktopMinor = 0;

constexpr int kMaxLevels = 20;

class MenuSkinPainter final : public MenuPainter {
public:
    explicit MenuSkinPainter(MenuSkinLook look) : look_(std::move(look)) {}

    void SetMinWidth(int width) { minWidth_ = MenuMinItemWidth(width, metrics_); }

    void BeginRun(const PopupMenu&) override {
        for (Level& l : levels_) l = Level();
    }
    void EndRun(const PopupMenu&) override {
        for (Level& l : levels_) l = Level();
        minWidth_ = 0;
    }
    void MeasureItem(const PopupMenu&, const MenuItem& item, int level, int& width, int& height) override {
        MeasureMenuSkinItem(look_, metrics_, item.Caption, item.IsSeparator(), level == 0 ? minWidth_ : 0, width,
                            height);
    }
    int FrameThickness() const override { return metrics_.FrameWidth; }

    void PaintLevel(const MenuLevelView& view, const Bitmap& screen, Bitmap& window) override {
        // Measurements are logical; the window is painted at the view's dpi.
        const int dpi = view.dpi;
        MenuMetrics metrics = metrics_;
        metrics.FrameWidth = ToDevice(metrics_.FrameWidth, dpi);
        metrics.FrameHeight = ToDevice(metrics_.FrameHeight, dpi);
        look_.Font.dpi = dpi;
        Bitmap* panel = nullptr;
        if (view.level >= 0 && view.level < kMaxLevels) {
            Level& l = levels_[static_cast<std::size_t>(view.level)];
            // The panel is made from the screen behind the window the first time it is painted,
            // and kept while the same window stays open.
            if (!l.built || l.parent != view.parent || !(l.position == view.position) || l.width != window.width ||
                l.height != window.height) {
                l = Level();
                l.built = true;
                l.parent = view.parent;
                l.position = view.position;
                l.width = window.width;
                l.height = window.height;
                BuildMenuPanel(look_, screen, view.position.x, view.position.y, window.width, window.height, l.panel);
            }
            if (!l.panel.Empty()) panel = &l.panel;
        }
        if (panel)
            window = *panel;
        else
            window.Fill(look_.Style.BackgroundColor);
        int y = metrics.FrameHeight;
        const int itemWidth = window.width - 2 * metrics.FrameWidth;
        for (auto& it : view.parent->Items()) {
            if (!it->Visible) continue;
            int w = 0, h = 0;
            view.menu->MeasureItem(*it, w, h);
            h = ToDevice(h, dpi);
            MenuItemLook state;
            state.Text = it->Caption;
            state.Separator = it->IsSeparator();
            state.Disabled = !it->Enabled;
            state.Checked = it->Checked;
            state.Highlighted = it.get() == view.highlighted;
            state.Submenu = it->Count() != 0;
            Bitmap item(itemWidth, h);
            DrawMenuSkinItem(look_, state, panel, metrics.FrameWidth, y, item);
            CopyPictureArea(window, metrics.FrameWidth, y, item, 0, 0, item.width, item.height);
            y += h;
        }
        DrawMenuFrame(look_, metrics, panel, window);
        look_.Font.dpi = kBaseDpi;
    }

    void LevelClosed(int level) override {
        if (level >= 0 && level < kMaxLevels) levels_[static_cast<std::size_t>(level)] = Level();
    }

private:
    struct Level {
        bool built = false;
        const MenuItem* parent = nullptr;
        Point position;
        int width = 0, height = 0;
        Bitmap panel;
    };
    MenuSkinLook look_;
    MenuMetrics metrics_;
    int minWidth_ = 0;
    std::array<Level, kMaxLevels> levels_;
};

MenuSkinPainter* PainterOf(const Desktop& desktop) { return dynamic_cast<MenuSkinPainter*>(GetMenuPainter(desktop)); }

}  // namespace

bool InstallMenuSkin(Desktop& desktop, const MenuSkinStyle& style) {
    RemoveMenuSkin(desktop);
    MenuSkinLook look = LoadMenuSkinLook(style);
    if (MenuSkinVersionSupported(kDesktopNtFamily, kDesktopMajor, kDesktopMinor) &&
        SetMenuPainter(desktop, std::make_shared<MenuSkinPainter>(look)))
        return true;
    // A desktop that takes no painter shows the system's menu windows.
    if (AttachSystemMenuSkin(look)) return true;
    RemoveMenuSkin(desktop);
    return false;
}

void RemoveMenuSkin(Desktop& desktop) {
    if (PainterOf(desktop)) SetMenuPainter(desktop, nullptr);
    DetachSystemMenuSkin();
}

bool MenuSkinInstalled(const Desktop& desktop) { return PainterOf(desktop) != nullptr || SystemMenuSkinAttached(); }

void SetMenuMinWidth(Desktop& desktop, int width) {
    if (MenuSkinPainter* painter = PainterOf(desktop))
        painter->SetMinWidth(width);
    else
        SetSystemMenuMinWidth(width);
}

}  // namespace talvaron
