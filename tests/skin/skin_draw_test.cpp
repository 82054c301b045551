#include <gtest/gtest.h>

#include <functional>

#include "platform/application.h"
#include "skin/skin.h"
#include "skin_fixture.h"

namespace talvaron {
namespace {

using test::kDisableColor;
using test::kDownColor;
using test::kNormalColor;
using test::kOverColor;
using test::SkinFolder;

constexpr Color kMarker = MakeColor(1, 2, 3);

std::unique_ptr<TSkin> Load(const SkinFolder& f) {
    return std::make_unique<TSkin>(f.dir.path(), "skin.ini", SkinOptions{});
}

// The pointer as the picture control reports it, in the foreground.
void Hover(TSkin& skin, int x, int y) { skin.MouseEvent(x, y, true, false); }
void Press(TSkin& skin, int x, int y) { skin.MouseEvent(x, y, true, true); }

bool AnyStatePicture(const TSkin& s) {
    for (SkinState state : {SkinState::Normal, SkinState::Over, SkinState::Down, SkinState::Disable})
        if (s.StatePicture(state)) return true;
    return false;
}

TEST(SkinDrawing, StatePictureOfAControl) {
    struct Case {
        std::string states;
        bool checked, enabled;
        const char* pointer;  // "": away; "hover": over the control; "down": pressed on it; "left": pressed, then away
        Color expect;
    };
    const Case cases[] = {
        {"NODX", false, true, "", kNormalColor},
        {"NODX", false, true, "hover", kOverColor},
        {"NODX", false, true, "down", kDownColor},
        {"NODX", false, true, "left", kNormalColor},  // pressed but the pointer left
        {"NODX", true, false, "", kDownColor},        // checked wins over disabled
        {"NODX", false, false, "down", kDisableColor},
        {"NOD", false, false, "", kNormalColor},  // no Disable picture
        {"NDX", false, true, "hover", kNormalColor},  // no Over picture: the look stays
        {"NOX", true, true, "", kNormalColor},        // no Down picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.states + " " + std::to_string(c.checked) + std::to_string(c.enabled) + " " + c.pointer);
        SkinFolder f;
        f.Skin({"B,10,10,20,20"}, 100, 60, c.states);
        auto skin = Load(f);
        skin->SetButtonChecked("B", c.checked);
        skin->SetButtonEnabled("B", c.enabled);
        const std::string pointer = c.pointer;
        if (!pointer.empty()) Hover(*skin, 15, 15);
        if (pointer == "down" || pointer == "left") Press(*skin, 15, 15);
        if (pointer == "left") Press(*skin, 90, 50);
        EXPECT_EQ(skin->CompositePicture().Pixel(15, 15), c.expect);
        // Inactive controls are never drawn: a change of state leaves the look as it was.
        skin->SetButtonActive("B", false);
        skin->SetButtonChecked("B", !c.checked);
        skin->SetButtonEnabled("B", !c.enabled);
        EXPECT_EQ(skin->CompositePicture().Pixel(15, 15), c.expect);
    }
}

TEST(SkinDrawing, SpinTextPartNeverHovers) {
    SkinFolder f;
    f.Skin({"Spin,10,10,50,20"});
    auto skin = Load(f);
    skin->SetupSpin("Spin", {.min = 0, .max = 9, .value = 3, .showNumber = false});
    const Bitmap& shown = skin->CompositePicture();
    Hover(*skin, 20, 15);
    EXPECT_EQ(shown.Pixel(20, 15), kNormalColor);
    Press(*skin, 20, 15);
    EXPECT_EQ(shown.Pixel(20, 15), kNormalColor);
    skin->MouseEvent(20, 15, true, false);
    Hover(*skin, 50, 12);
    EXPECT_EQ(shown.Pixel(20, 15), kNormalColor);
    EXPECT_EQ(shown.Pixel(50, 12), kOverColor);
    Hover(*skin, 50, 25);
    Press(*skin, 50, 25);
    EXPECT_EQ(shown.Pixel(20, 15), kNormalColor);
    EXPECT_EQ(shown.Pixel(50, 12), kNormalColor);
    EXPECT_EQ(shown.Pixel(50, 25), kDownColor);
}

TEST(SkinDrawing, GaugeBar) {
    struct Case {
        int value, threshold;
        bool reversed;
        const char* entry;
        int filledFrom, filledTo;  // along the bar's length, exclusive end
        Color fill;
    };
    const Case cases[] = {
        {1, 0, false, "G,0,0,100,10", 0, 1, kOverColor},   // 1 % of 100 pixels: one pixel
        {0, 0, false, "G,0,0,100,10", 0, 0, kOverColor},   // 0 %: nothing
        {35, 35, false, "G,0,0,100,10", 0, 35, kDownColor},  // at the threshold: pressed look
        {36, 35, false, "G,0,0,100,10", 0, 36, kOverColor},
        {50, 0, true, "G,0,0,100,10", 50, 100, kOverColor},  // anchored at the far end
        {25, 0, false, "G,0,0,10,40", 30, 40, kOverColor},   // vertical grows upwards
        {25, 0, true, "G,0,0,10,40", 0, 10, kOverColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.value));
        SkinFolder f;
        f.Skin({c.entry}, 120, 60);
        auto skin = Load(f);
        skin->SetupGauge("G", {.min = 0, .max = 100, .value = c.value, .threshold = c.threshold, .showText = false, .reversed = c.reversed});
        const TSkinButton& b = *skin->FindButton("G");
        bool vertical = b.Main.Rect.Height() > b.Main.Rect.Width();
        skin->Redraw("G");
        int length = vertical ? 40 : 100;
        for (int i = 0; i < length; ++i) {
            Color px = vertical ? skin->CompositePicture().Pixel(5, i) : skin->CompositePicture().Pixel(i, 5);
            Color want = i >= c.filledFrom && i < c.filledTo ? c.fill : kNormalColor;
            ASSERT_EQ(px, want) << "at " << i;
        }
    }
}

TEST(SkinDrawing, SwatchColoursNearWhitePixels) {
    SkinFolder f;
    f.Skin({"Sw,0,0,4,1"}, 10, 2);
    Bitmap normal(10, 2, MakeColor(255, 255, 255));
    normal.SetPixel(1, 0, MakeColor(225, 225, 225));
    normal.SetPixel(2, 0, MakeColor(224, 255, 255));
    normal.SetPixel(3, 0, MakeColor(0, 0, 0));
    f.Picture("normal.bmp", normal);
    auto skin = Load(f);
    skin->SetColorSwatch("Sw");
    skin->SetSwatchColor("Sw", MakeColor(200, 0, 0));
    const Color want[] = {MakeColor(200, 0, 0), MakeColor(200, 0, 0), MakeColor(224, 255, 255), 0,
                          MakeColor(255, 255, 255)};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(skin->CompositePicture().Pixel(x, 0), want[x]) << x;
}

TEST(SkinDrawing, StraightSliderFillAndKeyedThumb) {
    SkinFolder f;
    f.Skin({"S,100,50,80,12"}, 200, 80);
    Bitmap thumb(8, 10, MakeColor(250, 0, 0));
    for (int y = 0; y < 10; ++y) thumb.SetPixel(0, y, MakeColor(0, 255, 0));  // key colour column
    f.Picture("scroll_arrow_down.bmp", thumb);
    auto skin = Load(f);
    skin->SetupSlider("S", 0, 3, 1, false);
    skin->RedrawAll();
    // Thumb at 124..132, centre column 128: filled from the track's left to 128.
    EXPECT_EQ(skin->CompositePicture().Pixel(100, 55), kDownColor);
    EXPECT_EQ(skin->CompositePicture().Pixel(123, 55), kDownColor);
    EXPECT_EQ(skin->CompositePicture().Pixel(124, 55), kDownColor);  // key column shows what is below
    EXPECT_EQ(skin->CompositePicture().Pixel(125, 55), MakeColor(250, 0, 0));
    EXPECT_EQ(skin->CompositePicture().Pixel(131, 55), MakeColor(250, 0, 0));
    EXPECT_EQ(skin->CompositePicture().Pixel(133, 55), kNormalColor);
    EXPECT_EQ(skin->CompositePicture().Pixel(129, 61), kNormalColor);  // below the thumb, after the fill
}

TEST(SkinDrawing, ArcSliderFillsQuadrantsAndDrawsTheNeedle) {
    SkinFolder f;
    f.Skin({"Arc,50,50,101,101,100,100,40,20,100,140,140,100"}, 200, 200);
    f.Picture("scroll_arrow_down.bmp", 6, 6, MakeColor(5, 5, 5));
    auto skin = Load(f);
    skin->SetupSlider("Arc", 0, 3, 1, false);  // thumb at 180.5 degrees: on the left
    skin->SetButtonColors("Arc", 0, MakeColor(200, 100, 60), false);
    skin->RedrawAll();
    EXPECT_EQ(skin->CompositePicture().Pixel(60, 140), kDownColor);     // lower left quadrant: filled
    EXPECT_EQ(skin->CompositePicture().Pixel(140, 140), kNormalColor);  // lower right: before the start
    EXPECT_EQ(skin->CompositePicture().Pixel(140, 60), kNormalColor);   // upper right: after the thumb
    EXPECT_EQ(skin->CompositePicture().Pixel(60, 60), kNormalColor);
    // The needle runs from the centre towards the thumb, inner radius - 2 long.
    EXPECT_EQ(skin->CompositePicture().Pixel(90, 100), MakeColor(200, 100, 60));
    EXPECT_EQ(skin->CompositePicture().Pixel(83, 100), MakeColor(200, 100, 60));
    EXPECT_NE(skin->CompositePicture().Pixel(75, 100), MakeColor(200, 100, 60));
    bool halo = false;
    for (int y = 96; y < 105; ++y) halo |= skin->CompositePicture().Pixel(90, y) == MakeColor(100, 50, 30);
    EXPECT_TRUE(halo);
}

TEST(SkinDrawing, ExtraAreaShowsTheControlsState) {
    SkinFolder f;
    f.Skin({"Btn1,0,0,20,20", "BtnExt1,40,0,20,20", "Btn2,0,30,20,20"}, 100, 60);
    f.Picture("p0.bmp", 30, 30, MakeColor(0, 0, 200));
    f.Picture("p1.bmp", 30, 30, MakeColor(0, 200, 0));
    Bitmap mask(30, 30, 0);
    mask.SetPixel(1, 1, 0xFFFFFF);
    f.Picture("mask.bmp", mask);
    auto skin = Load(f);
    skin->LinkExtraArea("Btn1", "BtnExt1");
    skin->SetButtonPictures("Btn2", ButtonPictureFiles{.folder = f.dir.path(), .normal = "p0.bmp", .over = "p1.bmp", .down = "p1.bmp", .rect = {70, 30, 90, 50}, .mask = "mask.bmp"});
    skin->RedrawAll();
    const Bitmap& shown = skin->CompositePicture();
    Hover(*skin, 5, 5);
    EXPECT_EQ(shown.Pixel(45, 5), kOverColor);  // the skin's own pictures
    Press(*skin, 5, 5);
    EXPECT_EQ(shown.Pixel(45, 5), kDownColor);
    skin->MouseEvent(5, 5, true, false);
    Hover(*skin, 95, 55);
    EXPECT_EQ(shown.Pixel(45, 5), kNormalColor);
    EXPECT_EQ(shown.Pixel(75, 35), MakeColor(0, 0, 200));
    EXPECT_EQ(shown.Pixel(71, 31), kNormalColor);  // white in the mask: left alone
    Hover(*skin, 5, 35);
    EXPECT_EQ(shown.Pixel(75, 35), MakeColor(0, 200, 0));
    Hover(*skin, 95, 55);
    skin->SetButtonEnabled("Btn2", false);
    Hover(*skin, 5, 35);
    EXPECT_EQ(shown.Pixel(75, 35), MakeColor(0, 0, 200));
}

// Whether any pixel of the rectangle has the colour.
bool HasInk(const Bitmap& bmp, PixelRect r, Color c) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (bmp.Pixel(x, y) == c) return true;
    return false;
}

