// Checks of the delivered skin set in skins/: every window loads with the skin engine and has the
// items its owner needs, all pictures load with matching sizes, sliders, spins and the dial have
// usable geometry, and the mouse views, battery pictures, thumb, tray icons and factory settings
// are what the program expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "skin/picture_io.h"
#include "skin/skin.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

namespace fs = std::filesystem;

fs::path SkinFolder() { return test::SourceDir() / "skins"; }

// Both ends are inclusive, so Numbered("Profile ", 1, 5, " name") yields "Profile 1 name" to
// "Profile 5 name". With from greater than to the result is empty.
std::vector<std::string> Numbered(const std::string& prefix, int from, int to, const std::string& suffix = "") {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i) + suffix);
    return v;
}

// Concatenates the lists in the order given and keeps duplicates. This lets a window's
// requirements mix generated runs from Numbered with a plain braced list of names.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// One window of the set and what is demanded of it. The required names are a minimum: further
// items in the skin do not fail the test, but they still go through the duplicate, bounds and
// overlap checks.
struct WindowCase {
    const char* file;
    std::vector<std::string> required;
    bool shaped;  // the window has a mask
};

// The names go to FindButton exactly as written, so their spelling must agree with the skin files,
// as in "BreathLighFuncCaption". "Profile1" and "Profile 1 name" are two separate items, which is
// why two numbered runs with different prefixes are joined for the main window.
std::vector<WindowCase> Windows() {
    return {
        {"skin_config.ini",
         Join({{"Page position", "Button Page", "DPI Page", "BUTTON_MIN", "BUTTON_EXIT", "BUTTON_OK", "BUTTON_APPLY",
                "BUTTON_CANCEL", "WWW", "Help", "Load", "Save", "Reset", "Reset All", "Language", "Battery", "BatteryImage"},
               Numbered("Profile", 1, 5),
               Numbered("Profile ", 1, 5, " name")}),
         true},
        {"skin_button_control.ini",
         Join({Numbered("Btn", 1, 13), Numbered("BtnExt", 1, 13), Numbered("Mode", 1, 6),
               {"MouseImage", "125Hz", "250Hz", "500Hz", "1000Hz", "ReportRateCaption", "Lower Power", "Moderate Power",
                "High Power", "Enhance pointer precision", "EnhancePointCaption", "Spin Pointer Speed", "Slider Pointer Speed",
                "PointSpeedCaption", "Spin Double Click Speed", "Slider Double Click Speed", "DoubleClickSpeedCaption",
                "Spin scroll speed", "Scroll speed", "Radio one page", "Radio scrollspeed_ON_OFF", "ScrollSpeedCaption",
                "BreathLightColor", "DPIModeCaption"}}),
         false},
        {"skin_dpi_control.ini",
         Join({Numbered("DPICheck", 1, 6), Numbered("Mode", 1, 6), Numbered("DPI", 1, 6), Numbered("DPIColor", 1, 6),
               Numbered("DPIColorMode", 1, 5), Numbered("LightLv", 0, 3), Numbered("BreathSpeed", 0, 3),
               {"DPIModeCaption", "BreathLightFunc", "BreathLightColor", "BreathLighFuncCaption", "DPIColorCaption",
                "Standard Mode", "Breath Mode", "Light", "BrightnessCaption", "Breath Speed", "BreathingCaption"}}),
         false},
        {"skin_message.ini",
         {"Caption Title", "Caption Message", "Caption Message1", "BUTTON_OK", "BUTTON_CANCEL", "BUTTON_EXIT"},
         true},
        {"skin_message_hint.ini", {"Caption Title", "Caption Message", "Caption Message1", "BUTTON_OK1", "BUTTON_EXIT"}, true},
        {"skin_macro_manager.ini",
         Join({Numbered("repeat", 1, 3),
               {"Caption Title", "Caption Macro Select", "Caption Key Sequence", "BUTTON_List_MacroName",
                "BUTTON_List_key_sequence", "Edit_Times", "BUTTON_New", "BUTTON_Delete", "BUTTON_Start_Record",
                "BUTTON_Delay_ON_OFF", "BUTTON_LoopTimes_ON_OFF", "Macro", "BUTTON_OK", "BUTTON_CANCEL", "BUTTON_EXIT"}}),
         true},
        {"skin_combo.ini",
         {"Caption Title", "Caption Single Key", "Single Key", "None", "Ctrl", "Shift", "Alt", "Win+", "BUTTON_OK",
          "BUTTON_CANCEL", "BUTTON_EXIT"},
         true},
    };
}

