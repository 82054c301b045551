// The Windows source of system HID devices: the mapping of an interface's capabilities into a
// node, the listing, the overlapped connection (over a named pipe standing in for a device), the
// notification window, and the controller over this source with the emulated receiver.
#include <gtest/gtest.h>

#include <windows.h>

#include <dbt.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/device_link.h"
#include "device/profile_table.h"
#include "harness/link_harness.h"
#include "emulator/receiver_emulator.h"
#include "platform/hid.h"
#include "platform/text.h"
#include "platform/win32_hid/hid_windows_source.h"
#include "support/pipe_receiver_node.h"

namespace talvaron {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One value capability: usage page and usage, report id, field size and count; a range covers
// the usage and the three after it.
struct ValueField {
    USHORT page, usage;
    UCHAR reportId;
    USHORT bits, count;
    bool range = false;
};

HIDP_VALUE_CAPS Value(const ValueField& field) {
    const auto [page, usage, reportId, bits, count, range] = field;
    HIDP_VALUE_CAPS c{};
    c.UsagePage = page;
    c.ReportID = reportId;
    c.BitSize = bits;
    c.ReportCount = count;
    c.IsRange = range;
    if (range) {
        c.Range.UsageMin = usage;
        c.Range.UsageMax = usage + 3;
    } else {
        c.NotRange.Usage = usage;
    }
    return c;
}

HIDP_BUTTON_CAPS Buttons(UCHAR reportId) {
    HIDP_BUTTON_CAPS c{};
    c.UsagePage = 9;
    c.ReportID = reportId;
    return c;
}

TEST(WinHidNode, ReceiverInterfaceMapsCapsValueCapsAndInputReportIds) {
    HIDP_CAPS caps{};
    caps.UsagePage = 0xF1F2;
    caps.Usage = 0xF1F2;
    caps.InputReportByteLength = 6;
    caps.OutputReportByteLength = 7;
    caps.FeatureReportByteLength = 3;
    const HIDP_VALUE_CAPS in[] = {Value({0xF1F2, 1, 5, 8, 5}), Value({0xFF00, 0x10, 7, 16, 1, true})};
    const HIDP_VALUE_CAPS out[] = {Value({0xF1F2, 2, 5, 8, 6})};
    const HIDP_BUTTON_CAPS buttons[] = {Buttons(9), Buttons(5)};
    winhid::InterfaceFacts facts;
    facts.Path = R"(\\?\hid#vid_25a7&pid_fa61&mi_01#8&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030})";
    facts.VendorID = 0x25A7;
    facts.ProductID = 0xFA61;
    facts.Caps = &caps;
    facts.InputValueCaps = in;
    facts.OutputValueCaps = out;
    facts.InputButtonCaps = buttons;

    HidSystemNode node = winhid::NodeFromFacts(facts);
    EXPECT_EQ(node.Key, facts.Path);
    EXPECT_EQ(node.Path, facts.Path);
    EXPECT_EQ(node.VendorID, 0x25A7);
    EXPECT_EQ(node.ProductID, 0xFA61);
    EXPECT_TRUE(node.DescriptorOk);
    EXPECT_TRUE(node.UsesReportIds);  // ReadFile puts the id first
    ASSERT_EQ(node.Collections.size(), 1u);  // one interface, one top-level collection
    const HidSystemCollection& c = node.Collections[0];
    EXPECT_EQ(c.Caps.UsagePage, 0xF1F2);
    EXPECT_EQ(c.Caps.Usage, 0xF1F2);
    EXPECT_EQ(c.Caps.InputReportByteLength, 6);
    EXPECT_EQ(c.Caps.OutputReportByteLength, 7);
    EXPECT_EQ(c.Caps.FeatureReportByteLength, 3);
    ASSERT_EQ(c.InputValueCaps.size(), 2u);
    EXPECT_EQ(c.InputValueCaps[0].ReportID, 5);
    EXPECT_EQ(c.InputValueCaps[0].BitSize, 8);
    EXPECT_EQ(c.InputValueCaps[0].ReportCount, 5);
    EXPECT_EQ(c.InputValueCaps[1].Usage, 0x10);  // a range names its first usage
    EXPECT_EQ(c.InputValueCaps[1].UsagePage, 0xFF00);
    ASSERT_EQ(c.OutputValueCaps.size(), 1u);
    EXPECT_EQ(c.OutputValueCaps[0].ReportID, 5);
    EXPECT_EQ(c.OutputValueCaps[0].Usage, 2);
    EXPECT_EQ(c.OutputValueCaps[0].ReportCount, 6);
    EXPECT_EQ(c.InputReportIds, (Bytes{5, 7, 9}));  // values and buttons, each id once
}

TEST(WinHidNode, WithoutParserDataOrNumberedReportsTheCollectionOwnsReportZero) {
    winhid::InterfaceFacts bare;
    bare.Path = "p";
    HidSystemNode node = winhid::NodeFromFacts(bare);
    EXPECT_FALSE(node.DescriptorOk);
    ASSERT_EQ(node.Collections.size(), 1u);
    EXPECT_EQ(node.Collections[0].Caps.InputReportByteLength, 0);
    EXPECT_EQ(node.Collections[0].InputReportIds, Bytes{0});

    HIDP_CAPS caps{};
    caps.InputReportByteLength = 4;
    const HIDP_VALUE_CAPS in[] = {Value({1, 0x30, 0, 8, 3})};
    winhid::InterfaceFacts plain;
    plain.Caps = &caps;
    plain.InputValueCaps = in;
    node = winhid::NodeFromFacts(plain);
    EXPECT_TRUE(node.DescriptorOk);
    EXPECT_EQ(node.Collections[0].InputReportIds, Bytes{0});
}

TEST(WinHidSource, ListsInterfacesWithSaneIdentities) {
    // Wine may list none; whatever is listed is one collection per interface, named by its path.
    std::vector<HidSystemNode> nodes = winhid::ListInterfaces();
    for (const HidSystemNode& n : nodes) {
        EXPECT_FALSE(n.Path.empty());
        EXPECT_EQ(n.Key, n.Path);
        if (!n.IdentityRead) continue;  // present, but held elsewhere for now
        EXPECT_TRUE(n.UsesReportIds);
        ASSERT_EQ(n.Collections.size(), 1u);
        EXPECT_FALSE(n.Collections[0].InputReportIds.empty());
        if (n.DescriptorOk) {
            EXPECT_LE(n.Collections[0].InputValueCaps.size(), kHidMaxValueCaps);
        }
    }
    std::unique_ptr<HidSystemSource> source = MakeHidSystemSource({});
    ASSERT_TRUE(source);
    EXPECT_EQ(source->ListNodes().size(), nodes.size());
}

TEST(WinHidSource, OpeningAMissingInterfaceFailsWithTheSystemsReason) {
    std::unique_ptr<HidSystemSource> source = MakeHidSystemSource({});
    ASSERT_TRUE(source);
    HidSystemNode node;
    node.Key = node.Path = R"(\\?\hid#vid_0000&pid_0000#0&0&0&0#{4d1e55b2-f16f-11cf-88cb-001111000030})";
    node.Collections.resize(1);
    std::string error;
    bool gone = false;
    auto connection = source->Open(node, [](Bytes) {}, [&] { gone = true; }, error);
    EXPECT_FALSE(connection);
    EXPECT_EQ(error.rfind("cannot open HID device " + node.Path + ": ", 0), 0u) << error;
    EXPECT_GT(error.size(), ("cannot open HID device " + node.Path + ": ").size());
    EXPECT_FALSE(gone);
}

// A message-mode pipe standing in for an opened device: the connection gets the overlapped
// client end, the test holds the server end and plays the device.
class PipeDevice : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        std::wstring name = L"\\\\.\\pipe\\talvaron-hid-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++counter);
        server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                                  1, 64, 64, 0, nullptr);
        ASSERT_NE(server, INVALID_HANDLE_VALUE);
        client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED, nullptr);
        ASSERT_NE(client, INVALID_HANDLE_VALUE);
        caps.InputReportByteLength = 6;
        caps.OutputReportByteLength = 7;
    }
    void TearDown() override {
        connection.reset();
        CloseServer();
    }

    void Open() {
        std::string error;
        connection = winhid::OpenConnection(
            client, caps,
            [this](Bytes r) {
                std::lock_guard lock(mutex);
                reports.push_back(std::move(r));
                changed.notify_all();
            },
            [this] {
                std::lock_guard lock(mutex);
                ++goneCalls;
                changed.notify_all();
            },
            error);
        ASSERT_TRUE(connection) << error;
    }
    void DeviceSends(const Bytes& report) {
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(server, report.data(), static_cast<DWORD>(report.size()), &n, nullptr));
    }
    Bytes DeviceReceives() {
        Bytes buffer(64);
        DWORD n = 0;
        if (!ReadFile(server, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) return {};
        buffer.resize(n);
        return buffer;
    }
    template <typename Pred>
    bool WaitFor(Pred pred) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), pred);
    }
    void CloseServer() {
        if (server != INVALID_HANDLE_VALUE) CloseHandle(server);
        server = INVALID_HANDLE_VALUE;
    }

    HANDLE server = INVALID_HANDLE_VALUE;
    HANDLE client = INVALID_HANDLE_VALUE;
    HidCaps caps;
    std::unique_ptr<HidSystemConnection> connection;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Bytes> reports;
    int goneCalls = 0;
};

