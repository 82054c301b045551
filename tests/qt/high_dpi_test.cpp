// The Qt backend on a screen of twice the density (its own test run, with QT_SCALE_FACTOR=2): a
// form's dpi, pictures made for it shown pixel for pixel in logical places, the window's shape from
// device pixels, and the mouse in logical pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/menu.h"
#include "platform/qt/qt_backend.h"

namespace talvaron {
namespace {

class QtHighDpi : public ::testing::Test {
protected:
    Application app{ClockKind::Real};
    Desktop desktop{app};
};

// Neighbouring pixels all differ, so any resampling shows.
Bitmap Pattern(int width, int height) {
    Bitmap out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.SetPixel(x, y, MakeColor(static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 4),
                                         static_cast<std::uint8_t>((x + y) % 2 ? 0xF0 : 0x10)));
    return out;
}

TEST_F(QtHighDpi, FormShowsPicturesForTheScreenPixelForPixelAndTakesTheMouseInLogicalPixels) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0) << "this test runs with QT_SCALE_FACTOR=2";
    Form form(desktop);
    EXPECT_EQ(form.Dpi(), 2 * kBaseDpi);
    Image picture(form);
    const Bitmap pattern = Pattern(100, 60);
    picture.SetPicture(pattern, form.Dpi());
    EXPECT_EQ(picture.Width(), 50);
    EXPECT_EQ(picture.Height(), 30);
    form.SetBounds(100, 80, 50, 30);
    // The shape in device pixels leaves out a 21 x 21 corner: rounded outward, the logical mask
    // keeps the half-covered column and row 10.
    std::vector<PixelRect> shape;
    for (int y = 0; y < 60; ++y) shape.push_back({y < 21 ? 21 : 0, y, 100, y + 1});
    form.SetRegion(shape, form.Dpi());
    std::vector<std::string> clicks;
    picture.OnMouseDown = [&](Image&, MouseButton, int x, int y, bool) {
        clicks.push_back(std::to_string(x) + "," + std::to_string(y));
    };
    form.Show();
    QWidget* w = WidgetOf(form);
    EXPECT_EQ(form.Dpi(), 2 * kBaseDpi);
    EXPECT_EQ(w->geometry(), QRect(100, 80, 50, 30));
    EXPECT_TRUE(w->mask().contains(QPoint(10, 0)));
    EXPECT_TRUE(w->mask().contains(QPoint(0, 10)));
    EXPECT_FALSE(w->mask().contains(QPoint(9, 9)));

    const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(shot.size(), QSize(100, 60));
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const QColor c = shot.pixelColor(x, y);
            differing += MakeColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                                   static_cast<std::uint8_t>(c.blue())) != pattern.Pixel(x, y);
        }
    EXPECT_EQ(differing, 0);

    // The window system's click, in the screen's pixels, reaches the control in logical ones.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    app.ProcessMessages();
    EXPECT_EQ(clicks, std::vector<std::string>{"10,10"});
}

// A repaint of a part of the window shows there what a repaint of the whole window shows: each
// picture hands over only its pixels under the part, at the same place, for parts that begin and
// end inside a control, across two overlapping ones, and at the window's edges.
TEST_F(QtHighDpi, APartOfTheWindowRepaintedShowsWhatTheWholeWindowShowsThere) {
    Form form(desktop);
    Image back(form), front(form);  // the later one in front
    back.SetPicture(Pattern(120, 80), form.Dpi());
    Bitmap small(30, 22, MakeColor(200, 30, 60));
    for (int x = 0; x < 30; x += 3) small.SetPixel(x, x % 22, MakeColor(10, 250, 10));
    front.SetPicture(small, form.Dpi());
    front.SetPosition(17, 9);
    form.SetBounds(100, 80, 60, 40);
    form.Show();
    QWidget* w = WidgetOf(form);
    const QImage whole = w->grab().toImage().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(whole.size(), QSize(120, 80));
    const QRect parts[] = {{1, 1, 5, 3}, {16, 8, 3, 3}, {18, 10, 7, 5}, {20, 12, 20, 20}, {0, 0, 60, 40}, {55, 35, 5, 5}};
    for (const QRect& part : parts) {
        SCOPED_TRACE(part.x() * 1000 + part.y());
        const QImage shot = w->grab(part).toImage().convertToFormat(QImage::Format_RGB888);
        ASSERT_EQ(shot.size(), part.size() * 2);
        EXPECT_EQ(shot, whole.copy(QRect(part.topLeft() * 2, part.size() * 2)));
    }
}

// A menu look that measures in logical pixels and remembers what it was asked to paint.
class RecordingLook : public MenuPainter {
public:
    void MeasureEntry(const MenuItemLook&, int, int& width, int& height) override {
        width = 100;
        height = 20;
    }
    int FrameThickness() const override { return 2; }
    void SetPaintDpi(int paintDpi) override {
        if (paintDpi != kBaseDpi) dpi = paintDpi;
    }
    void OpenLevel(int, const void*, const PixelRect& area, const MenuBackdrop& backdrop) override {
        position = {area.left, area.top};
        size = {area.Width(), area.Height()};
        behind = backdrop(area, 0).Pixel(5, 5);
    }
    void PaintBackground(int, Bitmap& window) override { window.Fill(MakeColor(0, 0, 200)); }
    void PaintEntry(int, const MenuItemLook&, int, int, Bitmap&) override {}
    void PaintFrame(int, Bitmap&) override {}
    int dpi = 0;
    Point position, size;
    Color behind = 0;
};

TEST_F(QtHighDpi, SkinnedMenuIsPaintedInTheScreensPixelsOverThePictureOfTheWindowsBehind) {
    auto look = std::make_shared<RecordingLook>();
    ASSERT_TRUE(SetMenuPainter(desktop, look));
    Form behind(desktop);
    Image picture(behind);
    picture.SetPicture(Bitmap(400, 400, MakeColor(0xE0, 0x10, 0x10)), behind.Dpi());
    behind.SetBounds(10, 10, 200, 200);
    behind.Show();
    PopupMenu menu(desktop);
    menu.Items.Add("only", u"only");
    QSize shown;
    app.Schedule(20, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->geometry(), QRect(20, 30, 104, 24));
        shown = popup->grab().toImage().size();
        menu.Dismiss();
    });
    menu.Popup(20, 30);
    EXPECT_EQ(look->dpi, 2 * kBaseDpi);
    EXPECT_EQ(look->position, (Point{40, 60}));
    EXPECT_EQ(look->size, (Point{208, 48}));
    EXPECT_EQ(shown, QSize(208, 48));
    EXPECT_EQ(look->behind, MakeColor(0xE0, 0x10, 0x10));
    SetMenuPainter(desktop, nullptr);
}

}  // namespace
}  // namespace talvaron
