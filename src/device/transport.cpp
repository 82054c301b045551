// Finding, claiming and following the receiver, writing commands and waiting for their echo.
#include <algorithm>
#include <cstring>
#include <vector>

#include "device/device_link.h"
#include "platform/text.h"

namespace talvaron {

DeviceLink::DeviceLink(Application& app, HidDeviceController& hidCtrl, ProfileTable& profiles, LinkEnvironment env,
                       DeviceLinkHost& host)
    : TimerDevAck(app, kAckTimeout, false),
      TimerDeviceResend(app, kResendInterval, false),
      TimerBatteryCharger(app, kChargerInterval, false),
      app_(app),
      hidCtrl_(hidCtrl),
      profiles_(profiles),
      env_(env),
      host_(host),
      alive_(std::make_shared<bool>(true)) {
    TimerDevAck.OnTimer = [](Timer& t) { t.SetEnabled(false); };
    TimerDeviceResend.OnTimer = [this](Timer&) { TimerDeviceResendTimer(); };
    TimerBatteryCharger.OnTimer = [this](Timer&) { TimerBatteryChargerTimer(); };
    hidCtrl_.OnEnumerate = [this](HidDevice& d) { return HidCtrlEnumerate(d); };
    hidCtrl_.OnArrival = [this](HidDevice& d) { HidCtrlArrival(d); };
    hidCtrl_.OnDeviceUnplug = [this](HidDevice& d) { HidCtrlDeviceUnplug(d); };
    hidCtrl_.OnDeviceData = [this](HidDevice& d, std::uint8_t id, const std::uint8_t* data, std::size_t size) {
        HidCtrlDeviceData(d, id, data, size);
    };
}

DeviceLink::~DeviceLink() {
    if (openRetry_) app_.CancelScheduled(openRetry_);
    hidCtrl_.OnEnumerate = nullptr;
    hidCtrl_.OnArrival = nullptr;
    hidCtrl_.OnDeviceUnplug = nullptr;
    hidCtrl_.OnDeviceData = nullptr;
    hidCtrl_.CheckIn(transport_.OpenReceiver);
}

namespace {

bool HasReportId(const HidDevice& device, HidReportType type, std::uint8_t id) {
    std::vector<HidValueCap> caps;
    if (!device.GetValueCaps(type, caps)) return false;  // counts as empty
    return std::any_of(caps.begin(), caps.end(), [id](const HidValueCap& c) { return c.ReportID == id; });
}

}  // namespace

bool DeviceLink::IsReceiver(HidDevice& device) {
    if (!device.PluggedIn()) return false;
    if (static_cast<std::int32_t>(device.VendorID()) != env_.VendorId ||
        static_cast<std::int32_t>(device.ProductID()) != env_.ProductId)
        return false;
    const HidCaps& caps = device.Caps();
    if (caps.UsagePage != kReceiverUsagePage || caps.Usage != kReceiverUsage) return false;
    if (caps.InputReportByteLength != kReceiverInputReportLength ||
        caps.OutputReportByteLength != kReceiverOutputReportLength)
        return false;
    return HasReportId(device, HidReportType::Input, kReceiverReportId) &&
           HasReportId(device, HidReportType::Output, kReceiverReportId);
}

bool DeviceLink::IsOpen() const {
    const HidDevicePtr& r = transport_.OpenReceiver;
    return r && r->PluggedIn() && r->IsCheckedOut();
}

// Runs messages (sleeping between them) while the condition holds and the program is not ending.
bool DeviceLink::WaitWhile(const std::function<bool()>& condition) {
    while (!app_.Terminated() && condition()) {
        if (!app_.HandleMessage()) return false;
    }
    return !app_.Terminated();
}

bool DeviceLink::SendCommand(std::uint8_t opcode, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3,
                             std::uint8_t p4, std::uint8_t p5) {
    return SendCommand(CommandFrame{opcode, p1, p2, p3, p4, p5});
}

bool DeviceLink::SendCommand(const CommandFrame& frame) {
    if (!IsOpen()) return false;
    const std::uint8_t opcode = frame[0];
    transport_.LastCommand = frame;
    std::uint8_t buffer[128] = {};
    buffer[0] = kReceiverReportId;
    std::memcpy(buffer + 1, transport_.LastCommand.data(), transport_.LastCommand.size());

    TimerDevAck.SetEnabled(false);
    TimerDevAck.SetInterval(kAckTimeout);
    TimerDevAck.SetEnabled(true);
    transport_.AckPending = true;

    // The wait belongs to the receiver written to: if it goes and another one is claimed while
    // we wait, this command has still failed.
    HidDevicePtr receiver = transport_.OpenReceiver;
    std::size_t length = std::min<std::size_t>(receiver->Caps().OutputReportByteLength, sizeof buffer);
    // A write that did not go through fails the command at once; the acknowledgement timer runs
    // out by itself. After a timeout the report may still reach the mouse, and its echo then
    // clears AckPending like a late echo does.
    switch (receiver->Write(std::span<const std::uint8_t>(buffer, length))) {
        case HidWriteResult::Written:
            break;
        case HidWriteResult::TimedOut:
        case HidWriteResult::Failed:
            return false;
    }

    WaitWhile([&] {
        return IsOpen() && transport_.OpenReceiver == receiver && transport_.AckPending && TimerDevAck.Enabled();
    });
    if (transport_.AckPending || app_.Terminated()) return false;

    if (NeedsSettle(opcode)) {
        TimerDevAck.SetEnabled(false);
        TimerDevAck.SetInterval(kSettleTime);
        TimerDevAck.SetEnabled(true);
        if (!WaitWhile([&] { return TimerDevAck.Enabled(); })) return false;
    } else {
        TimerDevAck.SetEnabled(false);
    }
    return true;
}

bool DeviceLink::HidCtrlEnumerate(HidDevice& device) {
    if (!env_.AppStarted || app_.Terminated()) return false;
    if (IsReceiver(device)) {
        HidCtrlArrival(device);
        if (IsOpen()) return false;
    }
    return true;
}

void DeviceLink::HidCtrlArrival(HidDevice& device) {
    if (!env_.AppStarted || app_.Terminated() || IsOpen()) return;
    if (static_cast<std::int32_t>(device.VendorID()) != env_.VendorId ||
        static_cast<std::int32_t>(device.ProductID()) != env_.ProductId || !IsReceiver(device))
        return;
    // A receiver that has gone but whose removal is not handled yet is given back first.
    if (transport_.OpenReceiver) hidCtrl_.CheckIn(transport_.OpenReceiver);
    transport_.OpenReceiver = hidCtrl_.CheckOutByCallback([this](HidDevice& d) { return IsReceiver(d); });
    if (!IsOpen()) return RetryOpenLater();
    openRetryDelay_ = 0;
    resend_.ResendPending = false;
    TimerDeviceResend.SetEnabled(false);
    SetCharging(false);
    ResetBattery();
    // The program keeps running meanwhile: a removal handled in the pause ends this arrival.
    const HidDevicePtr claimed = transport_.OpenReceiver;
    app_.Sleep(hidCtrl_.DeviceThreadSleepTime);
    if (app_.Terminated() || !IsOpen() || transport_.OpenReceiver != claimed) return;
    host_.UpdatePresenceUi();
    host_.ShowConfigWindow(env_.ShowOnArrival, true);
    env_.ShowOnArrival = false;
}

// The receiver is there but could not be opened (another program holds it, or access is
// denied): the list is looked at again a little later, and later still each time it fails, for as
// long as such a receiver is present.
void DeviceLink::RetryOpenLater() {
    if (openRetry_) return;  // one already waits
    openRetryDelay_ = openRetryDelay_ == 0 ? kFirstOpenRetry : std::min(openRetryDelay_ * 2, kLongestOpenRetry);
    host_.DebugLine(Utf8ToUtf16("Talvaron: the receiver is present but cannot be opened (" + hidCtrl_.LastError() +
                                "); trying again in " + std::to_string(openRetryDelay_) + " ms"));
    std::weak_ptr<bool> alive = alive_;
    openRetry_ = app_.Schedule(openRetryDelay_, [this, alive] {
        if (alive.expired()) return;
        openRetry_ = 0;
        if (!IsOpen() && env_.AppStarted && !app_.Terminated()) hidCtrl_.Enumerate();
    });
}

void DeviceLink::HidCtrlDeviceUnplug(HidDevice& device) {
    if (!env_.AppStarted || app_.Terminated() || transport_.OpenReceiver.get() != &device) return;
    resend_.ResendPending = false;
    TimerDeviceResend.SetEnabled(false);
    hidCtrl_.CheckIn(transport_.OpenReceiver);
    SetCharging(false);
    host_.UpdatePresenceUi();
    host_.CloseMainWindow();
    hidCtrl_.Enumerate();
}

void DeviceLink::HidCtrlDeviceData(HidDevice& device, std::uint8_t reportId, const std::uint8_t* data,
                                   std::size_t size) {
    if (!env_.AppStarted || app_.Terminated() || transport_.OpenReceiver.get() != &device || !IsOpen()) return;
    if (reportId != kReceiverReportId || size != kDeviceReportSize || !data) return;
    std::memcpy(transport_.DeviceReport.data(), data, kDeviceReportSize);
    HandleDeviceReport();
}

}  // namespace talvaron
