// A skin drawing in a language's character set takes that set's font where the system has one.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "skin/skin.h"
#include "skin/skin_fixture.h"

namespace talvaron {
namespace {

// With a Chinese font installed, the Chinese character set draws Latin letters in it too, so a
// caption drawn in it differs from the same caption in the skin's own character set.
TEST(SkinDrawing, TheChineseCharsetDrawsLatinCaptionsInTheChineseFont) {
    if (!std::filesystem::exists("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"))
        GTEST_SKIP() << "no Chinese font installed";
    test::SkinFolder f;
    f.Skin({"Caption,0,0,160,30"}, 160, 30);
    auto draw = [&](std::unique_ptr<TSkin> skin) {
        skin->SetTextStyle("Caption", {.text = u"Apply to device", .align = 0, .fontSize = 10, .color = 0xFFFFFF, .disable = false, .wordWrap = false});
        skin->RedrawAll();
        return skin->CompositePicture();
    };
    constexpr int kChinese = 134;
    const Bitmap chinese =
        draw(std::make_unique<TSkin>(f.dir.path(), "skin.ini", SkinOptions{.charset = kChinese}));
    const Bitmap own = draw(std::make_unique<TSkin>(f.dir.path(), "skin.ini", SkinOptions{}));
    EXPECT_FALSE(chinese.pixels == own.pixels);
}

}  // namespace
}  // namespace talvaron
