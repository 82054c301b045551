/*
 * Follows a skin from text to a ready object. An entry line is parsed into a SkinItem, an INI file
 * is read into a SkinDescription, file names are joined to the skin folder, and an item is turned
 * into a TSkinZone with its ring and arc geometry. The tests that build a TSkin start from real
 * files in a SkinFolder and ask for the resulting pictures, colours and positions. No state passes
 * from one test to another: those that use the disk make their own SkinFolder.
 */
#include <gtest/gtest.h>

#include "platform/application.h"
#include "platform/text.h"
#include "skin/skin.h"
#include "skin/skin_file.h"
#include "skin_fixture.h"

namespace talvaron {
namespace {

using test::SkinFolder;

// One row of the table: an entry's text, whether it parses, and the fields expected. Fields a row
// leaves out of `expect` keep SkinItem's defaults, so a short entry also checks that the unread
// fields stay untouched. `expect` is not looked at when `valid` is false.
struct EntryCase {
    std::string text;
    bool valid;
    SkinItem expect;
};

TEST(SkinEntry, ParsesLikeTheEntryFormat) {
    // Exactly the longest name allowed. The table uses it once as it stands and once with an extra
    // "x", so both sides of the limit are covered.
    const std::string longName(kMaxSkinItemName, 'n');
    const EntryCase cases[] = {
        {"Btn1,10,20,30,40", true, {"Btn1", 10, 20, 30, 40}},
        {"Ring, 1, 2, 3, 4, 50, 60, 20, 10, 1, 2, 3, 4", true, {"Ring", 1, 2, 3, 4, 50, 60, 20, 10, 1, 2, 3, 4}},
        {"Part,1,2,3,4,5,6,x,9", true, {"Part", 1, 2, 3, 4, 5, 6}},  // reading stops at the first bad field
        {"Sp ace ,-1,+2,3,4", true, {"Sp ace ", -1, 2, 3, 4}},     // no trimming of the name
        // Numbers are held to what a window can be: coordinates to [-32768, 32767], sizes to 32767.
        {"Big,1,2,99999999999,4", true, {"Big", 1, 2, 32767, 4}},
        {"d,2147483647,1,5,2", true, {"d", 32767, 1, 5, 2}},
        {"Far,-2147483648,99999,40000,32768,-40000,40000,2147483647,-2147483648,-99999999999,1,2,3", true,
         {"Far", -32768, 32767, 32767, 32767, -32768, 32767, 32767, -32768, -32768, 1, 2, 3}},
        {longName + ",1,2,3,4", true, {longName, 1, 2, 3, 4}},
        {longName + "x,1,2,3,4", false, {}},  // over-long names are not entries
        {",1,2,3,4", false, {}},
        {"Btn1,1,2,3", false, {}},
        {"Btn1,1,2,0,4", false, {}},
        {"Btn1,1,2,3,-4", false, {}},
        {"Btn1 ,1 ,2,3,4", false, {}},  // a blank before a comma ends the conversions
        {"Btn1", false, {}},
    };
    for (const auto& c : cases) {
        // Cut to 40 characters so that the rows built from longName don't flood a failure message.
        SCOPED_TRACE(c.text.substr(0, 40));
        // A new item for each row: values left from the row before would hide a field that the
        // parser failed to set.
        SkinItem item;
        ASSERT_EQ(ParseSkinItem(c.text, item), c.valid);
        // After a refused entry only the return value is checked, so callers can't count on what
        // the item then holds.
        if (!c.valid) continue;
        EXPECT_EQ(item.name, c.expect.name);
        int got[] = {item.x, item.y, item.w, item.h, item.cx, item.cy, item.outerRadius, item.innerRadius,
                     item.sx, item.sy, item.ex, item.ey};
        int want[] = {c.expect.x, c.expect.y, c.expect.w, c.expect.h, c.expect.cx, c.expect.cy,
                      c.expect.outerRadius, c.expect.innerRadius, c.expect.sx, c.expect.sy, c.expect.ex, c.expect.ey};
        // Numbered by place in the entry's text, where the name is field 1: i = 0 is x, field 2,
        // and i = 11 is ey, field 13.
        for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], want[i]) << "field " << i + 2;
    }
}