// Every call builds a new skin that the caller owns, so slider and spin set-ups made in one test
// cannot reach another. The pointer itself is never null; tests look at HasDescription or the
// state pictures to see whether loading worked.
std::unique_ptr<TSkin> Load(const std::string& file) {
    return std::make_unique<TSkin>(SkinFolder(), file, SkinOptions{});
}

// Right and bottom edges are exclusive, so neighbours that merely touch do not intersect: with a
// spanning 0 to 10 and b spanning 10 to 20, b.left < a.right is 10 < 10 and fails.
bool Intersects(const PixelRect& a, const PixelRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// All three channels must be at least 225. The swatch test uses this to tell the area that takes a
// colour from the frame around it.
bool NearWhite(Color c) { return RedOf(c) > 224 && GreenOf(c) > 224 && BlueOf(c) > 224; }

// Items that only name a rectangle: other controls or pictures are laid over them.
bool PassiveArea(const std::string& name) {
    // rfind with position 0 can match only at the start of the name, so this is a prefix test:
    // "BtnExt1" to "BtnExt13" qualify, while the real controls "Btn1" to "Btn13" do not.
    return name == "Page position" || name == "MouseImage" || name.rfind("BtnExt", 0) == 0;
}

// Holds no state of its own; it only ties the parameterised test to WindowCase, so that each
// window is reported as a separate test.
class SkinWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(SkinWindow, LoadsWithEveryItemAndMatchingPictures) {
    const WindowCase& wc = GetParam();
    auto skin = Load(wc.file);
    ASSERT_TRUE(skin->HasDescription()) << wc.file;
    ASSERT_TRUE(skin->StatePicture(SkinState::Normal)) << wc.file;
    // The normal picture sets the reference size. The other state pictures, the control rectangles
    // and the mask are all held against w and h, so the assertion above must have passed before
    // the picture is dereferenced.
    const int w = skin->StatePicture(SkinState::Normal)->width, h = skin->StatePicture(SkinState::Normal)->height;
    for (const auto* state : {&skin->StatePicture(SkinState::Over), &skin->StatePicture(SkinState::Down), &skin->StatePicture(SkinState::Disable)}) {
        ASSERT_TRUE(*state) << wc.file;
        EXPECT_EQ((*state)->width, w) << wc.file;
        EXPECT_EQ((*state)->height, h) << wc.file;
    }
    ASSERT_TRUE(skin->SliderThumb());

    for (const std::string& name : wc.required) EXPECT_NE(skin->FindButton(name), nullptr) << wc.file << ": " << name;

    std::set<std::string> seen;
    for (const TSkinButton& b : skin->Controls()) {
        // insert reports false in second when the name is already in the set. Names are the only
        // key used to look items up, so two items sharing one could not be told apart.
        EXPECT_TRUE(seen.insert(b.Name).second) << wc.file << ": duplicate " << b.Name;
        const PixelRect& r = b.Main.Rect;
        // right and bottom lie one past the last pixel, so a control may end exactly at w or h.
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h) << wc.file << ": " << b.Name << " outside";
    }
    // Drawing one control must never paint over another.
    for (std::size_t i = 0; i < skin->Controls().size(); ++i)
        for (std::size_t j = i + 1; j < skin->Controls().size(); ++j) {
            const TSkinButton& a = skin->Controls()[i];
            const TSkinButton& b = skin->Controls()[j];
            // One passive partner is enough to skip the pair. The BtnExt areas, for instance, lie
            // within MouseImage by design, as the mouse view test checks, and would otherwise be
            // reported as overlaps.
            if (PassiveArea(a.Name) || PassiveArea(b.Name)) continue;
            EXPECT_FALSE(Intersects(a.Main.Rect, b.Main.Rect)) << wc.file << ": " << a.Name << " overlaps " << b.Name;
        }

    // Only windows with a mask go through the shape checks; the two page skins are skipped.
    if (wc.shaped) {
        Bitmap mask;
        ASSERT_TRUE(LoadSkinPicture(skin->MaskFile(), mask)) << wc.file;
        EXPECT_EQ(mask.width, w);
        EXPECT_EQ(mask.height, h);
        EXPECT_EQ(mask.Pixel(0, 0), 0xFFFFFFu) << "the corner lies outside the window";
        EXPECT_NE(mask.Pixel(w / 2, h / 2), 0xFFFFFFu);
        // White is passed as the colour that lies outside the window, the same value the pixel
        // checks use. The result must hold at least one rectangle, or the window would have no
        // shape.
        const auto region = BuildRegionRects(mask, 0xFFFFFF);
        ASSERT_FALSE(region.empty());
        // Every control lies inside the window's shape.
        for (const TSkinButton& b : skin->Controls()) {
            const PixelRect& r = b.Main.Rect;
            // Samples the four corner pixels of the control. The 1 is taken off because right and
            // bottom are exclusive: a control from 10 to 30 is probed at 10 and 29.
            for (const Point p : {Point{r.left, r.top}, Point{r.right - 1, r.top}, Point{r.left, r.bottom - 1}, Point{r.right - 1, r.bottom - 1}})
                EXPECT_NE(mask.Pixel(p.x, p.y), 0xFFFFFFu) << wc.file << ": " << b.Name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Delivered, SkinWindow, ::testing::ValuesIn(Windows()),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name and needs each to be unique. The extension is
                             // therefore cut at the first dot, turning "skin_message.ini" into
                             // "skin_message", and any hyphen becomes an underscore.
                             std::string n = info.param.file;
                             n = n.substr(0, n.find('.'));
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST(SkinSet, PagesFillThePageArea) {
    auto main = Load("skin_config.ini");
    const TSkinButton* page = main->FindButton("Page position");
    ASSERT_NE(page, nullptr);
    for (const char* file : {"skin_button_control.ini", "skin_dpi_control.ini"}) {
        auto skin = Load(file);
        ASSERT_TRUE(skin->StatePicture(SkinState::Normal));
        // The page must match the area exactly in both directions: a smaller one would leave part
        // of the area uncovered, a larger one would reach beyond it.
        EXPECT_EQ(skin->StatePicture(SkinState::Normal)->width, page->Main.Rect.Width()) << file;
        EXPECT_EQ(skin->StatePicture(SkinState::Normal)->height, page->Main.Rect.Height()) << file;
    }
    // Dialogs placed at their start position stay within the main window.
    for (const char* file : {"skin_macro_manager.ini", "skin_combo.ini"}) {
        auto skin = Load(file);
        ASSERT_TRUE(skin->StatePicture(SkinState::Normal));
        EXPECT_GE(skin->StartPosition().x, 0) << file;
        EXPECT_GE(skin->StartPosition().y, 0) << file;
        // The start position is taken relative to the main window's top left corner, so position
        // plus dialog width may reach the main picture's width but not pass it.
        EXPECT_LE(skin->StartPosition().x + skin->StatePicture(SkinState::Normal)->width, main->StatePicture(SkinState::Normal)->width) << file;
        EXPECT_LE(skin->StartPosition().y + skin->StatePicture(SkinState::Normal)->height, main->StatePicture(SkinState::Normal)->height) << file;
    }
}

// Slider set-ups as the pages make them, with every value of the range.
TEST(SkinSet, SlidersHaveAThumbInsideTheirTrackForEveryValue) {
    struct SliderCase {
        const char* file;
        const char* name;
        int min, max;
        bool reversed;
        bool arc;
    };
    const SliderCase cases[] = {
        {"skin_button_control.ini", "Slider Pointer Speed", -4, 5, false, false},
        {"skin_button_control.ini", "Slider Double Click Speed", 0, 9, true, false},
        {"skin_button_control.ini", "Scroll speed", 1, 10, false, false},
        {"skin_dpi_control.ini", "Light", 0, 3, false, true},
        {"skin_dpi_control.ini", "Breath Speed", 0, 3, false, false},
    };
    for (const SliderCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        auto skin = Load(sc.file);
        // The slider must be set up before its geometry is read, since the range decides where
        // each value sits. It starts at the minimum, and the loop below then walks through the
        // whole range.
        skin->SetupSlider(sc.name, sc.min, sc.max, sc.min, sc.reversed);
        const TSkinButton* b = skin->FindButton(sc.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Main.IsArc, sc.arc);
        // Lies below any centre that can occur, including the negated ones of a reversed slider,
        // so the first value passes the comparison.
        int lastCentre = -100000;
        for (int v = sc.min; v <= sc.max; ++v) {
            skin->SetSliderValue(sc.name, v);
            // b was looked up once, before the loop. Its zones are read again after each
            // SetSliderValue, so that call has to update the same item in place.
            const PixelRect& t = b->Slider.Thumb.Rect;
            const PixelRect& k = b->Slider.Track.Rect;
            ASSERT_FALSE(t.IsEmpty()) << "value " << v;
            EXPECT_EQ(t.Width(), skin->SliderThumb()->width);
            EXPECT_EQ(t.Height(), skin->SliderThumb()->height);
            EXPECT_TRUE(t.left >= k.left && t.right <= k.right && t.top >= k.top && t.bottom <= k.bottom) << "value " << v;
            const int cx = t.left + t.Width() / 2, cy = t.top + t.Height() / 2;
            if (sc.arc) {
                // On the ring's middle circle, not pushed off it by the track's edges.
                const double d = std::hypot(cx - b->Main.Center.x, cy - b->Main.Center.y);
                EXPECT_NEAR(d, b->Main.MidRadius, 2.0) << "value " << v;
            } else {
                // On a reversed slider the thumb moves left as the value grows. Negating turns
                // that into a rising sequence: centres 90 and then 80 become -90 and -80, so one
                // comparison serves both directions.
                const int centre = sc.reversed ? -cx : cx;
                EXPECT_GT(centre, lastCentre) << "value " << v;  // every value has its own place
                lastCentre = centre;
                // Pointing at the thumb's centre gives its value back.
                int got = 0;
                // Drawing and hit testing must agree: the value that placed the thumb has to come
                // back from its centre. This round trip is made for the straight sliders only, not
                // for the arc.
                ASSERT_TRUE(SliderValueAt(*b, cx, cy, got));
                EXPECT_EQ(got, v);
            }
        }
    }
}

TEST(SkinSet, BrightnessDialIsARingArcWithARedNeedle) {
    auto skin = Load("skin_dpi_control.ini");
    const TSkinButton* b = skin->FindButton("Light");
    ASSERT_NE(b, nullptr);
    const TSkinZone& z = b->Main;
    ASSERT_TRUE(z.IsRing);
    ASSERT_TRUE(z.IsArc);
    // The arc runs from 135 to 135 + 270 = 405 degrees, which is 45 again. The open quarter from
    // 45 to 135 is centred on 90, the direction straight down on screen.
    EXPECT_NEAR(z.Sweep, 270.0, 2.0);
    EXPECT_NEAR(z.StartAngle, 135.0, 2.0);
    // The whole ring fits its rectangle, so no part of the groove is cut off.
    EXPECT_LE(z.Rect.left, z.Center.x - z.OuterRadius);
    EXPECT_GE(z.Rect.right, z.Center.x + z.OuterRadius);
    EXPECT_LE(z.Rect.top, z.Center.y - z.OuterRadius);
    EXPECT_GE(z.Rect.bottom, z.Center.y + z.OuterRadius);
    // The needle takes the colour under the dial's centre: it must stand out (reddish, not grey).
    EXPECT_GT(RedOf(b->BaseColor), 150);
    EXPECT_LT(GreenOf(b->BaseColor), 110);
    // Lit groove: the pressed picture differs from the normal one on the ring, inside the arc only.
    const auto diff = [&](double angleDeg) {
        // Screen y grows downwards, so adding the sine makes angles run clockwise: at 90 degrees
        // the sample lies MidRadius below the centre. The result is the sum of the three channel
        // differences, from 0 to 765.
        const double a = angleDeg * 3.14159265358979 / 180;
        const int x = static_cast<int>(z.Center.x + std::cos(a) * z.MidRadius);
        const int y = static_cast<int>(z.Center.y + std::sin(a) * z.MidRadius);
        const Color n = skin->StatePicture(SkinState::Normal)->Pixel(x, y), d = skin->StatePicture(SkinState::Down)->Pixel(x, y);
        return std::abs(RedOf(n) - RedOf(d)) + std::abs(GreenOf(n) - GreenOf(d)) + std::abs(BlueOf(n) - BlueOf(d));
    };
    // All five angles lie within the arc from 135 to 405; 390 is the same direction as 30 and
    // tests the part beyond the full turn.
    for (double a : {150.0, 225.0, 270.0, 315.0, 390.0}) EXPECT_GT(diff(a), 60) << a;
    EXPECT_LT(diff(90.0), 20) << "the gap below the dial stays dark";
}

TEST(SkinSet, SpinsHaveArrowsAndReadableNumbers) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"skin_button_control.ini", {"Spin Pointer Speed", "Spin Double Click Speed", "Spin scroll speed"}},
        {"skin_dpi_control.ini", Numbered("DPI", 1, 6)},
    };
    for (const auto& [file, names] : cases) {
        auto skin = Load(file);
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            // Set up first, because the field and arrow zones read below belong to the spin. Zone
            // 0 is the number field, zones 1 and 2 are the arrows.
            skin->SetupSpin(name, {.min = 0, .max = 9, .value = 3});
            const TSkinButton* b = skin->FindButton(name);
            ASSERT_NE(b, nullptr);
            EXPECT_GE(b->Spin.Zones[0].Rect.Width(), 40) << "room for a number such as 4800";
            EXPECT_FALSE(b->Spin.Zones[1].Rect.IsEmpty());
            EXPECT_FALSE(b->Spin.Zones[2].Rect.IsEmpty());
            // The number is drawn in the complement of the field's colour: a dark field gives light text.
            const Color t = b->TextColor;
            // The channels must average more than 170. Since the text is the complement, a field
            // of 40 per channel gives 215 and a sum of 645, which passes; 170 per channel gives
            // exactly 510 and fails.
            EXPECT_GT(RedOf(t) + GreenOf(t) + BlueOf(t), 3 * 170);
        }
    }
}