TEST_F(PipeDevice, ReportsArriveInOrderAndWritesGoOutAtTheOutputLength) {
    Open();
    DeviceSends({5, 0x31, 0, 0, 0, 0});
    DeviceSends({5, 0x76, 2, 0, 0, 0});
    ASSERT_TRUE(WaitFor([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports[0], (Bytes{5, 0x31, 0, 0, 0, 0}));
    EXPECT_EQ(reports[1], (Bytes{5, 0x76, 2, 0, 0, 0}));

    const std::uint8_t full[] = {5, 0xB2, 1, 2, 3, 4, 5};
    EXPECT_EQ(connection->Write(full), HidWriteResult::Written);
    EXPECT_EQ(DeviceReceives(), (Bytes{5, 0xB2, 1, 2, 3, 4, 5}));
    const std::uint8_t shorter[] = {5, 0x31};
    EXPECT_EQ(connection->Write(shorter), HidWriteResult::Written);
    EXPECT_EQ(DeviceReceives(), (Bytes{5, 0x31, 0, 0, 0, 0, 0}));  // padded to the report length
    const std::uint8_t longer[] = {5, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(connection->Write(longer), HidWriteResult::Failed);
}

TEST_F(PipeDevice, ADeviceThatGoesAwayIsReportedOnceAndAClosedOneNever) {
    Open();
    CloseServer();
    ASSERT_TRUE(WaitFor([&] { return goneCalls > 0; }));
    const std::uint8_t report[] = {5, 0x31, 0, 0, 0, 0, 0};
    EXPECT_EQ(connection->Write(report), HidWriteResult::Failed);
    connection.reset();
    EXPECT_EQ(goneCalls, 1);
}

TEST_F(PipeDevice, ClosingWhileAReadIsPendingStopsTheReaderWithoutAGoneCall) {
    Open();
    connection.reset();  // joins the reader blocked in its read; the other end is still there
    EXPECT_EQ(goneCalls, 0);
    EXPECT_TRUE(reports.empty());
}

TEST_F(PipeDevice, AWriteTheDeviceDoesNotTakeInTimeTimesOut) {
    Open();
    // Nobody reads the server end: once its buffer is full a write waits and gives up.
    const std::uint8_t report[] = {5, 0x31, 0, 0, 0, 0, 0};
    HidWriteResult last = HidWriteResult::Written;
    for (int i = 0; i < 64 && last == HidWriteResult::Written; ++i) last = connection->Write(report);
    EXPECT_EQ(last, HidWriteResult::TimedOut);
}

TEST(WinHidWatcher, StartsDispatchesInterfaceChangesOnlyAndStopsAgain) {
    winhid::InterfaceWatcher watcher;
    std::atomic<int> changes{0};
    ASSERT_TRUE(watcher.Start([&] { ++changes; }));
    HWND window = watcher.Window();
    ASSERT_TRUE(window);

    DEV_BROADCAST_DEVICEINTERFACE_W hid{};
    hid.dbcc_size = sizeof hid;
    hid.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    DEV_BROADCAST_HDR volume{};
    volume.dbch_size = sizeof volume;
    volume.dbch_devicetype = DBT_DEVTYP_VOLUME;
    struct Case {
        WPARAM event;
        LPARAM data;
        int changes;
    } cases[] = {
        {DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&hid), 1},
        {DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&hid), 2},
        {DBT_DEVICEQUERYREMOVE, reinterpret_cast<LPARAM>(&hid), 2},
        {DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume), 2},
        {DBT_DEVNODES_CHANGED, 0, 2},
    };
    const auto settled = [] { Sleep(winhid::InterfaceWatcher::kSettleMs * 2); };
    for (const Case& c : cases) {
        SendMessageW(window, WM_DEVICECHANGE, c.event, c.data);  // runs on the watcher's thread
        settled();
        EXPECT_EQ(changes, c.changes) << "event " << c.event;
    }
    // A burst is told once, after it.
    for (int i = 0; i < 20; ++i) {
        SendMessageW(window, WM_DEVICECHANGE, i % 2 ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                     reinterpret_cast<LPARAM>(&hid));
        Sleep(5);
    }
    EXPECT_EQ(changes, 2);
    settled();
    EXPECT_EQ(changes, 3);

    watcher.Stop();
    EXPECT_FALSE(watcher.Window());
    EXPECT_FALSE(IsWindow(window));
    // A second start registers its window again (the class is already there).
    ASSERT_TRUE(watcher.Start([&] { changes += 10; }));
    SendMessageW(watcher.Window(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&hid));
    settled();
    EXPECT_EQ(changes, 13);
}  // the destructor stops it

