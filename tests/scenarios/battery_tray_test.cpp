// The battery in the notification area: the tooltip's second line, and the one low-battery
// notification, through the running program and its transcript.
#include "scenario_fixture.h"

#include <cstdio>
#include <vector>

#include "app/main_form.h"

namespace talvaron::test {
namespace {

using BatteryTray = ScenarioTest;

const std::string kTitle = "Talvaron Wireless Gaming Mouse";
const std::string kNotice = "notification: " + kTitle + " | Mouse battery low: ";

// With the factory battery settings a raw reading of 212 is 0 % and 255 is 100 %: 216 shows 9 %,
// 218 13 %, 219 16 %, 222 23 %, 223 25 % and 224 27 %.

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The tooltip follows every battery report, the charging animation, the language and the
// receiver's presence.
TEST_F(BatteryTray, TheTooltipShowsTheLevelOrTheChargingState) {
    struct Step {
        const char* script;
        std::string hint;  // the tooltip as `state` prints it afterwards
    };
    const Step steps[] = {
        {"start\nplug\nwait 300\n", kTitle},                                  // no reading yet
        {"report 75 e0\nwait 10\n", kTitle + " | 27 %"},                      // as the gauge's 27%
        {"report 75 e0\nreport 75 d8\nwait 10\n", kTitle + " | 20 %"},      // smoothed: (224+224+216)/3
        {"report 75 00\n", kTitle + " | charging"},                           // at once, not at the next tick
        {"wait 2000\nreport 75 00\nwait 10\n", kTitle + " | charging"},
        {"report 75 ff\nwait 10\n", kTitle + " | charged"},
        {"report 75 e0\nwait 10\n", kTitle + " | 27 %"},                      // a reading after the charge
        {"click main Language\nmenu LanguageRussian\n", kTitle + " | 27 %"},
        {"report 75 00\nwait 10\n", kTitle + " | заряжается"},
        {"report 75 ff\nwait 10\n", kTitle + " | заряжена"},
        {"click main Language\nmenu LanguageChS\nreport 75 00\nwait 10\n", kTitle + " | 充电中"},
        {"wait 4000\n", kTitle},                                              // charging reports stopped: no reading
        {"report 75 e0\nwait 10\nunplug\nwait 100\n", kTitle + " | 未连接接收器"},         // no receiver: it says so
        {"plug\nwait 300\n", kTitle},                                          // a new arrival starts without one
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.script);
        Take();
        ASSERT_EQ(Play(std::string(s.script) + "state\n"), 0) << err.str();
        EXPECT_TRUE(Said("tray hint: " + s.hint)) << out.str();
    }
    EXPECT_EQ(World().FirstRunning()->Program->Form1->Tray().Hint(), u"Talvaron Wireless Gaming Mouse");
}

// One notification while the smoothed level drifts down past the threshold and jitters around it,
// given at the first report that brings the level to 15 % or below; the main window is neither
// shown nor brought up for it.
TEST_F(BatteryTray, OneNotificationWhileTheLevelDriftsAndJittersAroundTheThreshold) {
    ASSERT_EQ(Play("start Hide\nplug\nwait 300\n"), 0) << err.str();
    TForm1& form = *World().FirstRunning()->Program->Form1;
    // 41 %, then readings of 4 % take the smoothed level down past 15 %, then bursts of higher and
    // lower readings carry it up and down between 9 % and 23 %, across the threshold many times.
    std::vector<int> readings(6, 0xE6);
    readings.insert(readings.end(), 12, 0xD6);
    for (int burst = 0; burst < 5; ++burst)
        for (const int r : {0xEC, 0xEC, 0xEC, 0xD0, 0xD0, 0xD0, 0xD0}) readings.push_back(r);
    int above = 0;  // reports after the notification that left the level above the threshold
    int noticedAt = -1, firstLow = -1;
    for (int i = 0; i < static_cast<int>(readings.size()); ++i) {
        Take();
        char step[32];
        std::snprintf(step, sizeof step, "report 75 %02x\nwait 10\n", readings[static_cast<std::size_t>(i)]);
        ASSERT_EQ(Play(step), 0) << err.str();
        const int percent = form.CurrentBatteryView().Percent;
        if (firstLow < 0 && percent <= 15) firstLow = i;
        if (firstLow >= 0 && percent > 15) ++above;
        if (firstLow >= 0) {
            EXPECT_LT(percent, 25) << "a rise of 10 points would allow a second notification";
        }
        const std::string t = out.str();
        if (t.find(kNotice) == std::string::npos) continue;
        EXPECT_EQ(noticedAt, -1) << "a second notification at report " << i << ": " << t;
        EXPECT_NE(t.find(kNotice + std::to_string(percent) + " %\n"), std::string::npos) << t;
        noticedAt = i;
    }
    ASSERT_GE(firstLow, 0);
    EXPECT_EQ(noticedAt, firstLow);
    EXPECT_GE(above, 5) << "the level did not go back above the threshold";
    EXPECT_FALSE(form.MainWindow().Visible());
}

// After the notification the next one waits for a charge or for a rise of 10 points above the
// threshold. Unplugging the receiver clears the smoothed level (so that one report sets it) but
// not the memory of the notification.
TEST_F(BatteryTray, ASecondNotificationOnlyAfterAChargeOrARiseOfTenPoints) {
    const std::string again = "unplug\nwait 100\nplug\nwait 300\n";
    struct Step {
        std::string script;
        bool notified;
    };
    const Step steps[] = {
        {"start Hide\nplug\nwait 300\nreport 75 d8\nwait 10\n", true},         // 9 %
        {again + "report 75 de\nwait 10\n" + again + "report 75 d8\nwait 10\n", false},  // up to 23 % only
        {again + "report 75 df\nwait 10\n" + again + "report 75 d8\nwait 10\n", true},   // up to 25 %
        {"report 75 d4\nwait 10\n", false},
        {"report 75 00\nwait 4000\nreport 75 d8\nwait 10\n", true},            // charging, then low again
        {"report 75 00\nwait 100\nreport 75 ff\nwait 10\n", false},            // charged
        {"report 75 d8\nwait 10\n", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.script);
        Take();
        ASSERT_EQ(Play(s.script), 0) << err.str();
        EXPECT_EQ(Count(out.str(), kNotice), s.notified ? 1u : 0u) << out.str();
    }
}

// The notification is in the current language.
TEST_F(BatteryTray, TheNotificationSpeaksTheCurrentLanguage) {
    ASSERT_EQ(Play("start\nplug\nwait 300\nclick main Language\nmenu LanguageRussian\nreport 75 d8\nwait 10\n"), 0)
        << err.str();
    EXPECT_TRUE(Said("notification: " + kTitle + " | Низкий заряд батареи мыши: 9 %")) << out.str();
}

// The threshold is "LowBatteryPercent" in config.ini: 0 switches the notification off, another
// value moves it, and a value that is not a number stops the start with the usual message.
TEST_F(BatteryTray, TheThresholdComesFromTheSettings) {
    const std::string factory = ReadText(dir / "config-set.ini");
    auto withThreshold = [&](const std::string& value) {
        std::string ini = factory;
        const std::string key = "LowBatteryPercent=15";
        ini.replace(ini.find(key), key.size(), "LowBatteryPercent=" + value);
        return ini;
    };
    struct Case {
        std::string value;
        std::string script;
        std::size_t notices;
    };
    const Case cases[] = {
        {"0", "report 75 d8\nreport 75 d4\nreport 75 d4\nwait 10\n", 0},
        {"30", "report 75 e0\nwait 10\n", 1},  // 27 %
        {"5", "report 75 d8\nwait 10\n", 0},   // 9 %
        {"5", "report 75 d4\nwait 10\n", 1},   // 4 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value + ": " + c.script);
        OwnWorld own;
        WriteText(own.folder / "config.ini", withThreshold(c.value));
        ASSERT_TRUE(own.Plays("start\nplug\nwait 300\n" + c.script));
        EXPECT_EQ(Count(own.out.str(), kNotice), c.notices) << own.out.str();
    }

    // A fresh folder gets the default written back.
    ASSERT_EQ(Play("start\n"), 0) << err.str();
    EXPECT_NE(ReadText(dir / "config.ini").find("LowBatteryPercent=15\r\n"), std::string::npos);

    OwnWorld damaged;
    WriteText(damaged.folder / "config.ini", withThreshold("1O"));
    ASSERT_EQ(damaged.world.RunText("start\nstate\n"), 0) << damaged.err.str();
    const std::string t = damaged.out.str();
    EXPECT_NE(t.find("message box: '1O' is not a valid integer value\n"), std::string::npos) << t;
    EXPECT_NE(t.find("running: no\n"), std::string::npos) << t;
    EXPECT_EQ(ReadText(damaged.folder / "config.ini"), withThreshold("1O")) << "the file is left as it was";
}

}  // namespace
}  // namespace talvaron::test