TEST(SkinSet, SwatchesHaveAColourAreaAndAFrame) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"skin_button_control.ini", {"BreathLightColor"}},
        {"skin_dpi_control.ini", Join({Numbered("DPIColor", 1, 6), {"BreathLightColor"}})},
    };
    for (const auto& [file, names] : cases) {
        auto skin = Load(file);
        for (const std::string& name : names) {
            const TSkinButton* b = skin->FindButton(name);
            ASSERT_NE(b, nullptr) << name;
            const PixelRect& r = b->Main.Rect;
            for (const auto* pic : {&skin->StatePicture(SkinState::Normal), &skin->StatePicture(SkinState::Over), &skin->StatePicture(SkinState::Down), &skin->StatePicture(SkinState::Disable)}) {
                int white = 0, frameWhite = 0;
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x) {
                        // The outer two pixels count as frame and the colour area starts five
                        // pixels in. The three pixels between belong to neither test, so a soft
                        // transition is allowed there: with r.left at 10, columns 10 and 11 are
                        // edge, 12 to 14 are ignored and 15 is inner.
                        const bool edge = x < r.left + 2 || x >= r.right - 2 || y < r.top + 2 || y >= r.bottom - 2;
                        const bool inner = x >= r.left + 5 && x < r.right - 5 && y >= r.top + 5 && y < r.bottom - 5;
                        const bool nw = NearWhite((*pic)->Pixel(x, y));
                        if (edge && nw) ++frameWhite;
                        if (inner && !nw) ++white;  // counts misses inside the colour area
                    }
                EXPECT_EQ(frameWhite, 0) << name << ": the frame must keep its own colour";
                EXPECT_EQ(white, 0) << name << ": the whole inner area takes the colour";
            }
        }
    }
}