// The controller with the Windows source enabled, on the real clock, and the emulated receiver
// plugged in beside whatever the system lists.
TEST(WinHidController, ListsTheEmulatorBesideSystemDevicesAndWritesAProfileOnTheRealClock) {
    constexpr std::uint16_t kVid = 0x25A7, kPid = 0xFA61;
    Application app(ClockKind::Real);
    HidDeviceController hid(app);
    ASSERT_TRUE(hid.EnableSystemDevices());
    const std::size_t systemDevices = hid.Devices().size();
    const auto listed = winhid::ListInterfaces();
    EXPECT_EQ(systemDevices, std::count_if(listed.begin(), listed.end(), [](const auto& n) { return n.IdentityRead; }));

    EmulatedLink harness(app, hid, kVid, kPid);
    DeviceLink& link = harness.Link;
    ReceiverEmulator& mouse = harness.Mouse;
    mouse.Config.EchoLatency = 5;
    mouse.PlugInto(hid);

    ASSERT_EQ(hid.Devices().size(), systemDevices + 1);
    EXPECT_EQ(hid.Devices().back()->VendorID(), kVid);
    hid.Enumerate();
    app.ProcessMessages();
    ASSERT_TRUE(link.IsOpen());
    EXPECT_EQ(WriteProfileAndConfirm(app, link, 60 * 1000), WriteOutcome::Confirmed);
    EXPECT_EQ(mouse.Mouse.Confirmations, 1);
    EXPECT_GE(mouse.Frames.size(), 7u);  // lighting and the six DPI levels at least

    // The system's list again: the emulator stays, and so does the link. (Wine's own devices may
    // come and go while its device service starts, so their number is not compared.)
    hid.RefreshSystemDevices();
    const auto& devices = hid.Devices();
    EXPECT_EQ(std::count_if(devices.begin(), devices.end(),
                            [&](const auto& d) { return d->VendorID() == kVid && d->ProductID() == kPid; }),
              1);
    app.ProcessMessages();
    EXPECT_TRUE(link.IsOpen());
    mouse.Unplug();
    app.ProcessMessages();
    EXPECT_FALSE(link.IsOpen());
}  // the controller stops its watcher here

