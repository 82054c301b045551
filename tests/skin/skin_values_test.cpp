#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "bmp_fixture.h"
#include "platform/application.h"
#include "skin/skin.h"
#include "skin_fixture.h"

namespace talvaron {
namespace {

using test::SkinFolder;

// A skin whose thumb picture is `tw` x `th` (none when 0).
std::unique_ptr<TSkin> MakeSkin(const SkinFolder& f, const std::vector<std::string>& items, int tw = 8, int th = 10) {
    f.Skin(items, 300, 200);
    if (tw > 0) f.Picture("scroll_arrow_down.bmp", tw, th, MakeColor(1, 1, 1));
    return std::make_unique<TSkin>(f.dir.path(), "skin.ini", SkinOptions{});
}

// A click of the primary button at (x, y) in the foreground, as the picture control reports it.
void ClickAt(TSkin& skin, int x, int y) {
    skin.MouseEvent(x, y, true, false);
    skin.MouseEvent(x, y, true, true);
    skin.MouseEvent(x, y, true, false);
}

TEST(SkinSpin, SetupSplitsZonesAndClamps) {
    SkinFolder f;
    auto skin = MakeSkin(f, {"Spin,10,20,60,21"});
    skin->SetupSpin("Spin", {.min = 0, .max = 9, .value = 12, .text = u"ignored"});
    const TSkinButton& b = *skin->FindButton("Spin");
    EXPECT_EQ(b.Kind, skSpin);
    EXPECT_EQ(b.Spin.Value, 9);
    EXPECT_EQ(b.Caption, u"9");
    EXPECT_EQ(b.Spin.Zones[0].Rect, (PixelRect{10, 20, 54, 41}));
    EXPECT_EQ(b.Spin.Zones[1].Rect, (PixelRect{55, 20, 70, 31}));  // bottom = 41 - 21/2
    EXPECT_EQ(b.Spin.Zones[2].Rect, (PixelRect{55, 32, 70, 41}));
    ClickAt(*skin, 62, 25);  // the up arrow at the maximum
    EXPECT_EQ(b.Spin.Value, 9);
    ClickAt(*skin, 62, 36);  // the down arrow
    EXPECT_EQ(b.Spin.Value, 8);
    EXPECT_EQ(b.Caption, u"8");
    skin->SetSpinValue("Spin", -5, u"");
    EXPECT_EQ(b.Spin.Value, 0);
    ClickAt(*skin, 62, 36);
    EXPECT_EQ(b.Spin.Value, 0);
    EXPECT_EQ(b.Caption, u"0");

    skin->SetupSpin("Spin", {.min = 0, .max = 5, .value = 2, .showNumber = false, .text = u"Level 3"});
    EXPECT_EQ(b.Caption, u"Level 3");
    skin->SetSpinValue("Spin", 4, u"Level 5");
    EXPECT_EQ(b.Caption, u"Level 5");
    skin->SetupSlider("Spin", 0, 3, 1, false);
    skin->SetSpinValue("Spin", 0, u"x");  // not a spin field any more: nothing happens
    EXPECT_EQ(b.Caption, u"Level 5");
}

TEST(SkinSlider, StraightThumbPlacementAndPointerBands) {
    SkinFolder f;
    auto skin = MakeSkin(f, {"S,100,50,80,12"});
    skin->SetupSlider("S", 0, 3, 0, false);
    const TSkinButton& b = *skin->FindButton("S");
    for (auto [value, left] : {std::pair{0, 100}, {1, 124}, {2, 148}, {3, 172}, {7, 172}, {-2, 100}}) {
        skin->SetSliderValue("S", value);
        EXPECT_EQ(b.Slider.Thumb.Rect.left, left) << value;
        EXPECT_EQ(b.Slider.Thumb.Rect.Width(), 8);
        EXPECT_EQ(b.Slider.Thumb.Rect.top, 50);
    }
    for (auto [x, value] : {std::pair{119, 0}, {120, 1}, {50, 0}, {139, 1}, {140, 2}, {179, 3}, {180, 3}, {400, 3}}) {
        int v = -1;
        ASSERT_TRUE(SliderValueAt(b, x, 55, v));
        EXPECT_EQ(v, value) << x;
    }
    // Reversed: the value grows towards the start of the track.
    skin->SetupSlider("S", 0, 9, 0, true);
    EXPECT_EQ(b.Slider.Thumb.Rect.right, 180);
    skin->SetSliderValue("S", 9);
    EXPECT_EQ(b.Slider.Thumb.Rect.left, 100);
    int v = -1;
    ASSERT_TRUE(SliderValueAt(b, 100, 55, v));
    EXPECT_EQ(v, 9);
    // The rightmost pixel while already at the end of the range is no change.
    skin->SetSliderValue("S", 0);
    ClickAt(*skin, 179, 55);
    EXPECT_EQ(b.Slider.Value, 0);
    EXPECT_EQ(b.Slider.Thumb.Rect.right, 180);
    ClickAt(*skin, 100, 55);
    EXPECT_EQ(b.Slider.Value, 9);
}

TEST(SkinSlider, ThumbNeedsAFittingPictureAndARange) {
    struct Case {
        int tw, th;
        const char* entry;
        bool thumb;
    };
    const Case cases[] = {
        {0, 0, "S,100,50,80,12", false},   // no thumb picture
        {8, 13, "S,100,50,80,12", false},  // taller than the track
        {160, 10, "S,100,50,80,12", false},  // half as wide as the track
        {158, 10, "S,100,50,80,12", true},
    };
    for (const auto& c : cases) {
        SkinFolder f;
        auto skin = MakeSkin(f, {c.entry}, c.tw, c.th);
        skin->SetupSlider("S", 0, 3, 2, false);
        const TSkinButton& b = *skin->FindButton("S");
        EXPECT_EQ(!b.Slider.Thumb.Rect.IsEmpty(), c.thumb) << c.tw << "x" << c.th;
        EXPECT_EQ(b.Slider.Value, 2);
        // Values still change from the track without a thumb.
        ClickAt(*skin, 100, 55);
        EXPECT_EQ(b.Slider.Value, 0);
    }
    SkinFolder f;
    auto skin = MakeSkin(f, {"S,100,50,80,12"});
    skin->SetupSlider("S", 5, 5, 5, false);  // no range: no thumb, no pointer mapping
    const TSkinButton& b = *skin->FindButton("S");
    EXPECT_TRUE(b.Slider.Thumb.Rect.IsEmpty());
    int v = 0;
    EXPECT_FALSE(SliderValueAt(b, 150, 55, v));
}

TEST(SkinSlider, ArcPlacementAndPointer) {
    SkinFolder f;
    // Ring around (100,100), radii 40 and 20 (middle 30); the arc runs from straight down (90 degrees)
    // clockwise through left and up to straight right: a sweep of 270 degrees.
    auto skin = MakeSkin(f, {"Arc,50,50,101,101,100,100,40,20,100,140,140,100"}, 8, 8);
    skin->SetupSlider("Arc", 0, 3, 0, false);
    const TSkinButton& b = *skin->FindButton("Arc");
    ASSERT_TRUE(b.Main.IsArc);
    struct Case {
        int value;
        int cx, cy;  // thumb centre
    };
    // Each step is 90 degrees (plus the half degree of rounding).
    for (const Case& c : {Case{0, 99, 129}, Case{1, 70, 99}, Case{2, 100, 70}, Case{3, 129, 100}}) {
        skin->SetSliderValue("Arc", c.value);
        EXPECT_NEAR(b.Slider.Thumb.Sweep, c.value * 90 + 0.5, 1e-9);
        EXPECT_EQ(b.Slider.Thumb.Rect.left + 4, c.cx) << c.value;
        EXPECT_EQ(b.Slider.Thumb.Rect.top + 4, c.cy) << c.value;
    }
    for (auto [x, y, value] : {std::tuple{100, 130, 0}, {70, 100, 1}, {60, 60, 2}, {130, 99, 3}}) {
        int v = -1;
        ASSERT_TRUE(SliderValueAt(b, x, y, v));
        EXPECT_EQ(v, value) << x << "," << y;
    }
    int v = -1;
    EXPECT_FALSE(SliderValueAt(b, 130, 130, v));  // between the arc's end and its start
}

TEST(SkinGauge, TextAndBarPercentages) {
    SkinFolder f;
    auto skin = MakeSkin(f, {"G,0,0,100,10"});
    skin->SetupGauge("G", {.min = 100, .max = 255, .value = -1, .threshold = 0, .showText = true, .reversed = false});
    const TSkinButton& b = *skin->FindButton("G");
    EXPECT_EQ(b.Caption, u"?");
    struct Case {
        int value;
        const char16_t* text;
        int bar;
    };
    for (const Case& c : {Case{177, u"49%", 50}, Case{100, u"0%", 0}, Case{101, u"0%", 1}, Case{400, u"100%", 100},
                          Case{50, u"0%", 0}}) {
        skin->SetGaugeValue("G", c.value);
        EXPECT_EQ(b.Caption, c.text) << c.value;
        EXPECT_EQ(b.Gauge.Value, c.value);
        EXPECT_EQ(GaugeBarPercent(b), c.bar) << c.value;
    }
    skin->SetupGauge("G", {.min = 10, .max = 10, .value = 10, .threshold = 0, .showText = false, .reversed = false});  // empty range counts as 1; no text
    EXPECT_EQ(b.Caption, u"");
    EXPECT_EQ(GaugeBarPercent(b), 0);
}

TEST(SkinChecks, RadioGroupsAndCheckBoxes) {
    Application app;
    Desktop desktop(app);
    Form form(desktop);
    Image image(form);
    SkinFolder f;
    f.Skin({"A,0,0,10,10", "B,10,0,10,10", "C,20,0,10,10", "Other,30,0,10,10", "Box,40,0,10,10"}, 300, 200);
    auto skin = std::make_unique<TSkin>(f.dir.path(), "skin.ini", SkinOptions{.ownerForm = &form, .pictureControl = &image});
    skin->SetRadioGroups({"A", "B", "C"}, 3);
    skin->SetRadioGroup("Other", 3);  // membership is by group alone
    skin->SetButtonChecked("Other", true);
    skin->SetButtonChecked("A", true);
    EXPECT_TRUE(skin->IsButtonChecked("A"));
    EXPECT_TRUE(skin->FindButton("A")->Main.Down);
    EXPECT_FALSE(skin->IsButtonChecked("Other"));
    skin->SetButtonChecked("B", true);
    EXPECT_FALSE(skin->IsButtonChecked("A"));
    EXPECT_FALSE(skin->FindButton("A")->Main.Down);
    skin->SetButtonChecked("B", false);  // radio buttons are unchecked only through their group
    EXPECT_TRUE(skin->IsButtonChecked("B"));
    const int paints = image.PaintCount();
    skin->SetButtonChecked("B", true);  // already checked: nothing drawn
    EXPECT_EQ(image.PaintCount(), paints);

    skin->SetRadioGroup("Box", -1);
    skin->SetButtonsChecked({"Box", "Missing"}, true);
    EXPECT_TRUE(skin->IsButtonChecked("Box"));
    skin->SetButtonChecked("Box", false);
    EXPECT_FALSE(skin->IsButtonChecked("Box"));
    EXPECT_FALSE(skin->IsButtonChecked("box"));  // names are case-sensitive
}

TEST(SkinStyles, TextStyleExtrasAndUnknownNames) {
    SkinFolder f;
    auto skin = MakeSkin(f, {"Btn1,10,10,50,20", "BtnExt1,100,10,20,20", "Btn1,0,0,5,5"});
    const TSkinButton& b = *skin->FindButton("Btn1");
    EXPECT_EQ(b.Main.Rect.left, 10);  // the first of two equal names
    Color sampled = b.TextColor;
    skin->SetTextStyle("Btn1", {.text = u"Copy", .align = 1, .fontSize = 10, .color = -1, .disable = true, .wordWrap = true, .textRect = {0, 0, 0, 5}});
    EXPECT_EQ(b.Caption, u"Copy");
    EXPECT_EQ(b.TextColor, sampled);
    EXPECT_EQ(b.TextRect, b.Main.Rect);  // a rectangle without height is not used
    EXPECT_FALSE(b.Enabled);
    EXPECT_TRUE(b.WordWrap);
    EXPECT_EQ(b.FontSize, 10);
    skin->SetTextStyle("Btn1", {.text = u"", .align = -1, .fontSize = 8, .color = 0xFFFFFF, .disable = false, .wordWrap = false, .textRect = {32, 10, 60, 30}});
    EXPECT_EQ(b.TextColor, 0xFFFFFFu);
    EXPECT_EQ(b.TextRect, (PixelRect{32, 10, 60, 30}));
    EXPECT_FALSE(b.Enabled);  // the disable flag only ever disables

    skin->LinkExtraArea("Btn1", "BtnExt1");
    EXPECT_EQ(b.ExtraRect, (PixelRect{100, 10, 120, 30}));
    EXPECT_FALSE(skin->FindButton("BtnExt1")->Active);

    // Own pictures need all three states; a missing one removes the extra area.
    f.Picture("m0.bmp", 30, 30, 0);
    f.Picture("m1.bmp", 30, 30, 0);
    skin->SetButtonPictures("Btn1", ButtonPictureFiles{.folder = f.dir.path(), .normal = "m0.bmp", .over = "m1.bmp", .down = "m1.bmp", .rect = {200, 0, 220, 25}, .mask = ""});
    EXPECT_EQ(b.ExtraRect, (PixelRect{200, 0, 220, 25}));
    ASSERT_TRUE(b.ExtraNormal);
    EXPECT_EQ(b.ExtraNormal->width, 20);
    EXPECT_FALSE(b.ExtraMask);
    skin->SetButtonPictures("Btn1", ButtonPictureFiles{.folder = f.dir.path(), .normal = "m0.bmp", .over = "m1.bmp", .down = "m9.bmp", .rect = {200, 0, 220, 25}, .mask = ""});
    EXPECT_EQ(b.ExtraRect, PixelRect{});
    EXPECT_FALSE(b.ExtraNormal || b.ExtraOver || b.ExtraDown);
    // A file that is there but does not decode is found when it is first drawn, and takes the
    // area away just the same.
    {
        std::ofstream bad(f.dir.path() / "bad.bmp", std::ios::binary);
        bad << "BM not a picture";
    }
    skin->SetButtonPictures("Btn1", ButtonPictureFiles{.folder = f.dir.path(), .normal = "bad.bmp", .over = "m1.bmp", .down = "m1.bmp", .rect = {200, 0, 220, 25}, .mask = ""});
    EXPECT_EQ(b.ExtraRect, (PixelRect{200, 0, 220, 25}));
    skin->Redraw("Btn1");
    EXPECT_EQ(b.ExtraRect, PixelRect{});
    EXPECT_FALSE(b.ExtraNormal || b.ExtraOver || b.ExtraDown);

    // Operations on a name that does not exist do nothing.
    skin->SetButtonText("Nope", u"x");
    skin->SetupSlider("Nope", 0, 1, 0, false);
    skin->SetStatic("Nope");
    skin->LinkExtraArea("Btn1", "Nope");
    EXPECT_EQ(b.ExtraRect, PixelRect{});
}

// m.ini: a skin of the mask's size shaped by it.
void WriteMaskedSkin(SkinFolder& f, const Bitmap& mask) {
    f.Skin({}, mask.width, mask.height);
    f.Picture("mask.bmp", mask);
    test::WriteText(f.dir / "m.ini", "[SCREEN]\nNormal=normal.bmp\nMask=mask.bmp\n");
}

TEST(SkinRegion, RowsOfNonKeyPixels) {
    Bitmap mask(5, 3, 0xFFFFFF);
    mask.SetPixel(1, 0, 0);
    mask.SetPixel(2, 0, 0);
    mask.SetPixel(4, 0, 0x123456);
    mask.SetPixel(4, 2, 0);  // a single pixel in the last column
    EXPECT_EQ(BuildRegionRects(mask, 0xFFFFFF),
              (std::vector<PixelRect>{{1, 0, 3, 1}, {4, 0, 5, 1}, {4, 2, 5, 3}}));
    EXPECT_EQ(BuildRegionRects(Bitmap(3, 2, 0), 0xFFFFFF), (std::vector<PixelRect>{{0, 0, 3, 1}, {0, 1, 3, 2}}));

    Application app;
    Desktop desktop(app);
    Form form(desktop);
    SkinFolder f;
    WriteMaskedSkin(f, mask);
    TSkin shaped(f.dir.path(), "m.ini", SkinOptions{.ownerForm = &form});
    EXPECT_TRUE(shaped.ApplyWindowRegion(0xFFFFFF));
    EXPECT_EQ(form.Region().size(), 3u);
    TSkin unshaped(f.dir.path(), "skin.ini", SkinOptions{.ownerForm = &form});
    EXPECT_FALSE(unshaped.ApplyWindowRegion(0xFFFFFF));
    EXPECT_FALSE(form.HasRegion());

    // A window hidden in the tray gets its shape when it is first shown, and keeps it.
    TSkin hidden(f.dir.path(), "m.ini", SkinOptions{.ownerForm = &form, .charset = kDefaultCharset, .pictures = SkinPictures::OnShow});
    EXPECT_TRUE(hidden.ApplyWindowRegion(0xFFFFFF));
    EXPECT_FALSE(form.HasRegion());
    hidden.Restore();
    EXPECT_EQ(form.Region().size(), 3u);
    hidden.Release();
    hidden.Restore();
    EXPECT_EQ(form.Region().size(), 3u);
}

// The shape at another dpi, made from the mask's own rectangles, is the shape of the mask resized
// pixel for pixel: growing and shrinking, gaps that vanish in a shrink, edges, one-pixel masks; and
// a skin that changes dpi back and forth shapes its window that way from the file read once.
TEST(SkinRegion, ShapesAtOtherSizesAreThoseOfTheResizedMask) {
    Bitmap mask(23, 17, 0xFFFFFF);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if ((x * 7 + y * 3) % 5 < 2 || (x - 11) * (x - 11) + (y - 8) * (y - 8) < 20) mask.SetPixel(x, y, 0);
    for (int y = 2; y < 6; ++y) mask.SetPixel(22, y, 0);  // on the right edge
    const Bitmap blank(4, 3, 0xFFFFFF), solid(1, 1, 0);
    struct Case {
        const Bitmap* mask;
        int width, height;
    };
    const Case cases[] = {{&mask, 29, 21}, {&mask, 35, 26}, {&mask, 46, 34}, {&mask, 23, 17}, {&mask, 12, 9},
                          {&mask, 7, 40},  {&mask, 1, 1},   {&mask, 100, 3}, {&blank, 8, 6},  {&solid, 5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Bitmap resized(c.width, c.height);
        ScaleNearest(resized, *c.mask);
        EXPECT_EQ(ScaleRegionRects(BuildRegionRects(*c.mask, 0xFFFFFF), c.mask->width, c.mask->height, c.width, c.height),
                  BuildRegionRects(resized, 0xFFFFFF));
    }

    Application app;
    Desktop desktop(app);
    Form form(desktop);
    SkinFolder f;
    WriteMaskedSkin(f, mask);
    TSkin skin(f.dir.path(), "m.ini", SkinOptions{.ownerForm = &form});
    ASSERT_TRUE(skin.ApplyWindowRegion(0xFFFFFF));
    std::filesystem::remove(f.dir / "mask.bmp");
    for (int dpi : {120, 144, 192, kBaseDpi, 168}) {
        SCOPED_TRACE(dpi);
        skin.SetDpi(dpi);
        Bitmap resized(ToDevice(23, dpi), ToDevice(17, dpi));
        ScaleNearest(resized, mask);
        EXPECT_EQ(form.Region(), BuildRegionRects(resized, 0xFFFFFF));
    }
}

// A 2 x 1 mask, black then white, stored at each depth a BMP can have: only 8, 16, 24 and 32 bits
// shape the window.
TEST(SkinRegion, OnlyMasksOf8To32BitsGiveARegion) {
    using test::BmpLayout;
    struct Case {
        const char* name;
        BmpLayout layout;
        bool shaped;
    };
    const test::Bytes blackWhite = test::Palette({0, 0xFFFFFF});
    const Case cases[] = {
        {"1 bit", BmpLayout().Size(2, 1).Bits(1).Extra(blackWhite).Pixels({0x40, 0, 0, 0}), false},
        {"4 bit", BmpLayout().Size(2, 1).Bits(4).Extra(blackWhite).Pixels({0x01, 0, 0, 0}), false},
        {"4 bit run-length", BmpLayout().Size(2, 1).Bits(4).Compression(2).Extra(blackWhite).Pixels({2, 0x01, 0, 1}), false},
        {"8 bit", BmpLayout().Size(2, 1).Bits(8).Extra(blackWhite).Pixels({0, 1, 0, 0}), true},
        {"8 bit run-length", BmpLayout().Size(2, 1).Bits(8).Compression(1).Extra(blackWhite).Pixels({1, 0, 1, 1, 0, 1}), true},
        {"16 bit", BmpLayout().Size(2, 1).Bits(16).Pixels({0, 0, 0xFF, 0x7F}), true},
        {"24 bit", BmpLayout().Size(2, 1).Pixels({0, 0, 0, 255, 255, 255, 0, 0}), true},
        {"32 bit", BmpLayout().Size(2, 1).Bits(32).Pixels({0, 0, 0, 0, 255, 255, 255, 0}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application app;
        Desktop desktop(app);
        Form form(desktop);
        SkinFolder f;
        test::WriteBytes(f.dir / "mask.bmp", test::MakeBmp(c.layout));
        test::WriteText(f.dir / "m.ini", "[SCREEN]\nMask=mask.bmp\n");
        TSkin skin(f.dir.path(), "m.ini", SkinOptions{.ownerForm = &form});
        EXPECT_EQ(skin.ApplyWindowRegion(0xFFFFFF), c.shaped);
        EXPECT_EQ(form.HasRegion(), c.shaped);
        if (c.shaped) {
            EXPECT_EQ(form.Region(), (std::vector<PixelRect>{{0, 0, 1, 1}}));
        }
    }
}

// Entries whose numbers reach the ends of the int range, as fuzzing found them. Each control is set
// up as the kind whose geometry it stresses, drawn, and pressed, dragged and released at the
// extremes; built with the sanitizers, any overflow on the way stops the test.
TEST(SkinGeometry, HostileEntriesStayInsideTheWindowRange) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    enum Setup { kPush, kCaptionRight, kWrapped, kSpin, kSlider, kGauge, kGaugeReversed };
    struct Case {
        const char* entry;
        Setup setup;
    };
    const Case cases[] = {
        {"d,2147483647,1,5,2", kPush},
        {"Cap,2147483646,0,10,10", kCaptionRight},
        {"Wrap,0,-2147483648,50,20", kWrapped},
        {"Spin,-2147483648,0,40,20", kSpin},
        {"Spin,2147483647,2147483647,2147483647,2147483647", kSpin},
        {"Slider,2147483647,5,2147483647,20", kSlider},
        {"Arc,-2147483648,-2147483648,2147483647,2147483647,2147483647,2147483647,2147483647,20000,0,2147483647,"
         "2147483647,0",
         kSlider},
        {"Gauge,2147483647,2147483647,2147483647,2147483647", kGauge},
        {"Gauge,-2147483648,-2147483648,1,2147483647", kGaugeReversed},
    };
    const PixelRect everything{kMin, kMin, kMax, kMax};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        SkinFolder f;
        auto skin = MakeSkin(f, {c.entry});
        f.Picture("extra.bmp", 30, 30, MakeColor(5, 5, 5));
        ASSERT_EQ(skin->Controls().size(), 1u);
        const TSkinButton& b = skin->Controls()[0];
        const std::string& name = b.Name;
        switch (c.setup) {
        case kPush:
            skin->SetTextStyle(name, {.text = u"Apply", .align = -1, .fontSize = 8, .color = -1, .disable = false, .wordWrap = false});
            skin->SetButtonPictures(name, ButtonPictureFiles{.folder = f.dir.path(), .normal = "extra.bmp", .over = "extra.bmp", .down = "extra.bmp", .rect = {kMax - 20, kMin, kMax, kMin + 20}, .mask = ""});
            break;
        case kCaptionRight: skin->SetTextStyle(name, {.text = u"Apply to device", .align = 1, .fontSize = 8, .color = -1, .disable = false, .wordWrap = false}); break;
        case kWrapped: skin->SetTextStyle(name, {.text = u"several words that wrap", .align = 0, .fontSize = 8, .color = -1, .disable = false, .wordWrap = true, .textRect = everything}); break;
        case kSpin: skin->SetupSpin(name, {.min = kMin, .max = kMax, .value = 0}); break;
        case kSlider: skin->SetupSlider(name, kMin, kMax, kMax, false); break;
        case kGauge: skin->SetupGauge(name, {.min = 0, .max = 100, .value = 50, .threshold = 0, .showText = true, .reversed = false}); break;
        case kGaugeReversed: skin->SetupGauge(name, {.min = kMin, .max = kMax, .value = 7, .threshold = 0, .showText = true, .reversed = true}); break;
        }
        skin->RedrawAll();
        const PixelRect& m = b.Main.Rect;
        const Point centre{m.left + m.Width() / 2, m.top + m.Height() / 2};
        for (Point p : {centre, Point{kMin, kMin}, Point{kMax, kMax}, Point{kMin, kMax}, centre}) {
            skin->MouseEvent(p.x, p.y, true, false);
            skin->MouseEvent(p.x, p.y, true, true);
            skin->MouseEvent(kMax, kMin, true, true);
            skin->MouseEvent(p.x, p.y, true, true);
            skin->MouseEvent(p.x, p.y, true, false);
        }
        skin->ReleaseHover();

        EXPECT_LE(m.left, m.right);
        EXPECT_LE(m.top, m.bottom);
        for (const PixelRect* r : {&b.Main.Rect, &b.Spin.Zones[0].Rect, &b.Spin.Zones[1].Rect, &b.Spin.Zones[2].Rect,
                                   &b.Slider.Thumb.Rect, &b.Slider.Track.Rect, &b.TextRect, &b.ExtraRect}) {
            for (int edge : {r->left, r->top, r->right, r->bottom}) {
                EXPECT_GE(edge, kMinSkinCoordinate);
                EXPECT_LE(edge, kMaxSkinCoordinate + kMaxSkinSize);
            }
        }
    }
    // The entry fuzzing reported: its rectangle is no longer reversed.
    SkinItem item;
    ASSERT_TRUE(ParseSkinItem("d,2147483647,1,5,2", item));
    EXPECT_EQ(ZoneFromItem(item).Rect, (PixelRect{32767, 1, 32772, 3}));
    // Entries made in code are bounded the same way.
    item = SkinItem{"x", kMax, kMin, kMax, kMax};
    EXPECT_EQ(ZoneFromItem(item).Rect, (PixelRect{32767, -32768, 65534, -1}));
}

}  // namespace
}  // namespace talvaron