TEST(SkinSet, MouseViewsShowEachButtonWhereItsAreaIs) {
    auto skin = Load("skin_button_control.ini");
    const TSkinButton* view = skin->FindButton("MouseImage");
    ASSERT_NE(view, nullptr);
    const PixelRect& vr = view->Main.Rect;
    // Index 0 is the plain view and 1 to 13 show one lit button each, so a picture's index equals
    // its button number.
    std::vector<Bitmap> pictures(14);
    for (int n = 0; n <= 13; ++n) {
        const std::string file = "MouseImage\\MouseImage" + std::to_string(n) + ".jpg";
        ASSERT_TRUE(LoadSkinPicture(SkinFilePath(SkinFolder(), file), pictures[n])) << file;
        EXPECT_GE(pictures[n].width, vr.Width()) << file;
        EXPECT_GE(pictures[n].height, vr.Height()) << file;
    }
    // Picture 0 is what the page itself shows under the view.
    long long pageDiff = 0;
    for (int y = 0; y < vr.Height(); ++y)
        for (int x = 0; x < vr.Width(); ++x)
            pageDiff += std::abs(static_cast<int>(GreenOf(pictures[0].Pixel(x, y))) - GreenOf(skin->StatePicture(SkinState::Normal)->Pixel(vr.left + x, vr.top + y)));
    // The mean difference of the green channel per pixel, in whole numbers: the division drops the
    // fraction, so any mean below 3 passes. That leaves room for small differences between the two
    // pictures.
    EXPECT_LT(pageDiff / (vr.Width() * vr.Height()), 3);

    // Mean difference of the red channel over r, which must be in picture coordinates. For an
    // empty rectangle the sum is 0 and the divisor is held at 1, so the result is 0 and not a
    // division by zero.
    const auto meanDiff = [&](const Bitmap& a, const Bitmap& b, const PixelRect& r) {
        long long sum = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) sum += std::abs(static_cast<int>(RedOf(a.Pixel(x, y))) - RedOf(b.Pixel(x, y)));
        return static_cast<double>(sum) / std::max(1, r.Width() * r.Height());
    };
    for (int n = 1; n <= 13; ++n) {
        const TSkinButton* area = skin->FindButton("BtnExt" + std::to_string(n));
        ASSERT_NE(area, nullptr);
        PixelRect r = area->Main.Rect;
        EXPECT_TRUE(r.left >= vr.left && r.top >= vr.top && r.right <= vr.right && r.bottom <= vr.bottom) << n;
        // Item rectangles are in page coordinates, while the pictures begin at the view's top left
        // corner. With the view at 100, an area starting at 130 becomes 30.
        r = PixelRect{r.left - vr.left, r.top - vr.top, r.right - vr.left, r.bottom - vr.top};
        // A lit area must differ by more than 20 and an unlit one by less than 12, so the two
        // outcomes stay clearly apart.
        EXPECT_GT(meanDiff(pictures[n], pictures[0], r), 20.0) << "button " << n << " is lit in its own area";
        for (int m = 1; m <= 13; ++m)  // and only there: other buttons' pictures leave this area dark
            if (m != n) {
                const TSkinButton* other = skin->FindButton("BtnExt" + std::to_string(m));
                const PixelRect o = other->Main.Rect;
                // Where two areas overlap, the other button's light falls into this one as well,
                // so the pair says nothing. Both rectangles are compared in page coordinates here,
                // not with the shifted r.
                if (Intersects(o, area->Main.Rect)) continue;
                EXPECT_LT(meanDiff(pictures[m], pictures[0], r), 12.0) << "picture " << m << " in area " << n;
            }
    }
}

