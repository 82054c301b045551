// The DPI and lighting page through the running program: levels and their radios on both pages,
// the DPI values, the colour swatches with the colour dialog and the DPI indicator, the lighting
// controls, and what Apply sends for them.
#include "scenario_fixture.h"
#include "frame_text.h"

#include <cstddef>
#include <cstdio>
#include <sstream>

#include "app/main_form.h"
#include "device/device_profile.h"
#include "device/profile_files.h"
#include "platform/ini.h"

namespace talvaron::test {
namespace {

using DpiLighting = ScenarioTest;

ProfileTable& Profiles(sim::SimWorld& w) { return w.FirstRunning()->Program->Profiles; }

std::array<int, 3> Rgb(const std::uint8_t* c) { return {c[0], c[1], c[2]}; }
std::array<int, 3> Rgb(const DpiLevelEntry& e) { return {e.Red, e.Green, e.Blue}; }

const std::string kOpen = "start\nplug\nwait 300\nclick main \"DPI Page\"\n";

// The active level's box is checked and cannot be cleared; a level that is off cannot be chosen,
// on either page.
TEST_F(DpiLighting, TheActiveLevelStaysOnAndALevelThatIsOffCannotBeChosen) {
    ASSERT_EQ(Play(kOpen + "show dpi\n"), 0) << err.str();
    EXPECT_TRUE(Said("DPICheck2\t\tchecked disabled"));
    EXPECT_TRUE(Said("Mode2\t1200\tchecked enabled"));
    EXPECT_TRUE(Said("DPICheck3\t\tchecked enabled"));
    Take();
    ASSERT_EQ(Play("click dpi DPICheck3\nclick dpi DPICheck2\nclick dpi Mode3\nshow dpi\nclick main \"Button Page\"\n"
                   "click buttons Mode3\nshow buttons\n"),
              0)
        << err.str();
    EXPECT_TRUE(Said("DPICheck3\t\tunchecked enabled"));
    EXPECT_TRUE(Said("Mode3\t1600\tunchecked disabled"));
    EXPECT_TRUE(Said("DPICheck2\t\tchecked disabled"));
    const std::string t = out.str();
    const auto buttons = t.find("> show buttons");
    ASSERT_NE(buttons, std::string::npos);
    EXPECT_NE(t.find("Mode3\t1600\tunchecked disabled", buttons), std::string::npos) << t;
    EXPECT_NE(t.find("Mode2\t1200\tchecked enabled", buttons), std::string::npos) << t;
    const DeviceProfile& p = Profiles(World()).Displayed();
    EXPECT_EQ(p.DpiLevel, 1);
    EXPECT_EQ(p.DpiLevels[2].Enabled, 0);
    EXPECT_EQ(p.DpiLevels[1].Enabled, 1);
}

// The level radios of both pages and the mouse's own level report agree.
TEST_F(DpiLighting, LevelRadiosOfBothPagesAndTheMouseAgree) {
    ASSERT_EQ(Play(kOpen + "click main \"Button Page\"\nclick buttons Mode5\nshow dpi\n"), 0) << err.str();
    EXPECT_TRUE(Said("Mode5\t3200\tchecked enabled"));
    EXPECT_TRUE(Said("DPICheck5\t\tchecked disabled"));
    EXPECT_EQ(Profiles(World()).Displayed().DpiLevel, 4);
    Take();
    ASSERT_EQ(Play("report 76 03\nwait 10\nshow dpi\nshow buttons\n"), 0) << err.str();
    const std::string t = out.str();
    const auto buttons = t.find("> show buttons");
    ASSERT_NE(buttons, std::string::npos);
    EXPECT_LT(t.find("Mode4\t2400\tchecked enabled"), buttons) << t;
    EXPECT_LT(t.find("DPICheck4\t\tchecked disabled"), buttons) << t;
    EXPECT_NE(t.find("Mode4\t2400\tchecked enabled", buttons), std::string::npos) << t;
    EXPECT_EQ(Profiles(World()).Displayed().DpiLevel, 3);
}

TEST_F(DpiLighting, ANewDpiMakesItsLevelTheActiveOne) {
    ASSERT_EQ(Play(kOpen + "click dpi DPI3 up\nclick dpi DPI3 up\nclick dpi DPI3 up\nclick dpi DPI3 up\nshow dpi\n"), 0)
        << err.str();
    EXPECT_TRUE(Said("DPI3\t4800\tunchecked enabled value=5"));
    EXPECT_TRUE(Said("Mode3\t1600\tchecked enabled"));
    EXPECT_TRUE(Said("DPICheck3\t\tchecked disabled"));
    EXPECT_TRUE(Said("DPI2\t1200\tunchecked enabled value=1"));
    const DeviceProfile& p = Profiles(World()).Displayed();
    EXPECT_EQ(p.DpiLevel, 2);
    EXPECT_EQ(p.DpiLevels[2].DpiIndex, 5);
    Take();
    ASSERT_EQ(Play("click dpi DPI1 down\nshow dpi\n"), 0) << err.str();
    EXPECT_TRUE(Said("DPI1\t800\tunchecked enabled value=0")) << "the lowest DPI cannot go lower";
    EXPECT_EQ(p.DpiLevel, 2);
}

// With the indicator off the swatches are the five profiles' colours and edit them, whichever
// profile is shown; the sixth and the light colour edit the shown profile's own colour.
TEST_F(DpiLighting, IndicatorOffShowsAndEditsTheProfileColours) {
    ASSERT_EQ(Play(kOpen + "show dpi\n"), 0) << err.str();
    EXPECT_TRUE(Said("DPIColorCaption\tPROFILE COLOR\tunchecked disabled"));
    EXPECT_TRUE(Said("DPIColorMode1\tProfile1\tunchecked disabled"));
    EXPECT_TRUE(Said("DPIColorMode5\tProfile5\tunchecked disabled"));
    EXPECT_TRUE(Said("DPIColor1\t\tunchecked enabled color=#FFFF00"));
    EXPECT_TRUE(Said("DPIColor2\t\tunchecked enabled color=#00FF00"));
    EXPECT_TRUE(Said("DPIColor5\t\tunchecked enabled color=#FF0000"));
    EXPECT_TRUE(Said("BreathLightColor\t\tunchecked enabled color=#FFFF00"));
    Take();
    ASSERT_EQ(Play("click dpi DPIColor2\nshow color\ncolor 0 0 255\nshow dpi\n"), 0) << err.str();
    EXPECT_TRUE(Said("color dialog: #00FF00"));
    EXPECT_TRUE(Said("DPIColor2\t\tunchecked enabled color=#0000FF"));
    const ProfileTable& t = Profiles(World());
    EXPECT_EQ(Rgb(t.Profiles[1].ProfileColor), (std::array<int, 3>{0, 0, 9}));
    EXPECT_EQ(Rgb(t.Profiles[0].ProfileColor), (std::array<int, 3>{9, 9, 0}));
    Take();
    ASSERT_EQ(Play("click main Profile3\nclick dpi DPIColor6\nshow color\ncolor 255 255 255\nshow dpi\nshow buttons\n"), 0)
        << err.str();
    EXPECT_TRUE(Said("color dialog: #00FFFF"));
    EXPECT_EQ(Rgb(t.Profiles[2].ProfileColor), (std::array<int, 3>{9, 9, 9}));
    EXPECT_TRUE(Said("DPIColor3\t\tunchecked enabled color=#FFFFFF"));
    EXPECT_TRUE(Said("BreathLightColor\t\tunchecked enabled color=#FFFFFF"));
    EXPECT_TRUE(Said("DPIColor1\t\tunchecked enabled color=#FFFF00")) << "profile 1's colour changed";
}

// Each 8-bit component is stored as c*9 div 255 and shown again as (v*255+4) div 9; cancel
// changes nothing.
TEST_F(DpiLighting, PickedColoursAreStoredOnTheMousesScale) {
    struct Case {
        const char* answer;
        std::array<int, 3> stored;
        const char* shown;
    };
    const Case cases[] = {
        {"255 255 255", {9, 9, 9}, "#FFFFFF"},
        {"28 28 28", {0, 0, 0}, "#000000"},
        {"255 28 0", {9, 0, 0}, "#FF0000"},
        {"57 142 227", {2, 5, 8}, "#398EE3"},
        {"56 141 226", {1, 4, 7}, "#1C71C6"},
        {"cancel", {1, 4, 7}, "#1C71C6"},
    };
    ASSERT_EQ(Play(kOpen), 0) << err.str();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Take();
        ASSERT_EQ(Play(std::string("click dpi BreathLightColor\ncolor ") + c.answer + "\nshow dpi\n"), 0) << err.str();
        EXPECT_EQ(Rgb(Profiles(World()).Displayed().ProfileColor), c.stored);
        EXPECT_TRUE(Said(std::string("BreathLightColor\t\tunchecked enabled color=") + c.shown)) << out.str();
        EXPECT_TRUE(Said(std::string("DPIColor1\t\tunchecked enabled color=") + c.shown)) << out.str();
    }
}

// With the indicator on the swatches are the shown profile's level colours, and the light colour
// is the active level's; the setting stays in memory until Apply writes it.
TEST_F(DpiLighting, IndicatorOnShowsAndEditsTheLevelColours) {
    ASSERT_EQ(Play(kOpen + "click dpi BreathLightFunc\nshow dpi\n"), 0) << err.str();
    EXPECT_TRUE(Said("BreathLightFunc\t\tchecked enabled"));
    EXPECT_TRUE(Said("DPIColorCaption\tDPI COLOR\tunchecked disabled"));
    EXPECT_TRUE(Said("DPIColorMode3\tDPI3\tunchecked disabled"));
    EXPECT_TRUE(Said("DPIColor2\t\tunchecked enabled color=#FF7100"));
    EXPECT_TRUE(Said("DPIColor6\t\tunchecked enabled color=#00FFFF"));
    EXPECT_TRUE(Said("BreathLightColor\t\tunchecked enabled color=#FF7100"));
    EXPECT_EQ(IniReadString(dir / "config.ini", "Setting", "DPI Indicator", ""), "0");
    Take();
    ASSERT_EQ(Play("click main \"Button Page\"\nclick buttons BreathLightColor\nshow color\ncolor 0 0 255\nshow buttons\n"), 0)
        << err.str();
    EXPECT_TRUE(Said("color dialog: #FF7100"));
    EXPECT_TRUE(Said("BreathLightColor\t\tunchecked enabled color=#0000FF"));
    const DeviceProfile& p = Profiles(World()).Displayed();
    EXPECT_EQ(Rgb(p.DpiLevels[1]), (std::array<int, 3>{0, 0, 9}));
    EXPECT_EQ(Rgb(p.ProfileColor), (std::array<int, 3>{9, 9, 0}));
    ASSERT_EQ(Play("click main BUTTON_APPLY\nwait 3000\n"), 0) << err.str();
    EXPECT_EQ(IniReadString(dir / "config.ini", "Setting", "DPI Indicator", ""), "1");
    std::vector<std::string> levels;
    for (const auto& f : World().Emulator().Frames)
        if (f.Frame[0] == 0xB2) levels.push_back(FrameText(f.Frame));
    ASSERT_GE(levels.size(), 6u);
    EXPECT_EQ(levels[5], "b2 01 00 00 09 04") << "the active level goes last, in its own colour";
    EXPECT_EQ(levels[0], "b2 00 09 00 00 05");
}

// A breathing light with speed 0 goes out as a steady light at the chosen brightness.
TEST_F(DpiLighting, LightingControlsReachTheLightingCommand) {
    struct Case {
        const char* steps;
        const char* lighting;  // the first pass's lighting command
    };
    const Case cases[] = {
        {"click dpi BreathSpeed0\nclick dpi LightLv1\n", "31 04 01 00 00 00"},
        {"slide dpi \"Breath Speed\" 2\n", "31 04 04 20 00 00"},
        {"click dpi \"Standard Mode\"\nclick dpi BreathSpeed3\nslide dpi Light 3\n", "31 04 04 00 00 00"},
        {"click dpi \"Breath Mode\"\n", "31 04 04 40 00 00"},
    };
    ASSERT_EQ(Play(kOpen), 0) << err.str();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        World().Emulator().Frames.clear();
        ASSERT_EQ(Play(std::string(c.steps) + "click main BUTTON_APPLY\nwait 3000\n"), 0) << err.str();
        std::string lighting;
        for (const auto& f : World().Emulator().Frames)
            if (f.Frame[0] == 0x31 && lighting.empty()) lighting = FrameText(f.Frame);
        EXPECT_EQ(lighting, c.lighting);
    }
    Take();
    ASSERT_EQ(Play("show dpi\n"), 0) << err.str();
    EXPECT_TRUE(Said("Light\t\tunchecked enabled value=3"));
    EXPECT_TRUE(Said("LightLv3\t\tchecked enabled"));
    EXPECT_TRUE(Said("Breath Speed\t\tunchecked enabled value=3"));
    EXPECT_TRUE(Said("BreathSpeed3\t\tchecked enabled"));
    EXPECT_TRUE(Said("Breath Mode\t\tchecked enabled"));
}

