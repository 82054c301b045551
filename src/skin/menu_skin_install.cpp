// The skinned look as the desktop's menu painter: each level's panel is made from what lies behind
// its window when it opens and kept while the window stays open.
#include <array>
#include <memory>

#include "platform/menu.h"
#include "skin/menu_skin.h"

namespace talvaron {

namespace {

// Keeps the state of one menu run and passes the drawing on to the menu skin functions. A run
// starts by taking over the system's font and metrics, or defaults, and ends by dropping them. In
// between, each level in range has a record of its window, area and panel; opening a level fills
// it, painting reads it and closing clears it. The owner width must be set before the run starts,
// since it lasts through that start and is cleared at the end, so it serves one menu only.
class MenuSkinPainter final : public MenuPainter {
public:
    // ownFont_ is read from look_, not from the parameter, which has been moved from by then. This
    // needs look_ to be declared before ownFont_.
    explicit MenuSkinPainter(MenuSkinLook look) : look_(std::move(look)), ownFont_(look_.Font) {}

    // The width of the owner item the next menu is opened from (0 = none).
    void SetOwnerWidth(int width) { ownerWidth_ = width; }

    void BeginRun(const MenuSystemLook* system) override {
        for (Level& l : levels_) l = Level();
        look_.Font = system ? system->Font : ownFont_;
        metrics_ = system ? system->Metrics : MenuMetrics();
    }
    void EndRun() override {
        for (Level& l : levels_) l = Level();
        ownerWidth_ = 0;
        look_.Font = ownFont_;
        metrics_ = MenuMetrics();
    }
    void MeasureEntry(const MenuItemLook& entry, int level, int& width, int& height) override {
        // Only the top level is tied to the owner item's width; submenus get no minimum.
        const int minWidth = level == 0 && ownerWidth_ != 0 ? MenuMinItemWidth(ownerWidth_, metrics_) : 0;
        const MenuItemSize size = MeasureMenuSkinItem(look_, metrics_, entry.Text, entry.Separator, minWidth);
        width = size.width;
        height = size.height;
    }
    int FrameThickness() const override { return metrics_.FrameWidth; }
    // Has to come after BeginRun, which replaces the font together with its dpi.
    void SetPaintDpi(int dpi) override {
        look_.Font.dpi = dpi;
        paintDpi_ = dpi;
    }

    void OpenLevel(int level, const void* window, const PixelRect& area, const MenuBackdrop& behind) override {
        Level* l = LevelAt(level);
        // A repeated call for the same window and area keeps the panel, so the screen is not
        // captured again. A moved or resized window gets a new one.
        if (!l || (l->open && l->window == window && l->area == area)) return;
        *l = Level();
        l->open = true;
        l->window = window;
        l->area = area;
        const bool seeThrough = look_.BackgroundWeight < 256;
        if (area.IsEmpty() || (!seeThrough && look_.Background.Empty())) return;
        // The backdrop is asked for only when the background lets it show. It already starts at
        // the area's corner, hence the rectangle at 0, 0 below.
        const Bitmap backdrop = seeThrough ? behind(area, look_.Style.BackgroundColor) : Bitmap();
        BuildMenuPanel(look_, backdrop, {0, 0, area.Width(), area.Height()}, l->panel);
    }
    void PaintBackground(int level, Bitmap& window) override {
        window.Fill(look_.Style.BackgroundColor);
        if (const Bitmap* panel = PanelAt(level)) PasteBitmap(window, *panel, 0, 0);
    }
    void PaintEntry(int level, const MenuItemLook& entry, int x, int y, Bitmap& item) override {
        DrawMenuSkinItem(look_, entry, {PanelAt(level), x, y}, item);
    }
    void PaintFrame(int level, Bitmap& window) override {
        MenuMetrics metrics = metrics_;
        // Scaled in a copy, because metrics_ is also used for measuring and must not be scaled
        // again at each paint.
        metrics.FrameWidth = ToDevice(metrics_.FrameWidth, paintDpi_);
        metrics.FrameHeight = ToDevice(metrics_.FrameHeight, paintDpi_);
        DrawMenuFrame(look_, metrics, PanelAt(level), window);
    }
    void LevelClosed(int level) override {
        // Clearing the record also frees the panel and lets a later window with the same handle
        // value build its own.
        if (Level* l = LevelAt(level)) *l = Level();
    }

private:
    struct Level {
        bool open = false;
        const void* window = nullptr;
        PixelRect area;
        Bitmap panel;  // empty: the background colour
    };
    Level* LevelAt(int level) {
        return level >= 0 && level < kMenuMaxLevels ? &levels_[static_cast<std::size_t>(level)] : nullptr;
    }
    // The pointer leads into levels_, so it is good only until that level is reset or opened anew.
    const Bitmap* PanelAt(int level) {
        const Level* l = LevelAt(level);
        return l && !l->panel.Empty() ? &l->panel : nullptr;
    }

    MenuSkinLook look_;
    const TextFont ownFont_;
    MenuMetrics metrics_;
    int ownerWidth_ = 0;
    int paintDpi_ = kBaseDpi;
    std::array<Level, kMenuMaxLevels> levels_;
};

// Gives null for a painter of another kind, so the functions below leave such a painter alone.
MenuSkinPainter* PainterOf(const Desktop& desktop) { return dynamic_cast<MenuSkinPainter*>(GetMenuPainter(desktop)); }

}  // namespace

bool InstallMenuSkin(Desktop& desktop, const MenuSkinStyle& style) {
    // An earlier skin is gone even if the desktop then refuses the new one.
    RemoveMenuSkin(desktop);
    return SetMenuPainter(desktop, std::make_shared<MenuSkinPainter>(LoadMenuSkinLook(style)));
}

void RemoveMenuSkin(Desktop& desktop) {
    if (PainterOf(desktop)) SetMenuPainter(desktop, nullptr);
}

bool MenuSkinInstalled(const Desktop& desktop) { return PainterOf(desktop) != nullptr; }

void SetMenuMinWidth(Desktop& desktop, int width) {
    if (MenuSkinPainter* painter = PainterOf(desktop)) painter->SetOwnerWidth(width);
}

}  // namespace talvaron
