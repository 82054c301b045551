// The whole program on screens of 100, 150 and 200 %: its windows keep their layout in logical
// pixels and show pictures made for the screen, so they grow with the scale, take clicks at the
// scaled places, keep their shape, and come back exactly when the scale goes back.
#include "scenario_fixture.h"

#include "platform/headless/desktop_model.h"

namespace talvaron::test {
namespace {

constexpr const char* kOpenWindow = "start\nplug\nwait 300\nreport 75 e0\nwait 50\n";

// The program's main window: the widest shown.
const Form& MainWindow(sim::SimWorld& w) {
    const Form* main = nullptr;
    for (const Form* f : w.SharedDesktop().VisibleWindows())
        if (!main || f->Width() > main->Width()) main = f;
    return *main;
}

class ScreenScale : public ScenarioTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScreenScale, WindowsGrowWithTheScreenAndTakeClicksWhereTheyShow) {
    const int percent = GetParam(), dpi = sim::DpiOfScale(percent);
    ASSERT_EQ(Play(std::string("scale ") + std::to_string(percent) + "\n" + kOpenWindow), 0) << err.str();
    const Form& main = MainWindow(*world);
    EXPECT_EQ(main.Width(), 940);  // the layout stays logical
    const Bitmap shown = CaptureWindow(main);
    EXPECT_NEAR(shown.width, 940 * percent / 100, 1);
    EXPECT_NEAR(shown.height, 620 * percent / 100, 1);
    EXPECT_EQ(main.RegionDpi(), dpi);
    // The shape's cut corner stays outside the window; the middle is inside.
    EXPECT_FALSE(main.ContainsScreenPoint({main.Left(), main.Top()}));
    EXPECT_TRUE(main.ContainsScreenPoint({main.Left() + 470, main.Top() + 310}));
    // A click on a button row opens its menu, drawn at the screen's scale.
    Take();
    ASSERT_EQ(Play("click buttons Btn5\nshow menu\n"), 0) << err.str();
    EXPECT_TRUE(Said("MacroManagement\tMacro Manager")) << out.str();
}

INSTANTIATE_TEST_SUITE_P(Percent, ScreenScale, ::testing::Values(100, 150, 200));

TEST_F(ScreenScale, ScaleChangesRedrawEveryWindowAndComeBackExactly) {
    ASSERT_EQ(Play(std::string(kOpenWindow) + "click main \"DPI Page\"\n"), 0) << err.str();
    const Bitmap before = CaptureDesktop(world->SharedDesktop());
    ASSERT_EQ(Play("scale 200\n"), 0) << err.str();
    const Bitmap twice = CaptureDesktop(world->SharedDesktop());
    EXPECT_EQ(twice.width, 2 * before.width);
    EXPECT_NE(twice.pixels, before.pixels);
    ASSERT_EQ(Play("click main \"Button Page\"\nclick main \"DPI Page\"\nscale 100\n"), 0) << err.str();
    EXPECT_EQ(CaptureDesktop(world->SharedDesktop()).pixels, before.pixels);
}

TEST(ScreenScaleScript, ScalesOutsideTheOfferedRangeAreRefused) {
    ExpectScriptErrors({{"scale 99\n", "line 1: '99' is not a scale from 100 to 400 percent"},
                        {"scale 401\n", "'401' is not a scale"},
                        {"scale x\n", "'x' is not a scale"},
                        {"scale\n", "'scale' takes 1 word(s)"}});
}

}  // namespace
}  // namespace talvaron::test