TEST(SkinDrawing, CaptionsOfEachKind) {
    SkinFolder f;
    f.Skin({"Left,0,0,120,30", "Wrap,0,40,120,60", "Gauge,130,0,60,20", "Spin,130,40,60,24"}, 200, 120);
    auto skin = Load(f);
    constexpr Color kInk = MakeColor(255, 255, 0);
    skin->SetTextStyle("Left", {.text = u"Hello", .align = -1, .fontSize = 10, .color = kInk, .disable = false, .wordWrap = false});
    skin->SetTextStyle("Wrap", {.text = u"several words that wrap onto lines", .align = 0, .fontSize = 8, .color = kInk, .disable = false, .wordWrap = true});
    skin->SetupGauge("Gauge", {.min = 0, .max = 100, .value = 50, .threshold = 0, .showText = true, .reversed = false});
    skin->SetButtonColors("Gauge", kInk, 0, false);
    skin->SetupSpin("Spin", {.min = 0, .max = 9, .value = 7});
    skin->SetButtonColors("Spin", kInk, 0, false);
    skin->RedrawAll();
    const Bitmap& c = skin->CompositePicture();
    EXPECT_TRUE(HasInk(c, {4, 0, 60, 30}, kInk));       // left aligned, 4 pixels in
    EXPECT_FALSE(HasInk(c, {0, 0, 4, 30}, kInk));
    EXPECT_FALSE(HasInk(c, {90, 0, 120, 30}, kInk));
    EXPECT_TRUE(HasInk(c, {0, 40, 120, 100}, kInk));
    EXPECT_TRUE(HasInk(c, {130, 0, 190, 20}, kInk));     // gauge text
    EXPECT_TRUE(HasInk(c, {130, 0, 190, 20}, kInk ^ 0xFFFFFF));  // and its halo
    EXPECT_TRUE(HasInk(c, {130, 40, 174, 64}, kInk));    // spin number in the text part
    EXPECT_FALSE(HasInk(c, {175, 40, 190, 64}, kInk));   // never on the arrows
}