// A foreign profile with values beyond the controls' ranges shows the nearest value, checks no
// step and keeps the stored values.
TEST_F(DpiLighting, OutOfRangeValuesShowWithoutAStepAndStayStored) {
    ASSERT_EQ(Play(kOpen), 0) << err.str();
    DeviceProfile& p = Profiles(World()).Profiles[1];
    p.Brightness = 7;
    p.BreathSpeed = 5;
    p.DpiLevels[0].DpiIndex = 9;
    ASSERT_EQ(Play("click main Profile2\nshow dpi\n"), 0) << err.str();
    EXPECT_TRUE(Said("Light\t\tunchecked enabled value=3"));
    EXPECT_TRUE(Said("DPI1\t4800\tunchecked enabled value=5"));
    for (int k = 0; k < 4; ++k) {
        EXPECT_FALSE(Said("LightLv" + std::to_string(k) + "\t\tchecked enabled"));
        EXPECT_FALSE(Said("BreathSpeed" + std::to_string(k) + "\t\tchecked enabled"));
    }
    EXPECT_EQ(p.Brightness, 7);
    EXPECT_EQ(p.DpiLevels[0].DpiIndex, 9);
}

// A loaded profile whose stored level is beyond the six: no level radio is checked on either page,
// the light colour edits a level within the six and nothing else, and Apply sends the six levels
// in rising order, each once.
TEST_F(DpiLighting, AStoredLevelBeyondTheSixShowsNoneAndSendsEachLevelOnce) {
    DeviceProfile foreign = FactoryProfile(0);
    foreign.DpiLevel = 7;
    std::filesystem::create_directories(dir / "config");
    ASSERT_TRUE(WriteProfileFile(dir / "config" / "level7.pro", foreign));
    ASSERT_EQ(Play(kOpen + "click main Load\nfile config/level7.pro\nclick dpi BreathLightFunc\nshow dpi\n"
                           "click main \"Button Page\"\nshow buttons\n"),
              0)
        << err.str();
    std::istringstream lines(out.str());
    int modeLines = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Mode", 0) != 0) continue;
        ++modeLines;
        EXPECT_EQ(line.find("\tchecked"), std::string::npos) << line;
    }
    EXPECT_GE(modeLines, 12) << "six radios on each page";
    const DeviceProfile before = Profiles(World()).Displayed();
    ASSERT_EQ(Play("click buttons BreathLightColor\ncolor 0 0 255\n"), 0) << err.str();
    const DeviceProfile& after = Profiles(World()).Displayed();
    EXPECT_EQ(after.DpiLevel, 7);
    int changed = 0;
    for (std::size_t i = 0; i < kDeviceProfileSize; ++i) {
        if (BytesOf(before)[i] == BytesOf(after)[i]) continue;
        ++changed;
        const std::size_t levels = offsetof(DeviceProfile, DpiLevels);
        EXPECT_TRUE(i >= levels && i < levels + sizeof(after.DpiLevels)) << "byte " << i << " changed";
    }
    EXPECT_GT(changed, 0);
    World().Emulator().Frames.clear();
    ASSERT_EQ(Play("click main BUTTON_APPLY\nwait 3000\n"), 0) << err.str();
    std::vector<int> sent;
    for (const auto& f : World().Emulator().Frames)
        if (f.Frame[0] == 0xB2) sent.push_back(f.Frame[1]);
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(std::vector<int>(sent.begin(), sent.begin() + 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// While the colour dialog is open the window takes no clicks; the dialog steps need an open one.
TEST_F(DpiLighting, TheColourDialogIsModal) {
    ASSERT_EQ(Play(kOpen + "click dpi DPIColor1\nclick main BUTTON_APPLY\nclick dpi DPIColor3\nshow color\n"
                          "color cancel\nstate\n"),
              0)
        << err.str();
    EXPECT_TRUE(World().Emulator().Frames.empty()) << "Apply ran behind the dialog";
    EXPECT_TRUE(Said("color dialog: #FFFF00"));
    EXPECT_FALSE(Said("color dialog: #00FFFF"));
    EXPECT_TRUE(World().Model().OpenColorDialogs.empty());
}

TEST_F(DpiLighting, ColourStepsNeedAnOpenDialogAndAColour) {
    ExpectScriptErrors({
        {"color 1 2 3\n", "line 1: no colour dialog is open"},
        {"color cancel\n", "line 1: no colour dialog is open"},
        {kOpen + "show color\n", "line 5: no colour dialog is open"},
        {kOpen + "click dpi DPIColor1\ncolor 256 0 0\n", "line 6: '256' is not a value 0..255"},
        {kOpen + "click dpi DPIColor1\ncolor 1 2\n", "line 6: 'color' needs a red, a green and a blue value"},
    });
}

}  // namespace
}  // namespace talvaron::test