TEST(SkinSet, BatteryPicturesFitTheirPlaceAndDiffer) {
    auto skin = Load("skin_config.ini");
    const TSkinButton* place = skin->FindButton("BatteryImage");
    ASSERT_NE(place, nullptr);
    std::vector<std::string> files = {"BatteryStateNone.bmp"};
    for (const std::string& f : Numbered("BatteryState", 0, 6, ".bmp")) files.push_back(f);
    std::vector<Bitmap> pics;
    for (const std::string& f : files) {
        Bitmap b;
        ASSERT_TRUE(LoadBmpFile(SkinFolder() / f, b)) << f;
        EXPECT_GE(b.width, place->Main.Rect.Width()) << f;
        EXPECT_GE(b.height, place->Main.Rect.Height()) << f;
        // Each picture is compared with all those before it, so every pair is covered once. A
        // single differing pixel is enough to pass. The bitmap is moved into the list only after
        // its last use.
        for (const Bitmap& earlier : pics) EXPECT_NE(earlier.pixels, b.pixels) << f << " looks like another level";
        pics.push_back(std::move(b));
    }
}

TEST(SkinSet, ThumbHasItsKeyColourAtTheLeftMiddle) {
    Bitmap thumb;
    ASSERT_TRUE(LoadBmpFile(SkinFolder() / "scroll_arrow_down.bmp", thumb));
    ASSERT_FALSE(thumb.Empty());
    const Color key = thumb.Pixel(0, thumb.height / 2);
    EXPECT_NE(thumb.Pixel(thumb.width / 2, thumb.height / 2), key);
    // Round knob: everything around it is transparent, so the corners carry the key colour.
    for (const Point p : {Point{0, 0}, Point{thumb.width - 1, 0}, Point{0, thumb.height - 1}, Point{thumb.width - 1, thumb.height - 1}})
        EXPECT_EQ(thumb.Pixel(p.x, p.y), key) << p.x << "," << p.y;
    int keyed = 0;
    for (int y = 0; y < thumb.height; ++y)
        for (int x = 0; x < thumb.width; ++x) keyed += thumb.Pixel(x, y) == key;
    EXPECT_GT(keyed, 0);
    // A disc filling its square covers about 79 percent, leaving some 21 percent in the key
    // colour. Reaching half would mean that the knob is too small or has the key colour inside it.
    EXPECT_LT(keyed, thumb.width * thumb.height / 2);
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The lowest byte comes first: 28 00 00 00 in hex gives 40. The top byte is widened to
    // unsigned before the shift, because as an int a value of 0x80 or more would run into the sign
    // bit. There is no bounds check, so the caller must ensure that at + 4 bytes exist.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST(SkinSet, TrayIconsHaveFourArgbSizes) {
    for (const char* file : {"Icon.ico", "IconUnplug.ico"}) {
        SCOPED_TRACE(file);
        const std::vector<std::uint8_t> b = test::ReadBytes(SkinFolder() / file);
        ASSERT_GE(b.size(), 6u);
        EXPECT_EQ(b[2] | (b[3] << 8), 1);
        const int count = b[4] | (b[5] << 8);
        ASSERT_EQ(count, 4);
        std::set<int> sizes;
        for (int i = 0; i < count; ++i) {
            // An icon file starts with a 6-byte header followed by 16-byte directory entries, so
            // the entry for i = 2 begins at 6 + 32 = 38.
            const std::size_t e = 6 + 16 * static_cast<std::size_t>(i);
            ASSERT_LE(e + 16, b.size());
            const int size = b[e];
            sizes.insert(size);
            EXPECT_EQ(b[e + 6] | (b[e + 7] << 8), 32);
            const std::uint32_t bytes = Le32(b, e + 8), offset = Le32(b, e + 12);
            // Must hold before the image header is read at offset. The sum is made in size_t, so
            // that it is not cut to 32 bits where size_t is wider.
            ASSERT_LE(static_cast<std::size_t>(offset) + bytes, b.size());
            // Requires a plain bitmap header of 40 bytes, so an image stored as PNG would fail
            // here.
            EXPECT_EQ(Le32(b, offset), 40u);
            EXPECT_EQ(Le32(b, offset + 4), static_cast<std::uint32_t>(size));
            // The header of an icon image counts the colour rows and the rows of its transparency
            // mask together, so a 16-pixel icon states a height of 32.
            EXPECT_EQ(Le32(b, offset + 8), static_cast<std::uint32_t>(2 * size));
            EXPECT_EQ(b[offset + 14] | (b[offset + 15] << 8), 32);
            // Room for the header and four bytes per pixel, for example 40 + 4 * 256 = 1064 at
            // size 16. The alpha loop below depends on it.
            ASSERT_GE(bytes, 40u + 4u * size * size);
            int clear = 0, solid = 0;
            for (int p = 0; p < size * size; ++p) {
                const std::uint8_t a = b[offset + 40 + 4 * static_cast<std::size_t>(p) + 3];
                clear += a == 0;
                solid += a == 255;
            }
            EXPECT_GT(clear, 0) << size;
            // At size 16 the limit is 256 / 5 = 51 after rounding down, so at least 52 pixels must
            // be fully opaque.
            EXPECT_GT(solid, size * size / 5) << size;
        }
        // With exactly four entries read, equality with this set of four also proves that no size
        // occurs twice.
        EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48}));
    }
}