// Captions drawn again over the same background are put back as they were; every change of the
// background or of the text typesets them anew. Each step must look exactly as a skin that draws
// that state for the first time.
TEST(SkinDrawing, CaptionsDrawnAgainLookAsCaptionsDrawnAfresh) {
    SkinFolder f;
    f.Skin({"Push,0,0,120,30", "Gauge,0,40,120,20", "Spin,130,0,60,24"}, 200, 70);
    constexpr Color kInk = MakeColor(255, 255, 0);
    struct State {
        std::u16string text;
        int gauge;
        bool hovered;
    };
    auto configure = [&](TSkin& skin, const State& s) {
        skin.SetTextStyle("Push", {.text = s.text, .align = 0, .fontSize = 10, .color = kInk, .disable = false, .wordWrap = false});
        skin.SetupGauge("Gauge", {.min = 0, .max = 100, .value = s.gauge, .threshold = 0, .showText = true, .reversed = false});
        skin.SetupSpin("Spin", {.min = 0, .max = 9, .value = s.gauge / 10});
        skin.RedrawAll();
        Hover(skin, s.hovered ? 10 : 199, s.hovered ? 10 : 69);
    };
    auto fresh = [&](const State& s) {
        auto skin = Load(f);
        configure(*skin, s);
        return skin->CompositePicture().pixels;
    };
    auto skin = Load(f);
    const State steps[] = {{u"Hello", 50, false}, {u"Hello", 50, false}, {u"Hello", 50, true},
                           {u"Hello", 50, false}, {u"Bye", 50, false},   {u"Bye", 70, false},
                           {u"Bye", 70, false},   {u"Hello", 50, false}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        configure(*skin, steps[i]);
        skin->RedrawAll();
        EXPECT_EQ(skin->CompositePicture().pixels, fresh(steps[i]));
    }
}