// One overlapped read or write on the receiver's end of a pipe, waited for; a read also ends,
// cancelled, when `stop` is set.
bool ServerIo(HANDLE pipe, bool write, Bytes& data, DWORD& done, HANDLE stop) {
    const DWORD size = static_cast<DWORD>(data.size());
    OVERLAPPED ov{};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    BOOL ok = write ? WriteFile(pipe, data.data(), size, nullptr, &ov) : ReadFile(pipe, data.data(), size, nullptr, &ov);
    if (!ok && GetLastError() == ERROR_IO_PENDING) {
        HANDLE waits[2] = {ov.hEvent, stop};
        if (WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, INFINITE) != WAIT_OBJECT_0) CancelIoEx(pipe, &ov);
        ok = TRUE;
    }
    ok = ok && GetOverlappedResult(pipe, &ov, &done, TRUE);
    CloseHandle(ov.hEvent);
    return ok;
}

// The emulated receiver behind a pipe's far end: it is plugged into a controller of its own (the
// device's side), the frames the program writes into the pipe reach it, and its reports go back
// through the pipe.
class EmulatorBehindPipe {
public:
    EmulatorBehindPipe(Application& app, ReceiverEmulator& mouse, HANDLE pipe)
        : pipe_(pipe), mouse_(mouse), deviceSide_(app), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        mouse.PlugInto(deviceSide_);
        device_ = deviceSide_.CheckOutByCallback([](HidDevice&) { return true; });
        deviceSide_.OnDeviceData = [this](HidDevice&, std::uint8_t id, const std::uint8_t* data, std::size_t n) {
            Bytes report{id};
            report.insert(report.end(), data, data + n);
            DWORD done = 0;
            ServerIo(pipe_, true, report, done, nullptr);
        };
        std::weak_ptr<bool> alive = alive_;
        reader_ = std::thread([this, &app, alive] {
            for (;;) {
                Bytes frame(64);
                DWORD n = 0;
                if (!ServerIo(pipe_, false, frame, n, stop_)) return;
                frame.resize(n);
                app.Post([this, alive, frame] {
                    if (alive.lock() && device_) device_->Write(frame);
                });
            }
        });
    }
    ~EmulatorBehindPipe() {
        SetEvent(stop_);
        reader_.join();
        CloseHandle(stop_);
        alive_.reset();
        deviceSide_.CheckIn(device_);
        mouse_.Unplug();
    }

