/*
 * Checks the skin subcommands by writing small bitmaps and ini files into a temporary folder and
 * running check or render on them. check lists the start values, four pictures, the thumb and the
 * button items as text; render writes a bitmap, which is loaded again to look at its size and one
 * pixel.
 */
#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "skin/picture_io.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

TEST(SkinCli, CheckListsPicturesThumbAndItems) {
    test::TempDir dir;
    ASSERT_TRUE(SaveBmpFile(dir / "n.bmp", Bitmap(60, 40, MakeColor(9, 9, 9))));
    Bitmap thumb(5, 4, 0);
    // Every other pixel is 0, so the reported 0x563412 must come from (0, 2). Red is the lowest
    // byte of the number.
    thumb.SetPixel(0, 2, MakeColor(0x12, 0x34, 0x56));
    ASSERT_TRUE(SaveBmpFile(dir / "scroll_arrow_down.bmp", thumb));
    // A picture file that is missing is listed as absent and is no error. Btn1 is given as
    // position and size and listed as edges: 10+30=40 and 20+40=60. Skip has a width of 0 and is
    // left out.
    test::WriteText(dir / "s.ini",
                    "[SCREEN]\nNormal=n.bmp\nDown=gone.bmp\nStartPosi=40\n[BUTTONPOS]\n"
                    "1=Btn1,10,20,30,40\n2=Skip,1,1,0,1\n3=Arc,0,0,100,100,50,50,40,20,50,90,90,50\n");
    cli::CliRun r = cli::Cli({"skin", "check", dir.path().string(), "s.ini"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "start 40 -1\n"
              "picture Normal 60 40\n"
              "picture Over absent\n"
              "picture Down absent\n"
              "picture Disable absent\n"
              "thumb 5 4 0x563412\n"
              "item\tBtn1\t10\t20\t40\t60\t0\t0\t360.00\t0.00\n"
              "item\tArc\t0\t0\t100\t100\t1\t1\t270.00\t90.00\n");

    // The ini never names the thumb picture, so removing the file alone must turn its line into
    // "absent".
    std::filesystem::remove(dir / "scroll_arrow_down.bmp");
    r = cli::Cli({"skin", "check", dir.path().string(), "s.ini"});
    EXPECT_NE(r.out.find("thumb absent\n"), std::string::npos);
}

TEST(SkinCli, ErrorsAndRender) {
    test::TempDir dir;
    // A missing ini file gives 1, while a missing folder or argument gives 2.
    EXPECT_EQ(cli::Cli({"skin", "check", dir.path().string(), "missing.ini"}).code, 1);
    EXPECT_EQ(cli::Cli({"skin", "check", (dir / "nofolder").string(), "s.ini"}).code, 2);
    EXPECT_EQ(cli::Cli({"skin", "check", dir.path().string()}).code, 2);
    EXPECT_EQ(cli::Cli({"skin", "render", dir.path().string(), "missing.ini", (dir / "o.bmp").string()}).code, 1);

    // With no Normal picture there is nothing to render.
    test::WriteText(dir / "empty.ini", "[SCREEN]\n[BUTTONPOS]\n1=B,0,0,5,5\n");
    EXPECT_EQ(cli::Cli({"skin", "render", dir.path().string(), "empty.ini", (dir / "o.bmp").string()}).code, 1);

    ASSERT_TRUE(SaveBmpFile(dir / "n.bmp", Bitmap(30, 20, MakeColor(10, 10, 10))));
    // The two pictures differ in colour, so the pixel at (5, 5), inside button B, shows that
    // Normal was drawn and not Down.
    ASSERT_TRUE(SaveBmpFile(dir / "d.bmp", Bitmap(30, 20, MakeColor(200, 10, 10))));
    test::WriteText(dir / "s.ini", "[SCREEN]\nNormal=n.bmp\nDown=d.bmp\n[BUTTONPOS]\n1=B,0,0,10,10\n");
    cli::CliRun r = cli::Cli({"skin", "render", dir.path().string(), "s.ini", (dir / "o.bmp").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    Bitmap shown;
    ASSERT_TRUE(LoadBmpFile(dir / "o.bmp", shown));
    EXPECT_EQ(shown.width, 30);
    EXPECT_EQ(shown.Pixel(5, 5), MakeColor(10, 10, 10));
    EXPECT_EQ(cli::Cli({"skin", "render", dir.path().string(), "s.ini", (dir / "no" / "o.bmp").string()}).code, 2);
}

}  // namespace
}  // namespace talvaron