// Dialog skins are built at each opening, after the language was chosen: a skin given the
// language's character set draws its captions in it from its first drawing, exactly as a skin
// switched to it afterwards does (linux/ shows that the character set reaches the drawing).
TEST(SkinDrawing, ASkinBuiltForALanguageDrawsInItsCharsetFromTheStart) {
    SkinFolder f;
    f.Skin({"Caption,0,0,160,30"}, 160, 30);
    constexpr int kChinese = 134;
    auto draw = [&](std::unique_ptr<TSkin> skin, int switchTo) {
        skin->SetTextStyle("Caption", {.text = u"Apply to device", .align = 0, .fontSize = 10, .color = 0xFFFFFF, .disable = false, .wordWrap = false});
        if (switchTo != 0) skin->SetCharset(switchTo, false);
        skin->RedrawAll();
        return skin->CompositePicture();
    };
    const Bitmap built =
        draw(std::make_unique<TSkin>(f.dir.path(), "skin.ini", SkinOptions{.charset = kChinese}), 0);
    const Bitmap switched = draw(Load(f), kChinese);
    EXPECT_TRUE(built.pixels == switched.pixels);
}

TEST(SkinDrawing, PresentAndStaticPictures) {
    Application app;
    Desktop desktop(app);
    Form form(desktop);
    Image image(form);
    SkinFolder f;
    f.Skin({"Pic,10,10,20,20", "B,40,10,20,20"});
    f.Picture("battery.bmp", 40, 40, MakeColor(9, 99, 199));
    TSkin skin(f.dir.path(), "skin.ini", SkinOptions{.at = {7, 8}, .ownerForm = &form, .pictureControl = &image});
    EXPECT_EQ(image.Left(), 7);
    EXPECT_EQ(image.Width(), 100);
    int paints = image.PaintCount();
    skin.SetButtonText("B", u"x");
    EXPECT_EQ(image.PaintCount(), paints + 1);
    skin.SetButtonText("B", u"x");  // same text: nothing drawn, nothing presented
    EXPECT_EQ(image.PaintCount(), paints + 1);
    skin.Present(false);
    EXPECT_EQ(image.PaintCount(), paints + 1);
    skin.ShowStaticPicture("Pic", f.dir.path(), "battery.bmp");  // not a static area yet
    EXPECT_EQ(skin.CompositePicture().Pixel(15, 15), kNormalColor);
    skin.SetStatic("Pic");
    skin.ShowStaticPicture("Pic", f.dir.path(), "battery.bmp");
    EXPECT_EQ(skin.CompositePicture().Pixel(29, 29), MakeColor(9, 99, 199));
    EXPECT_EQ(skin.StatePicture(SkinState::Normal)->Pixel(10, 10), MakeColor(9, 99, 199));
    EXPECT_EQ(skin.CompositePicture().Pixel(30, 30), kNormalColor);
    EXPECT_EQ(image.Picture().Pixel(10, 10), MakeColor(9, 99, 199));
}