private:
    HANDLE pipe_;
    ReceiverEmulator& mouse_;
    HidDeviceController deviceSide_;
    HANDLE stop_;
    HidDevicePtr device_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::thread reader_;
};

// Receivers played by message-mode pipes: the controller lists them through a source of the
// test's own, opens them through the real overlapped connection and follows the real
// notification watcher, to which the test sends the system's notifications. Plugging in again
// makes a new pipe under the same name, as Windows gives a replugged receiver its old path.
class PipeReceivers : public ::testing::Test {
protected:
    static constexpr std::uint16_t kVid = 0x25A7, kPid = 0xFA61;

    class Source : public HidSystemSource {
    public:
        explicit Source(PipeReceivers& test) : test_(test) {}
        std::vector<HidSystemNode> ListNodes() override {
            std::lock_guard lock(test_.mutex);
            ++test_.listings;
            if (test_.server == INVALID_HANDLE_VALUE) return {};
            return {test::PipeReceiverNode(test_.name, kVid, kPid)};
        }
        std::unique_ptr<HidSystemConnection> Open(const HidSystemNode& node, ReportHandler onReport,
                                                  GoneHandler onGone, std::string& error) override {
            return test::OpenPipeReceiver(node, std::move(onReport), std::move(onGone), error);
        }
        void Watch(std::function<void()> onChange) override { ASSERT_TRUE(watcher_.Start(std::move(onChange))); }
        HWND Window() const { return watcher_.Window(); }

    private:
        PipeReceivers& test_;
        winhid::InterfaceWatcher watcher_;
    };

    void SetUp() override {
        name = L"\\\\.\\pipe\\talvaron-receiver-" + std::to_wstring(GetCurrentProcessId());
        PlugIn();
        auto s = std::make_unique<Source>(*this);
        source = s.get();
        ASSERT_TRUE(hid.EnableSystemDevices(std::move(s)));
        ASSERT_EQ(hid.Devices().size(), 1u);
    }
    void TearDown() override { Unplug(); }

    void PlugIn() {
        std::lock_guard lock(mutex);
        // The unplugged instance lingers while the controller's handle is open.
        server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                  PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, PIPE_UNLIMITED_INSTANCES, 64, 64,
                                  0, nullptr);
        ASSERT_NE(server, INVALID_HANDLE_VALUE);
    }
    void Unplug() {
        std::lock_guard lock(mutex);
        if (server != INVALID_HANDLE_VALUE) CloseHandle(server);
        server = INVALID_HANDLE_VALUE;
    }
    void Notify(WPARAM event) {
        DEV_BROADCAST_DEVICEINTERFACE_W hidInterface{};
        hidInterface.dbcc_size = sizeof hidInterface;
        hidInterface.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        SendMessageW(source->Window(), WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&hidInterface));
    }
    int Listings() {
        std::lock_guard lock(mutex);
        return listings;
    }
    template <typename Pred>
    bool LoopUntil(Pred pred) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            app.Schedule(20, [] {});
            app.HandleMessage();
        }
        return pred();
    }
    std::mutex mutex;  // guards server and listings, which the listing thread reads
    std::wstring name;
    HANDLE server = INVALID_HANDLE_VALUE;
    int listings = 0;
    Source* source = nullptr;
    Application app{ClockKind::Real};
    HidDeviceController hid{app};
};

