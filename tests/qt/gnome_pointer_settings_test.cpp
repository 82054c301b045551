// The Linux program's pointer settings: GNOME's mouse keys written through GIO, and only on the
// desktops that follow them. Runs on GIO's in-memory settings with the keys' schema of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/pointer_settings.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

constexpr const char* kSchemaXml = R"(<schemalist>
  <enum id="test.AccelProfile">
    <value nick="default" value="0"/><value nick="flat" value="1"/><value nick="adaptive" value="2"/>
  </enum>
  <schema id="org.gnome.desktop.peripherals.mouse" path="/org/gnome/desktop/peripherals/mouse/">
    <key name="speed" type="d"><range min="-1" max="1"/><default>0</default></key>
    <key name="accel-profile" enum="test.AccelProfile"><default>'default'</default></key>
    <key name="double-click" type="i"><default>400</default></key>
  </schema>
</schemalist>
)";

class GnomePointerSettings : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Before GIO first looks for schemas and a backend in this process.
        static test::TempDir schemas;
        std::ofstream(schemas.path() / "test.gschema.xml") << kSchemaXml;
        const std::string compile = "glib-compile-schemas " + schemas.path().string();
        ASSERT_EQ(std::system(compile.c_str()), 0) << "glib-compile-schemas (libglib2.0-bin) failed";
        setenv("GSETTINGS_SCHEMA_DIR", schemas.path().c_str(), 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
    }
    void TearDown() override { unsetenv("XDG_CURRENT_DESKTOP"); }

    std::unique_ptr<PointerSettings> On(const char* desktops) {
        if (desktops)
            setenv("XDG_CURRENT_DESKTOP", desktops, 1);
        else
            unsetenv("XDG_CURRENT_DESKTOP");
        return SystemPointerSettings(desktop);
    }

    Application app{ClockKind::Real};
    Desktop desktop{app};
};

TEST_F(GnomePointerSettings, WrittenOnGnomeDesktopsOnly) {
    struct Case {
        const char* desktops;
        bool gnome;
    };
    const Case cases[] = {{"GNOME", true},  {"ubuntu:GNOME", true}, {"Budgie:GNOME", true}, {"KDE", false},
                          {"XFCE", false},  {"LXQt", false},        {nullptr, false}};
    int held = 10;  // the speed GNOME's keys hold
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktops ? c.desktops : "(unset)");
        const int speed = held == 4 ? 16 : 4;
        auto settings = On(c.desktops);
        EXPECT_EQ(settings->SetMouseSpeed(speed), c.gnome);
        EXPECT_EQ(settings->SetMouse(MouseParams{6, 10, speed == 4 ? 0 : 1}), c.gnome);
        EXPECT_EQ(settings->SetDoubleClickTime(speed * 40), c.gnome);
        int lines = 0;
        EXPECT_FALSE(settings->GetWheelScrollLines(lines)) << "no desktop has the wheel's lines";
        // What GNOME reads now: the new values where they were written, the old ones elsewhere.
        if (c.gnome) held = speed;
        auto gnome = On("GNOME");
        int read = 0;
        MouseParams mouse;
        ASSERT_TRUE(gnome->GetMouseSpeed(read));
        ASSERT_TRUE(gnome->GetMouse(mouse));
        EXPECT_EQ(read, held);
        if (held != 10) {
            EXPECT_EQ(mouse.Acceleration, held == 4 ? 0 : 1);
            EXPECT_EQ(gnome->DoubleClickTime(), held * 40);
        }
    }
}

// The scale: Windows 1..20 with 10 in the middle onto GNOME's -1..1, both ways.
TEST_F(GnomePointerSettings, SpeedScale) {
    auto settings = On("GNOME");
    for (const int speed : {1, 2, 6, 10, 13, 19, 20}) {
        ASSERT_TRUE(settings->SetMouseSpeed(speed));
        int read = 0;
        ASSERT_TRUE(settings->GetMouseSpeed(read));
        EXPECT_EQ(read, speed);
    }
}

}  // namespace
}  // namespace talvaron