// A change hands over only what was drawn: a mark the window shows outside every control stays
// there, and the window shows every drawn pixel, caption overhang included.
TEST(SkinDrawing, AChangeHandsOverWhatWasDrawnAndNothingElse) {
    Application app;
    Desktop desktop(app);
    Form form(desktop);
    Image image(form);
    SkinFolder f;
    f.Skin({"Gauge,4,4,60,10", "Swatch,4,20,12,12", "Spin,20,20,40,14", "Wrap,4,40,40,8", "Push,70,4,20,10",
            "Slider,70,20,26,10", "Battery,50,40,20,12"},
           100, 60);
    f.Picture("battery1.bmp", 40, 40, MakeColor(9, 99, 199));
    f.Picture("battery2.bmp", 20, 12, MakeColor(199, 9, 99));
    TSkin skin(f.dir.path(), "skin.ini", SkinOptions{.ownerForm = &form, .pictureControl = &image});
    skin.SetupGauge("Gauge", {.min = 0, .max = 100, .value = 10, .threshold = 50, .showText = true, .reversed = false});
    skin.SetStatic("Battery");
    skin.SetColorSwatch("Swatch");
    skin.SetupSpin("Spin", {.min = 0, .max = 9, .value = 1});
    skin.SetupSlider("Slider", 0, 10, 0, false);
    skin.RedrawAll();
    const Color kMark = MakeColor(1, 2, 3);
    struct Change {
        const char* what;
        std::function<void()> run;
    };
    const Change changes[] = {
        {"gauge", [&] { skin.SetGaugeValue("Gauge", 90); }},
        {"swatch", [&] { skin.SetSwatchColor("Swatch", MakeColor(200, 0, 0)); }},
        {"spin", [&] { skin.SetSpinValue("Spin", 7, u""); }},
        // A word-wrapped caption taller than its area is centred on it and spills over.
        {"wrapped caption",
         [&] {
             skin.SetTextStyle("Wrap", {.text = u"one two three four five six", .align = 0, .fontSize = 10, .color = 0xFFFFFF, .disable = false, .wordWrap = true});
             skin.Redraw("Wrap");
         }},
        {"push text", [&] { skin.SetButtonText("Push", u"Go"); }},
        {"disabled", [&] { skin.SetButtonEnabled("Push", false); }},
        // The battery picture of each report: one larger than its area, then another.
        {"battery picture", [&] { skin.ShowStaticPicture("Battery", f.dir.path(), "battery1.bmp"); }},
        {"next battery picture", [&] { skin.ShowStaticPicture("Battery", f.dir.path(), "battery2.bmp"); }},
    };
    const Bitmap& composite = skin.CompositePicture();
    // The window shows the skin's picture with a mark in a corner no control covers.
    auto showMarked = [&] {
        Bitmap marked = composite;
        marked.SetPixel(99, 59, kMark);
        image.SetPicture(marked);
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        showMarked();
        const int paints = image.PaintCount();
        c.run();
        EXPECT_EQ(image.PaintCount(), paints + 1);
        EXPECT_EQ(image.Picture().Pixel(99, 59), kMark);
        Bitmap shown = image.Picture();
        shown.SetPixel(99, 59, composite.Pixel(99, 59));
        EXPECT_TRUE(shown.pixels == composite.pixels);
    }
    // A slider's fill and needle may reach anywhere: it hands over the whole window.
    showMarked();
    skin.SetSliderValue("Slider", 6);
    EXPECT_TRUE(image.Picture().pixels == composite.pixels);
}

}  // namespace
}  // namespace talvaron