TEST_F(PipeReceivers, ABurstOfNotificationsIsListedOnceAndTheReceiverStaysOpen) {
    EmulatedLink harness(app, hid, kVid, kPid);
    ASSERT_TRUE(LoopUntil([&] { return harness.Link.IsOpen(); }));
    EmulatorBehindPipe receiver(app, harness.Mouse, server);
    const HidDevicePtr opened = harness.Link.Transport().OpenReceiver;
    const int before = Listings();
    for (int i = 0; i < 30; ++i) Notify(i % 2 ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE);
    ASSERT_TRUE(LoopUntil([&] { return Listings() > before; }));
    Sleep(winhid::InterfaceWatcher::kSettleMs * 2);
    app.ProcessMessages();
    EXPECT_EQ(Listings(), before + 1);
    EXPECT_TRUE(harness.Link.IsOpen());
    EXPECT_EQ(harness.Link.Transport().OpenReceiver, opened);
    EXPECT_EQ(WriteProfileAndConfirm(app, harness.Link, 60 * 1000), WriteOutcome::Confirmed);
}

TEST_F(PipeReceivers, AnUnplugAndReplugWithinOneListingEndsWithTheNewReceiverOpen) {
    EmulatedLink harness(app, hid, kVid, kPid);
    ASSERT_TRUE(LoopUntil([&] { return harness.Link.IsOpen(); }));
    const HidDevicePtr old = harness.Link.Transport().OpenReceiver;
    Unplug();
    PlugIn();
    Notify(DBT_DEVICEREMOVECOMPLETE);
    Notify(DBT_DEVICEARRIVAL);
    // The old handle fails; the one listing after the burst still shows the receiver's path.
    ASSERT_TRUE(LoopUntil([&] { return harness.Link.IsOpen() && harness.Link.Transport().OpenReceiver != old; }));
    EXPECT_FALSE(old->PluggedIn());
    EmulatorBehindPipe receiver(app, harness.Mouse, server);
    EXPECT_EQ(WriteProfileAndConfirm(app, harness.Link, 60 * 1000), WriteOutcome::Confirmed);
}

TEST_F(PipeReceivers, AReceiverHeldByAnotherHandleIsOpenedAtTheFirstRetryAfterItsRelease) {
    // Another program holds the receiver's only instance when the receiver arrives.
    HANDLE holder = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EmulatedLink harness(app, hid, kVid, kPid);
    ASSERT_TRUE(LoopUntil([&] { return !harness.Host.DebugLines.empty(); }));
    EXPECT_FALSE(harness.Link.IsOpen());
    const std::string why = Utf16ToUtf8(harness.Host.DebugLines[0]);
    EXPECT_NE(why.find("cannot be opened (cannot open " + winhid::Utf8Path(name) + ": "), std::string::npos) << why;

    // Released: the receiver takes the next client, and the link is that client at its next try.
    CloseHandle(holder);
    ASSERT_TRUE(DisconnectNamedPipe(server));
    OVERLAPPED listening{};
    listening.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ConnectNamedPipe(server, &listening)) {
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    }
    const auto released = std::chrono::steady_clock::now();
    const bool opened = LoopUntil([&] { return harness.Link.IsOpen(); });
    const auto waited = std::chrono::steady_clock::now() - released;
    if (!opened) CancelIoEx(server, &listening);
    DWORD ignored = 0;
    GetOverlappedResult(server, &listening, &ignored, TRUE);
    CloseHandle(listening.hEvent);
    ASSERT_TRUE(opened);
    EmulatorBehindPipe receiver(app, harness.Mouse, server);
    EXPECT_EQ(WriteProfileAndConfirm(app, harness.Link, 60 * 1000), WriteOutcome::Confirmed);
    EXPECT_EQ(harness.Host.DebugLines.size(), 1u);  // no second failure
    EXPECT_LT(waited, std::chrono::milliseconds(kFirstOpenRetry * 2));
}

}  // namespace
}  // namespace talvaron
