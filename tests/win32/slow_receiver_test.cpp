// A receiver slow to take its reports: every write waits half a second for it, and meanwhile the
// program's window stays live (its controls follow the pointer with their hover look at once), while
// the commands go out exactly as to a quick receiver and take no longer than the receiver makes
// them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/device_link.h"
#include "harness/link_harness.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/hid.h"
#include "platform/hid_system_source.h"
#include "platform/shell.h"
#include "skin/skin.h"
#include "support/pipe_receiver_node.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
constexpr std::uint16_t kVid = 0x25A7, kPid = 0xFA61;
constexpr DWORD kTakeMs = 500;  // how long the receiver takes to accept each report

// One overlapped read or write on the pipe's receiver end, waited for; ends (cancelled) when `stop`
// is set.
bool ServerIo(HANDLE pipe, bool write, Bytes& data, DWORD& done, HANDLE stop) {
    OVERLAPPED ov{};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD size = static_cast<DWORD>(data.size());
    BOOL ok = write ? WriteFile(pipe, data.data(), size, nullptr, &ov) : ReadFile(pipe, data.data(), size, nullptr, &ov);
    if (!ok && GetLastError() == ERROR_IO_PENDING) {
        HANDLE waits[2] = {ov.hEvent, stop};
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) CancelIoEx(pipe, &ov);
        ok = TRUE;
    }
    ok = ok && GetOverlappedResult(pipe, &ov, &done, TRUE);
    CloseHandle(ov.hEvent);
    return ok;
}

// The receiver at the far end of a message-mode pipe without buffer: a write of the program ends
// only when the receiver reads it, which it does kTakeMs after the report came. It echoes each
// command's opcode at once.
class SlowReceiver {
public:
    SlowReceiver() : name_(L"\\\\.\\pipe\\talvaron-slow-receiver-" + std::to_wstring(GetCurrentProcessId())) {
        server_ = CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    }
    ~SlowReceiver() {
        SetEvent(stop_);
        if (thread_.joinable()) thread_.join();
        CloseHandle(stop_);
        if (server_ != INVALID_HANDLE_VALUE) CloseHandle(server_);
    }
    bool Valid() const { return server_ != INVALID_HANDLE_VALUE; }
    const std::wstring& Name() const { return name_; }
    void Start() {
        thread_ = std::thread([this] {
            for (;;) {
                DWORD waiting = 0;
                while (PeekNamedPipe(server_, nullptr, 0, nullptr, &waiting, nullptr) && waiting == 0)
                    if (WaitForSingleObject(stop_, 1) == WAIT_OBJECT_0) return;
                if (WaitForSingleObject(stop_, kTakeMs) == WAIT_OBJECT_0) return;
                Bytes frame(64);
                DWORD n = 0;
                if (!ServerIo(server_, false, frame, n, stop_) || n == 0) return;
                frame.resize(n);
                {
                    std::lock_guard lock(mutex_);
                    frames_.push_back(frame);
                }
                Bytes echo{kReceiverReportId, frame.size() > 1 ? frame[1] : std::uint8_t{0}, 0, 0, 0, 0};
                DWORD sent = 0;
                if (!ServerIo(server_, true, echo, sent, stop_)) return;
            }
        });
    }
    std::vector<Bytes> Frames() {
        std::lock_guard lock(mutex_);
        return frames_;
    }

private:
    std::wstring name_;
    HANDLE server_ = INVALID_HANDLE_VALUE;
    HANDLE stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Bytes> frames_;
};

// Lists the slow receiver as the one HID interface there is, opened through the real overlapped
// connection.
class SlowReceiverSource : public HidSystemSource {
public:
    explicit SlowReceiverSource(std::wstring name) : name_(std::move(name)) {}
    std::vector<HidSystemNode> ListNodes() override { return {test::PipeReceiverNode(name_, kVid, kPid)}; }
    std::unique_ptr<HidSystemConnection> Open(const HidSystemNode& node, ReportHandler onReport, GoneHandler onGone,
                                              std::string& error) override {
        return test::OpenPipeReceiver(node, std::move(onReport), std::move(onGone), error);
    }
    void Watch(std::function<void()>) override {}

private:
    std::wstring name_;
};

Color ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return static_cast<Color>(c);
}

void MoveCursorTo(int x, int y) {
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = static_cast<LONG>((x * 65535LL + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1));
    move.mi.dy = static_cast<LONG>((y * 65535LL + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1));
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &move, sizeof(INPUT));
}