namespace talvaron {
namespace {

// A skin that decodes its pictures when shown draws, once restored, exactly what a skin that
// decoded them at once draws after the same changes, whether they came while it was released or
// not; released, it holds no picture and the control keeps its size.
TEST(SkinDrawing, PicturesDecodedOnShowDrawTheSameAsPicturesDecodedAtOnce) {
    SkinFolder f;
    f.Skin({"Pic,10,10,20,20", "Push,40,10,20,12", "Gauge,4,40,60,10", "Check,70,10,20,12", "Spin,66,40,30,14"},
           100, 60);
    // A normal picture with a pattern, so that every control takes another colour from it.
    Bitmap normal(100, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) normal.SetPixel(x, y, MakeColor(x * 2, y * 4, 77));
    f.Picture("normal.bmp", normal);
    f.Picture("battery.bmp", 40, 40, MakeColor(9, 99, 199));
    struct Window {
        Application app;
        Desktop desktop{app};
        Form form{desktop};
        Image image{form};
        std::unique_ptr<TSkin> skin;
    };
    Window eager, lazy;
    eager.skin = std::make_unique<TSkin>(f.dir.path(), "skin.ini", SkinOptions{.at = {3, 4}, .ownerForm = &eager.form, .pictureControl = &eager.image});
    lazy.skin = std::make_unique<TSkin>(f.dir.path(), "skin.ini", SkinOptions{.at = {3, 4}, .ownerForm = &lazy.form, .pictureControl = &lazy.image, .charset = kDefaultCharset, .pictures = SkinPictures::OnShow});
    TSkin& s = *lazy.skin;
    EXPECT_TRUE(s.Released());
    EXPECT_TRUE(s.HasNormalPicture());
    EXPECT_FALSE(AnyStatePicture(s));
    EXPECT_TRUE(s.CompositePicture().Empty());
    EXPECT_TRUE(lazy.image.Picture().Empty());
    EXPECT_EQ(lazy.image.Width(), eager.image.Width());
    EXPECT_EQ(lazy.image.Height(), eager.image.Height());
    EXPECT_EQ(lazy.image.Left(), 3);
    for (std::size_t i = 0; i < s.Controls().size(); ++i) {
        EXPECT_EQ(s.Controls()[i].BaseColor, eager.skin->Controls()[i].BaseColor) << i;
        EXPECT_EQ(s.Controls()[i].TextColor, eager.skin->Controls()[i].TextColor) << i;
    }

    const std::function<void(TSkin&)> steps[] = {
        [&](TSkin& k) {
            k.SetStatic("Pic");
            k.SetupGauge("Gauge", {.min = 0, .max = 100, .value = 30, .threshold = 50, .showText = true, .reversed = false});
            k.SetupSpin("Spin", {.min = 0, .max = 9, .value = 4});
            // The check box shows its own pictures, cut from the state pictures, in the gauge's row.
            k.SetButtonPictures("Check", ButtonPictureFiles{.folder = f.dir.path(), .normal = "over.bmp", .over = "down.bmp", .down = "disable.bmp", .rect = {70, 28, 90, 36}, .mask = ""});
            k.RedrawAll();
        },
        [&](TSkin& k) { k.ShowStaticPicture("Pic", f.dir.path(), "battery.bmp"); },
        [&](TSkin& k) { k.SetButtonText("Push", u"Go"); },
        [&](TSkin& k) { k.SetButtonChecked("Check", true); },
        [&](TSkin& k) { k.SetGaugeValue("Gauge", 80); },
        [&](TSkin& k) { k.SetButtonEnabled("Push", false); },
    };
    // Released for the first half of the changes, shown for the rest, then hidden and shown again.
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        if (i == std::size(steps) / 2) {
            s.Restore();
            EXPECT_FALSE(s.Released());
            // The normal picture is decoded with the window, the others as controls need them:
            // the gauge's fill shows the pressed look; nothing is hovered or disabled yet.
            EXPECT_TRUE(s.StatePicture(SkinState::Normal) && s.StatePicture(SkinState::Down));
            EXPECT_FALSE(s.StatePicture(SkinState::Over) || s.StatePicture(SkinState::Disable));
        }
        steps[i](*eager.skin);
        steps[i](s);
        if (!s.Released()) {
            EXPECT_EQ(s.CompositePicture().pixels, eager.skin->CompositePicture().pixels);
            EXPECT_EQ(lazy.image.Picture().pixels, eager.image.Picture().pixels);
        }
    }
    // The gauge passed its threshold and the push button is disabled: both looks were needed.
    EXPECT_TRUE(s.StatePicture(SkinState::Over) && s.StatePicture(SkinState::Disable));
    s.Release();
    EXPECT_FALSE(AnyStatePicture(s));
    EXPECT_TRUE(s.CompositePicture().Empty());
    EXPECT_TRUE(lazy.image.Picture().Empty());
    EXPECT_EQ(lazy.image.Width(), 100);
    s.SetButtonText("Push", u"Stop");  // while released: kept for the next showing
    eager.skin->SetButtonText("Push", u"Stop");
    s.Restore();
    EXPECT_EQ(s.CompositePicture().pixels, eager.skin->CompositePicture().pixels);
    EXPECT_EQ(lazy.image.Picture().pixels, eager.image.Picture().pixels);
    EXPECT_EQ(s.StatePicture(SkinState::Normal)->pixels, eager.skin->StatePicture(SkinState::Normal)->pixels);  // the static picture is back in it