TEST(SkinSet, FactorySettings) {
    const IniDocument ini = IniLoad(SkinFolder() / "config-set.ini");
    const std::map<std::string, std::string> expected = {
        {"VID", "25A7"},          {"PID", "FA61"},          {"CurrentProfile", "0"},         {"WWW", ""},
        {"Help", "help\\index.html"}, {"Language", "-1"},   {"DPI Indicator", "0"},          {"BatteryMaxVol", "420"},
        {"BatteryMinVol", "300"}, {"BatteryDetectPercent", "50"}, {"BatteryValidMin", "0"}, {"BatteryValidMax", "249"},
        {"LowBatteryPercent", "15"},
    };
    for (const auto& [key, value] : expected) {
        const auto got = ini.Get("Setting", key);
        // Ends the test when a key is absent, so the optional is never dereferenced empty. The
        // lookup of "Help" after the loop relies on this too, as that key is in the table. Values
        // are compared as text, not as numbers.
        ASSERT_TRUE(got.has_value()) << key;
        EXPECT_EQ(*got, value) << key;
    }
    // The help page it names is delivered (copied to the program folder's root with the settings).
    const std::string page = test::ReadText(SkinFilePath(SkinFolder(), *ini.Get("Setting", "Help")));
    // The closing bracket is left out so that a tag with attributes also matches; the search is
    // case-sensitive.
    EXPECT_NE(page.find("<html"), std::string::npos);
}

TEST(SkinSet, WholeSetStaysSmall) {
    std::uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(SkinFolder()))
        if (e.is_regular_file()) total += e.file_size();
    // The limit is 4 MiB, 4194304 bytes, summed over regular files in the folder and its
    // subfolders, MouseImage among them.
    EXPECT_LT(total, 4u * 1024 * 1024);
}

}  // namespace
}  // namespace talvaron
