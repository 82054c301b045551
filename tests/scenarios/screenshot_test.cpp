// Screenshots of the in-memory desktop: a PNG holds exactly the pixels the desktop shows (the
// same as the BMP of the same moment), compressed.
#include <png.h>

#include <filesystem>

#include "scenario_fixture.h"
#include "skin/picture_io.h"

namespace talvaron::test {
namespace {

bool ReadPng(const std::filesystem::path& path, Bitmap& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.string().c_str())) return false;
    image.format = PNG_FORMAT_BGR;
    out = Bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
    const bool read = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return read;
}

TEST(Screenshot, PngHoldsTheDesktopsPixelsCompressed) {
    OwnWorld w;
    const std::filesystem::path png = w.folder.path() / "desk.png", bmp = w.folder.path() / "desk.bmp";
    const std::filesystem::path mainShot = w.folder.path() / "main.PNG";
    ASSERT_TRUE(w.Plays("start\nplug\nwait 300\nscreenshot desktop " + png.string() + "\nscreenshot desktop " +
                        bmp.string() + "\nscreenshot main " + mainShot.string() + "\n"));
    Bitmap fromPng, fromBmp, window;
    ASSERT_TRUE(ReadPng(png, fromPng));
    ASSERT_TRUE(LoadBmpFile(bmp, fromBmp));
    ASSERT_EQ(fromPng.width, fromBmp.width);
    ASSERT_EQ(fromPng.height, fromBmp.height);
    EXPECT_TRUE(fromPng.pixels == fromBmp.pixels);
    // A desktop is mostly plain background: far smaller than its raw pixels.
    EXPECT_LT(std::filesystem::file_size(png) * 4, fromBmp.pixels.size());
    // The extension is read in any case.
    ASSERT_TRUE(ReadPng(mainShot, window));
    EXPECT_GT(window.width, 0);
}

}  // namespace
}  // namespace talvaron::test