    // A normal picture that does not decode is found when the skin is built, as before.
    SkinFolder broken;
    broken.Skin({"B,1,1,5,5"});
    test::WriteText(broken.dir / "normal.bmp", "not a picture");
    TSkin none(broken.dir.path(), "skin.ini", SkinOptions{.charset = kDefaultCharset, .pictures = SkinPictures::OnShow});
    EXPECT_FALSE(none.HasNormalPicture());
    none.Restore();
    EXPECT_TRUE(none.CompositePicture().Empty());
}

// The rows between `from` and `to` that hold any pixel other than the background, as [first, last).
std::pair<int, int> InkRows(const Bitmap& bmp, Color background, int from, int to) {
    int first = to, last = from;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < bmp.width; ++x)
            if (bmp.Pixel(x, y) != background) first = std::min(first, y), last = std::max(last, y + 1);
    return {first, last};
}

// On a screen of another dpi the skin draws its composite in device pixels: state pictures
// resampled, zones at their scaled places, captions typeset at the scaled size rather than
// enlarged (an enlarged caption would repeat every pixel), and a change of dpi leaves nothing of the
// other one behind.
TEST(SkinDrawing, ASkinDrawsAtItsWindowsDpi) {
    SkinFolder f;
    Bitmap normal(100, 60, kNormalColor);
    for (int x = 0; x < 100; ++x) normal.SetPixel(x, 59, kMarker);  // a line along the bottom
    f.Skin({"Push,10,10,40,20", "Text,0,30,100,30"});
    f.Picture("normal.bmp", normal);
    auto skin = Load(f);
    constexpr Color kInk = MakeColor(255, 255, 0);
    skin->SetTextStyle("Text", {.text = u"Hello", .align = 0, .fontSize = 10, .color = kInk, .disable = false, .wordWrap = false});
    skin->RedrawAll();
    const Bitmap at96 = skin->CompositePicture();
    const auto rows96 = InkRows(at96, kNormalColor, 30, 59);

    skin->SetDpi(192);
    const Bitmap& c = skin->CompositePicture();
    ASSERT_EQ(c.width, 200);
    ASSERT_EQ(c.height, 120);
    EXPECT_EQ(c.Pixel(199, 119), kMarker);           // the bottom line, at the bottom
    EXPECT_EQ(c.Pixel(0, 119), kMarker);
    EXPECT_EQ(c.Pixel(50, 116), kNormalColor);
    Hover(*skin, 15, 15);  // the mouse stays in logical pixels
    EXPECT_EQ(c.Pixel(20, 20), kOverColor);          // the zone at (10, 10) logical
    EXPECT_EQ(c.Pixel(99, 59), kOverColor);
    EXPECT_EQ(c.Pixel(100, 60), kNormalColor);
    const auto rows192 = InkRows(c, kNormalColor, 60, 116);
    const int h96 = rows96.second - rows96.first, h192 = rows192.second - rows192.first;
    EXPECT_NEAR(h192, 2 * h96, 2);
    bool repeated = true;  // every ink pixel one of a 2 x 2 block of the same colour
    for (int y = rows192.first & ~1; y + 1 < rows192.second && repeated; y += 2)
        for (int x = 0; x + 1 < c.width && repeated; x += 2)
            repeated = c.Pixel(x, y) == c.Pixel(x + 1, y) && c.Pixel(x, y) == c.Pixel(x, y + 1) &&
                       c.Pixel(x, y) == c.Pixel(x + 1, y + 1);
    EXPECT_FALSE(repeated);

    skin->ReleaseHover();
    skin->SetDpi(kBaseDpi);
    EXPECT_EQ(skin->CompositePicture().pixels, at96.pixels);
}

