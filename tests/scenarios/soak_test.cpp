// A day of use on the virtual clock: a battery report every second, a DPI report every minute,
// the receiver pulled out and put back every ten minutes, and every hour a write and a click on
// every item of the main window. The heap does not grow from the second hour to the last, and
// at the end nothing is left running or waiting.
#include "scenario_fixture.h"
#include "link_checks.h"

#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// From the AddressSanitizer runtime (GCC's and clang's); GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "app/main_form.h"
#include "platform/files.h"
#include "skin/skin.h"

namespace talvaron::test {
namespace {

// The day saves currentDpi.ini at every DPI report, well over a thousand times: the saves skip
// the flush to the disk, a few milliseconds each, seconds over the day. They stay atomic
// replacements, and nothing here could tell a flushed file from another.
class Soak : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        SetFlushBeforeReplace(false);
    }
    void TearDown() override { SetFlushBeforeReplace(true); }
};

// Bytes the program holds on the heap; 0 where the C library cannot tell.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

TEST_F(Soak, ADayOfReportsReplugsWritesAndClicksLeavesNothingBehind) {
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    sim::SimWorld& world = World();
    sim::ProgramCopy& copy = *world.FirstRunning();
    TForm1& form = *copy.Program->Form1;
    ReceiverEmulator& emu = world.Emulator();

    std::vector<std::string> items;
    for (const TSkinButton& b : form.SkinOf(TForm1::Part::Main)->Controls()) items.push_back(b.Name);
    ASSERT_GT(items.size(), 20u);
    // What each item opens, answered so that the click comes back.
    const std::map<std::string, std::string> answers = {
        {"Language", "menu dismiss\n"},
        {"Save", "file cancel\n"},
        {"Load", "file cancel\n"},
        {"Reset", "click hint BUTTON_CANCEL\n"},
        {"Reset All", "click hint BUTTON_CANCEL\n"},
    };
    auto showWindow = [&] {
        if (!form.MainWindow().Visible() || form.MainWindow().Minimized()) {
            ASSERT_EQ(Play("tray menu\nmenu Config\n"), 0) << err.str();
        }
    };

    int writes = 0, batteryReports = 0, dpiReports = 0;
    const auto started = std::chrono::steady_clock::now();
    const Millis virtualStart = world.Clock().Now();
    auto hour = [&](int h) {
        // The hourly write, then a click on every item of the main window.
        showWindow();
        ASSERT_FALSE(HasFatalFailure());
        const int confirmed = emu.Mouse.Confirmations;
        ASSERT_EQ(Play("click main BUTTON_APPLY\nwait 3000\n"), 0) << err.str();
        ASSERT_EQ(emu.Mouse.Confirmations, confirmed + 1) << "hour " << h;
        ++writes;
        for (const std::string& item : items) {
            showWindow();
            ASSERT_FALSE(HasFatalFailure());
            const auto a = answers.find(item);
            const std::string quoted = item.find(' ') == std::string::npos ? item : "\"" + item + "\"";
            ASSERT_EQ(Play("click main " + quoted + "\n" + (a == answers.end() ? "" : a->second) + "wait 3000\n"), 0)
                << item << ": " << err.str();
            ASSERT_TRUE(world.Model().OpenMenus.empty()) << item;
            ASSERT_TRUE(world.Model().OpenFileDialogs.empty()) << item;
        }
        // The rest of the hour: a battery report every second, a DPI report every minute, the
        // receiver out for a second every ten minutes.
        const Millis hourStart = virtualStart + h * 3600000LL, hourEnd = hourStart + 3600000LL;
        Millis nextDpi = world.Clock().Now(), nextReplug = hourStart + 600000;
        while (world.Clock().Now() < hourEnd) {
            ASSERT_TRUE(copy.Running()) << err.str();
            const Millis now = world.Clock().Now();
            if (now >= nextReplug) {
                nextReplug += 600000;
                world.Unplug();
                world.Advance(1000);
                world.Plug();
                continue;
            }
            emu.SendBattery(static_cast<std::uint8_t>(215 + (now / 1000 * 7 + h) % 35));
            if (now >= nextDpi) {
                nextDpi += 60000;
                emu.SendDpi(static_cast<std::uint8_t>((now / 60000 + h) % 6));
                ++dpiReports;
            }
            ++batteryReports;
            world.Advance(std::min<Millis>(1000, hourEnd - now));
        }
        // What the test itself keeps: the transcript, the frames and the desktop's event log.
        Take();
        emu.Frames.clear();
        world.Model().Events.clear();
    };

    hour(0);
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t heapAfterFirstHour = HeapInUse();
    for (int h = 1; h < 24 && !HasFatalFailure(); ++h) hour(h);
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t heapAtEnd = HeapInUse();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const long long growth = static_cast<long long>(heapAtEnd) - static_cast<long long>(heapAfterFirstHour);
    std::printf("soak: %.2f virtual hours in %.2f s: %d battery and %d DPI reports, %d writes; heap %zu bytes after "
                "the first hour, %zu at the end (%+lld)\n",
                static_cast<double>(world.Clock().Now() - virtualStart) / 3600000.0, seconds, batteryReports,
                dpiReports, writes, heapAfterFirstHour, heapAtEnd, growth);
    RecordProperty("heap_growth_bytes", static_cast<int>(growth));
    // A leak of one small object per report would be more than a megabyte over the day.
    EXPECT_LT(growth, 64 * 1024);
    EXPECT_EQ(writes, 24);
    EXPECT_EQ(world.Clock().Now() - virtualStart, 24 * 3600000LL);
    EXPECT_TRUE(emu.Plugged());

    // Once the reports stop and the last write has been confirmed, nothing is left running.
    world.Advance(10000);
    ExpectNothingWaiting(world, copy);
    EXPECT_TRUE(copy.Running());
}

}  // namespace
}  // namespace talvaron::test
