// A screen too small for the windows at its scale (a laptop at 200 %): the windows are drawn at the
// largest scale at which they fit, lie wholly inside the work area (off the taskbar) and take the
// clicks where they show.
#include "scenario_fixture.h"

#include "app/main_form.h"
#include "app/program.h"
#include "macros/setup_form.h"
#include "pages/hint_form.h"
#include "platform/headless/desktop_model.h"

namespace talvaron::test {
namespace {

constexpr const char* kOpenWindow = "start\nplug\nwait 300\nreport 75 e0\nwait 50\n";

class SmallScreen : public ::testing::Test {
protected:
    void SetUp() override { AssembleProgramFolder(dir.path()); }
    sim::SimWorld& World() {
        if (!world) {
            sim::SimOptions o;
            o.ProgramFolder = dir.path();
            o.Out = &out;
            o.Err = &err;
            o.KeepRunning = true;
            o.ScalePercent = 200;
            o.ScreenPixelWidth = 1400;
            o.ScreenPixelHeight = 900;
            world = std::make_unique<sim::SimWorld>(o);
        }
        return *world;
    }
    int Play(const std::string& script) { return World().RunText(script); }
    const DesktopModel& Model() { return ModelOf(World().SharedDesktop()); }

    // The window as the screen shows it, in device pixels.
    PixelRect Shown(const Form& f) {
        const int dpi = WindowDpiOf(Model());
        return {ToDevice(f.Left(), dpi), ToDevice(f.Top(), dpi), ToDevice(f.Left(), dpi) + ToDevice(f.Width(), dpi),
                ToDevice(f.Top(), dpi) + ToDevice(f.Height(), dpi)};
    }
    // The window lies wholly inside the work area.
    void ExpectInside(const Form& f, const std::string& what) {
        const PixelRect work = WorkAreaPixels(Model());
        const PixelRect r = Shown(f);
        EXPECT_TRUE(r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom)
            << what << ": " << f.Width() << "x" << f.Height() << " shows at " << r.left << "," << r.top << " to " << r.right
            << "," << r.bottom << ", the work area is " << work.right << "x" << work.bottom;
    }
    void ExpectAllInside(const std::string& when) {
        for (const Form* f : World().SharedDesktop().VisibleWindows()) ExpectInside(*f, when);
    }

    TempDir dir;
    std::ostringstream out, err;
    std::unique_ptr<sim::SimWorld> world;
};

TEST_F(SmallScreen, WindowsAreDrawnAtTheLargestScaleThatFitsAndLieInsideTheWorkArea) {
    ASSERT_EQ(Play(kOpenWindow), 0) << err.str();
    const PixelRect work = WorkAreaPixels(Model());
    EXPECT_EQ(work.right, 1400);
    EXPECT_EQ(work.bottom, 900 - ToDevice(kTaskbarHeight, 192));
    // 940 x 620 does not fit at 200 %; drawn at the largest dpi at which it does.
    const int dpi = WindowDpiOf(Model());
    EXPECT_LT(dpi, 192);
    EXPECT_LE(ToDevice(620, dpi), work.Height());
    EXPECT_GT(ToDevice(620, dpi + 1), work.Height());
    const Form* main = World().SharedDesktop().VisibleWindows().front();
    EXPECT_EQ(CaptureWindow(*main).height, ToDevice(620, dpi));
    ExpectAllInside("main window");
    // Centred on the screen as the program opened it, drawn smaller around its middle.
    const PixelRect shown = Shown(*main);
    EXPECT_NEAR(shown.left, work.right - shown.right, 2);

    // Btn5 opens its menu where it shows, and the message box and the macro manager open inside.
    out.str("");
    ASSERT_EQ(Play("click buttons Btn5\nshow menu\nmenu dismiss\n"), 0) << err.str();
    EXPECT_NE(out.str().find("MacroManagement\tMacro Manager"), std::string::npos) << out.str();
    // (The message box is modal and its script goes on inside its loop: the two windows are looked
    // at where they showed, which they keep once closed.)
    ASSERT_EQ(Play("click main Reset\nstate\nclick hint BUTTON_CANCEL\nclick buttons Btn3\nmenu MacroManagement\nstate\nclick setup BUTTON_EXIT\n"), 0)
        << err.str();
    EXPECT_NE(out.str().find("windows: hint main"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("windows: setup main"), std::string::npos) << out.str();
    ASSERT_NE(World().FirstRunning(), nullptr) << out.str() << err.str();
    const auto& program = *World().FirstRunning()->Program;
    ExpectInside(program.FormHint->HintWindow(), "message box");
    ExpectInside(program.FormSetup->SetupWindow(), "macro manager");
    ASSERT_EQ(Play("click main BUTTON_EXIT\nstate\n"), 0) << err.str();
    EXPECT_TRUE(World().SharedDesktop().VisibleWindows().empty()) << out.str();
}

// Where the window fits at the screen's scale, it is drawn at that scale; a window dragged partly
// off the screen is put back inside when it shows again.
TEST_F(SmallScreen, AWindowThatFitsKeepsTheScaleAndComesBackInsideWhenShownAgain) {
    ASSERT_EQ(Play("scale 100\n" + std::string(kOpenWindow)), 0) << err.str();
    EXPECT_EQ(WindowDpiOf(Model()), 96);
    const Form* main = World().SharedDesktop().VisibleWindows().front();
    ASSERT_EQ(Play("drag main 600 0\n"), 0) << err.str();
    EXPECT_GT(Shown(*main).right, 1400);  // the user may drag it so
    ASSERT_EQ(Play("click main BUTTON_EXIT\ntray dblclick\n"), 0) << err.str();
    ASSERT_TRUE(main->Visible());
    EXPECT_EQ(Shown(*main).right, 1400);
    ExpectAllInside("shown again");
}

}  // namespace
}  // namespace talvaron::test