// Moving between screens reuses the memory of the pictures resampled for the screen before. What
// that memory held must never show: after any walk through dpis, the window looks as it does when
// it is first drawn at the last one.
TEST(SkinDrawing, AWindowMovedBetweenScreensLooksAsIfDrawnThereFirst) {
    SkinFolder f;
    f.Skin({"Push,10,10,40,20", "Far,150,100,40,30"}, 200, 150);
    Bitmap normal(200, 150), over(200, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            normal.SetPixel(x, y, MakeColor(x, y, 40));
            over.SetPixel(x, y, MakeColor(255 - x, 90, y));
        }
    f.Picture("normal.bmp", normal);
    f.Picture("over.bmp", over);
    const std::vector<std::vector<int>> walks = {{144, kBaseDpi, 144}, {192, 144}, {144, 192, 120}, {120, kBaseDpi, 192}};
    for (const auto& walk : walks) {
        SCOPED_TRACE(::testing::PrintToString(walk));
        auto moved = Load(f);
        for (int dpi : walk) {
            moved->SetDpi(dpi);
            Hover(*moved, 160, 110);  // the far zone, then away
            moved->ReleaseHover();
        }
        Hover(*moved, 15, 15);
        auto fresh = Load(f);
        fresh->SetDpi(walk.back());
        Hover(*fresh, 15, 15);
        EXPECT_EQ(moved->CompositePicture().pixels, fresh->CompositePicture().pixels);
    }
}

}  // namespace
}  // namespace talvaron