TEST(SlowReceiver, TheWindowTakesTheMouseAndRepaintsWhileEachWriteWaitsForTheReceiver) {
    SlowReceiver receiver;
    ASSERT_TRUE(receiver.Valid());
    Application app(ClockKind::Real);
    Desktop desktop(app);
    HidDeviceController hid(app);
    ASSERT_TRUE(hid.EnableSystemDevices(std::make_unique<SlowReceiverSource>(receiver.Name())));
    EmulatedLink harness(app, hid, kVid, kPid);
    receiver.Start();
    for (int i = 0; i < 100 && !harness.Link.IsOpen(); ++i) app.AdvanceBy(20);
    ASSERT_TRUE(harness.Link.IsOpen());

    // The message box's skin on a window of its own: a control under the pointer shows its hover
    // look only while the window's mouse messages are handled and it repaints.
    constexpr int kX = 300, kY = 300;
    Form form(desktop);
    form.Caption = u"Talvaron slow receiver test";
    Image surface(form);
    TSkin skin(test::SourceDir() / "skins", "skin_message_hint.ini",
               {.ownerForm = &form, .pictureControl = &surface, .onClick = [](TSkin&, TSkinButton&) {}});
    ASSERT_TRUE(skin.HasNormalPicture());
    skin.RedrawAll();
    form.SetBounds(kX, kY, surface.Width(), surface.Height());
    form.Show();
    ASSERT_TRUE(BringToFront(form));
    // Two controls, each looked at a few pixels inside its left edge (clear of its caption).
    struct Spot {
        int x, y;
        Color normal = 0, hover = 0;
    };
    auto spotOf = [&](const char* name) {
        const PixelRect r = skin.FindButton(name)->Main.Rect;
        return Spot{kX + r.left + 5, kY + (r.top + r.bottom) / 2};
    };
    Spot spots[2] = {spotOf("BUTTON_OK1"), spotOf("BUTTON_EXIT")};
    MoveCursorTo(kX + 20, kY + 120);  // bare surface
    app.AdvanceBy(300);
    for (Spot& s : spots) s.normal = ScreenPixel(s.x, s.y);
    for (Spot& s : spots) {
        MoveCursorTo(s.x, s.y);
        app.AdvanceBy(300);
        s.hover = ScreenPixel(s.x, s.y);
        ASSERT_NE(s.hover, s.normal) << "no hover look at " << s.x - kX << "," << s.y - kY;
    }

    // The user moves the mouse from one control to the other every 150 ms while the commands go
    // out, and notes how long the window takes to show it.
    std::atomic<bool> writing{true};
    std::vector<double> lags;
    int movesDuringWrites = 0;
    std::thread user([&] {
        int on = 1;
        while (writing) {
            on = 1 - on;
            const Spot& to = spots[on];
            const Spot& from = spots[1 - on];
            const auto moved = Clock::now();
            MoveCursorTo(to.x, to.y);
            while ((ScreenPixel(to.x, to.y) != to.hover || ScreenPixel(from.x, from.y) != from.normal) &&
                   Clock::now() - moved < std::chrono::seconds(2))
                Sleep(2);
            lags.push_back(std::chrono::duration<double, std::milli>(Clock::now() - moved).count());
            if (writing) ++movesDuringWrites;
            Sleep(150);
        }
    });

    // A lighting command (which settles for 100 ms after its echo) and five DPI levels.
    const std::vector<CommandFrame> commands = {
        {0x31, 4, 0x02, 0x01, 0, 0}, {0xB2, 0, 9, 0, 0, 1}, {0xB2, 1, 0, 9, 0, 2},
        {0xB2, 2, 0, 0, 9, 3},       {0xB2, 3, 9, 9, 0, 4}, {0xB2, 4, 0, 9, 9, 5}};
    std::vector<double> took;
    bool allAcknowledged = true;
    for (const CommandFrame& frame : commands) {
        const auto began = Clock::now();
        allAcknowledged = harness.Link.SendCommand(frame) && allAcknowledged;
        took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
    }
    writing = false;
    user.join();

    EXPECT_TRUE(allAcknowledged);
    // The frames as written, in order, each as output report 5 of seven bytes.
    const std::vector<Bytes> frames = receiver.Frames();
    ASSERT_EQ(frames.size(), commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        Bytes expected{kReceiverReportId};
        expected.insert(expected.end(), commands[i].begin(), commands[i].end());
        EXPECT_EQ(frames[i], expected) << "frame " << i;
    }
    // Each command waits for its write to be taken, for its echo and (0x31) its settle time, and no
    // longer.
    for (std::size_t i = 0; i < took.size(); ++i) {
        const double floor = kTakeMs + (commands[i][0] == 0x31 ? 100.0 : 0.0);
        EXPECT_GE(took[i], floor - 20) << "command " << i;
        EXPECT_LT(took[i], floor + 250) << "command " << i;
    }
    ASSERT_FALSE(lags.empty());
    const double worst = *std::max_element(lags.begin(), lags.end());
    std::printf("%d moves during the writes, the window followed within %.0f ms at worst\n", movesDuringWrites, worst);
    EXPECT_GE(movesDuringWrites, 10);
    EXPECT_LT(worst, 100.0);
    form.Hide();
}

}  // namespace
}  // namespace talvaron