TEST(SkinDescriptionFile, ReadsScreenAndEntriesInFileOrder) {
    SkinFolder f;
    // Section and key names differ in case from those other tests use and must still match, and
    // the blank after "m.bmp" must go. Under ButtonPos the keys carry no meaning: "z" comes first
    // because it is written first. "Bad" has too few numbers and "Btn1=" is empty, so both drop
    // out, while the repeated name "Dup" is kept twice.
    test::WriteText(f.dir / "a.ini",
                    "[screen]\nMASK = m.bmp \nnormal=n.jpg\nStartPosi=40\n"
                    "[ButtonPos]\nz=Last,1,1,1,1\n1=Bad,1,1\na=Second,2,2,2,2\nBtn1=\nx=Dup,3,3,3,3\n"
                    "y=Dup,4,4,4,4\n");
    SkinDescription d;
    ASSERT_TRUE(ReadSkinDescription(f.dir / "a.ini", d));
    EXPECT_EQ(d.mask, "m.bmp");
    EXPECT_EQ(d.normal, "n.jpg");
    EXPECT_EQ(d.over, "");
    EXPECT_EQ(d.startX, 40);
    // "40" has no second number, so only startX is set and startY keeps its unset value, -1.
    EXPECT_EQ(d.startY, -1);
    std::vector<std::string> names;
    for (const auto& i : d.items) names.push_back(i.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Last", "Second", "Dup", "Dup"}));

    // The two numbers are read from left to right and reading stops at the first bad one: "a,5"
    // never reaches the 5, while "-3,x" keeps the -3. As d is reused, the -1 expected after
    // "12,34" also shows that a read clears the earlier position.
    for (auto [text, x, y] : {std::tuple{"StartPosi=12,34", 12, 34}, {"StartPosi=", -1, -1}, {"StartPosi=a,5", -1, -1},
                              {"StartPosi=-3,x", -3, -1}}) {
        test::WriteText(f.dir / "b.ini", std::string("[SCREEN]\n") + text + "\n");
        ASSERT_TRUE(ReadSkinDescription(f.dir / "b.ini", d));
        EXPECT_EQ(d.startX, x) << text;
        EXPECT_EQ(d.startY, y) << text;
    }
    EXPECT_FALSE(ReadSkinDescription(f.dir / "missing.ini", d));
    // The same d served all the reads, so the four items from a.ini must be gone by now.
    EXPECT_TRUE(d.items.empty());
}

TEST(SkinDescriptionFile, NamesJoinTheFolderAndStayInsideIt) {
    const std::filesystem::path folder = "/skins";
    struct Case {
        const char* name;
        const char* inside;  // the path below the folder; null when the name is refused
    };
    const Case cases[] = {
        {"MouseImage\\MouseImage0.jpg", "MouseImage/MouseImage0.jpg"},
        {"normal.bmp", "normal.bmp"},
        {"MouseImage/./m.jpg", "MouseImage/m.jpg"},
        {"MouseImage\\..\\normal.bmp", "normal.bmp"},  // climbs back, but no further than the folder
        {"MouseImage\\", "MouseImage"},
        {"C:\\x.bmp", nullptr},
        {"c:x.bmp", nullptr},
        {"/etc/x", nullptr},
        {"\\x.bmp", nullptr},
        {"\\\\server\\x", nullptr},
        {"..\\..\\x", nullptr},
        {"../x.bmp", nullptr},
        {"MouseImage\\..\\..\\x.bmp", nullptr},
        {"...\\x.bmp", nullptr},
        {".. \\x.bmp", nullptr},
        {"normal.bmp:hidden", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused name gives an empty path. Otherwise ".." takes back one step:
        // "MouseImage\..\normal.bmp" ends at /skins/normal.bmp, but a second ".." would leave the
        // folder. Paths compare by element, so "MouseImage\" must also come back without its
        // trailing separator.
        EXPECT_EQ(SkinFilePath(folder, c.name), c.inside ? folder / c.inside : std::filesystem::path());
    }
    // An empty name isn't refused: it yields the folder itself, so an empty result always means a
    // name was turned down.
    EXPECT_EQ(SkinFilePath(folder, ""), folder);
    // A folder named the Windows way, as the pages build it, reaches the same file everywhere.
    EXPECT_EQ(SkinFilePath(std::filesystem::path("/skins\\MouseImage\\"), "MouseImage3.jpg").lexically_normal(),
              std::filesystem::path("/skins/MouseImage/MouseImage3.jpg"));
}

// Pictures named from a skin description are read only from inside the skin folder: a file outside
// it is a missing picture even when it exists.
TEST(SkinDescriptionFile, PicturesOutsideTheFolderAreMissing) {
    Application app;
    Desktop desktop(app);
    Form form(desktop);
    SkinFolder f;
    // One level below the temporary folder, so that "..\outside.bmp" leads to a file that really
    // exists.
    const std::filesystem::path skins = f.dir / "skins";
    std::filesystem::create_directories(skins / "MouseImage");
    f.Picture("outside.bmp", 4, 4, 0);
    f.Picture("skins/MouseImage/inside.bmp", 4, 4, 0);
    const std::string outside = PathToUtf8(f.dir / "outside.bmp");
    // Tries three ways out: a plain step up, an absolute path, and a detour through a subfolder.
    // Only Down stays inside.
    test::WriteText(skins / "skin.ini", "[SCREEN]\nNormal=..\\outside.bmp\nOver=" + outside +
                                            "\nDown=MouseImage\\inside.bmp\nDisable=MouseImage\\..\\..\\outside.bmp\n"
                                            "Mask=..\\outside.bmp\n");
    TSkin skin(skins, "skin.ini", SkinOptions{.ownerForm = &form});
    EXPECT_FALSE(skin.StatePicture(SkinState::Normal));
    EXPECT_FALSE(skin.StatePicture(SkinState::Over));
    // The counterpart to the refusals: it was written the same way as outside.bmp and loads, so
    // the others are missing because of where they lie.
    EXPECT_TRUE(skin.StatePicture(SkinState::Down));
    EXPECT_FALSE(skin.StatePicture(SkinState::Disable));
    // The mask name is held to the same rule, so there is no mask to shape the window and the form
    // is left without a region.
    EXPECT_FALSE(skin.ApplyWindowRegion(0xFFFFFF));
    EXPECT_FALSE(form.HasRegion());
}

TEST(SkinZoneGeometry, RingAndArcConditions) {
    struct Case {
        const char* entry;
        bool ring, arc;
        double sweep, start;
        int mid;
    };
    // Angles are in degrees from the right, growing clockwise because y points down. With centre
    // (50, 50), start (50, 90) lies straight below, at 90, and end (90, 50) at 0, so the sweep is
    // 360 - 90 = 270. The middle radius is (40 + 20) / 2 = 30. Without an arc the sweep stays 360
    // and the start 0; the last row loses its arc to ex = -1 but is still a ring.
    const Case cases[] = {
        {"Btn1,10,20,30,40", false, false, 360, 0, 0},
        {"R,0,0,100,100,50,50,40,20", true, false, 360, 0, 30},
        {"R,0,0,100,100,50,50,40,0", false, false, 360, 0, 0},    // inner radius 0: no ring
        {"R,0,0,100,100,50,50,40,40", false, false, 360, 0, 0},   // inner = outer: no ring
        {"R,0,0,100,100,-1,50,40,20", false, false, 360, 0, 0},
        {"A,0,0,100,100,50,50,40,20,50,90,90,50", true, true, 270, 90, 30},  // from down, clockwise to right
        {"A,0,0,100,100,50,50,40,20,10,50,50,10", true, true, 90, 180, 30},
        {"A,0,0,100,100,50,50,40,20,90,50,90,50", true, true, 0, 0, 30},  // start = end: sweep 0
        {"A,0,0,100,100,50,50,40,20,90,50,-1,50", true, false, 360, 0, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        SkinItem item;
        ASSERT_TRUE(ParseSkinItem(c.entry, item));
        TSkinZone z = ZoneFromItem(item);
        EXPECT_EQ(z.IsRing, c.ring);
        EXPECT_EQ(z.IsArc, c.arc);
        EXPECT_NEAR(z.Sweep, c.sweep, 1e-9);
        EXPECT_NEAR(z.StartAngle, c.start, 1e-9);
        EXPECT_EQ(z.MidRadius, c.mid);
        EXPECT_EQ(z.Rect, (PixelRect{item.x, item.y, item.x + item.w, item.y + item.h}));
    }
}

TEST(SkinConstruction, LoadsPicturesThumbAndSampledColours) {
    SkinFolder f;
    Bitmap normal(40, 20, MakeColor(1, 2, 3));
    normal.SetPixel(15, 10, MakeColor(200, 100, 50));  // centre of "Btn1"
    f.Picture("normal.bmp", normal);
    f.Picture("over.JPG", 40, 20, 0);  // an upper-case JPG is read as a BMP
    Bitmap thumb(6, 5, MakeColor(9, 9, 9));
    // The thumb's key colour is expected from this pixel: left edge, middle row of five. The rest
    // of the thumb has another colour, so sampling elsewhere would show.
    thumb.SetPixel(0, 2, MakeColor(255, 0, 255));
    f.Picture("scroll_arrow_down.bmp", thumb);
    test::WriteText(f.dir / "skin.ini",
                    "[SCREEN]\nNormal=normal.bmp\nOver=over.JPG\nDown=nothing.bmp\nMask=mask.bmp\nStartPosi=5,6\n"
                    "[BUTTONPOS]\n1=Btn1,10,5,10,10\n2=Edge,30,15,30,30\n");
    TSkin skin(f.dir.path(), "skin.ini", SkinOptions{});
    EXPECT_TRUE(skin.HasDescription());
    // Stops here on failure, because the last check dereferences the Normal picture.
    ASSERT_TRUE(skin.StatePicture(SkinState::Normal) && skin.StatePicture(SkinState::Over));
    EXPECT_FALSE(skin.StatePicture(SkinState::Down));
    EXPECT_FALSE(skin.StatePicture(SkinState::Disable));
    EXPECT_EQ(skin.StartPosition(), (Point{5, 6}));
    // mask.bmp was never written: MaskFile gives the joined path whether or not the file exists.
    EXPECT_EQ(skin.MaskFile(), f.dir / "mask.bmp");
    ASSERT_TRUE(skin.SliderThumb());
    EXPECT_EQ(skin.SliderThumbKey(), MakeColor(255, 0, 255));
    ASSERT_EQ(skin.Controls().size(), 2u);
    EXPECT_EQ(skin.Controls()[0].BaseColor, MakeColor(200, 100, 50));
    // The text colour is the base colour inverted channel by channel: 255 - 200 = 55, 255 - 100 =
    // 155, 255 - 50 = 205.
    EXPECT_EQ(skin.Controls()[0].TextColor, MakeColor(55, 155, 205));
    // A centre outside the picture samples nothing: the default colours.
    EXPECT_EQ(skin.Controls()[1].BaseColor, 0xFFFFFFu);
    // "Edge" has its centre at (30 + 15, 15 + 15) = (45, 30), beyond the 40 x 20 picture.
    EXPECT_EQ(skin.Controls()[1].TextColor, 0u);
    // With no button hovered or pressed, the composite is the Normal picture pixel for pixel.
    EXPECT_EQ(skin.CompositePicture().pixels, skin.StatePicture(SkinState::Normal)->pixels);
}

TEST(SkinConstruction, MissingDescriptionGivesAnEmptySkin) {
    SkinFolder f;
    // A missing file doesn't make construction fail: the object must stay usable, with empty or
    // default answers.
    TSkin skin(f.dir.path(), "none.ini", SkinOptions{});
    EXPECT_FALSE(skin.HasDescription());
    EXPECT_TRUE(skin.Controls().empty());
    EXPECT_TRUE(skin.CompositePicture().Empty());
    EXPECT_FALSE(skin.SliderThumb());
    EXPECT_EQ(skin.SliderThumbKey(), 0u);
    EXPECT_EQ(skin.StartPosition(), (Point{-1, -1}));
    skin.RedrawAll();  // nothing to draw, nothing breaks
    EXPECT_EQ(skin.FindButton("x"), nullptr);
}

}  // namespace
}  // namespace talvaron
