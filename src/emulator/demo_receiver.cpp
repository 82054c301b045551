#include "emulator/demo_receiver.h"

#include <charconv>

#include "platform/text.h"

namespace talvaron {

namespace {

// A real receiver answers within a few milliseconds; the emulated one does the same so that the
// program's waits behave as they do with the hardware.
constexpr Millis kDemoEchoLatency = 2;
// Longest arrival delay accepted: one hour.
constexpr long long kMaxArriveMs = 3600 * 1000;

}  // namespace

bool ReadDemoOptions(const EnvironmentLookup& lookup, DemoOptions& options, std::string& error) {
    options = DemoOptions{};
    std::optional<std::string> demo = lookup("TALVARON_DEMO");
    if (!demo || *demo != "1") return true;
    DemoOptions read;
    read.Enabled = true;
    if (std::optional<std::string> arrive = lookup("TALVARON_DEMO_ARRIVE_MS")) {
        long long ms = -1;
        const char* first = arrive->data();
        const char* last = first + arrive->size();
        auto [end, ec] = std::from_chars(first, last, ms);
        if (arrive->empty() || ec != std::errc{} || end != last || ms < 0 || ms > kMaxArriveMs) {
            error = "TALVARON_DEMO_ARRIVE_MS: '" + *arrive + "' is not a number of milliseconds (0 to " +
                    std::to_string(kMaxArriveMs) + ")";
            return false;
        }
        read.ArriveAfter = ms;
    }
    if (std::optional<std::string> log = lookup("TALVARON_DEMO_LOG"); log && !log->empty())
        read.FrameLog = PathFromUtf8(*log);
    options = read;
    return true;
}

DemoReceiver::DemoReceiver(Application& app, HidDeviceController& hid, const DemoOptions& options,
                           std::uint16_t vendorId, std::uint16_t productId)
    : app_(app), hid_(hid), emulator_(app), logPath_(options.FrameLog) {
    emulator_.Config.Identity = ReceiverIdentity(vendorId, productId);
    emulator_.Config.Identity.Name = "demonstration receiver";
    emulator_.Config.EchoLatency = kDemoEchoLatency;
    if (!logPath_.empty()) {
        // Appended to, so that several runs (a second copy, a restart) add to one record.
        log_.open(logPath_, std::ios::binary | std::ios::app);
        if (!log_) logError_ = "cannot write the frame log '" + PathToUtf8(logPath_) + "'";
        emulator_.OnFrame = [this](const ReceivedFrame& f) { Log(f); };
    }
    if (options.ArriveAfter <= 0) Arrive();
    else arrival_ = app_.Schedule(options.ArriveAfter, [this] {
        arrival_ = 0;
        Arrive();
    });
}

DemoReceiver::~DemoReceiver() {
    if (arrival_) app_.CancelScheduled(arrival_);
    if (battery_) app_.CancelScheduled(battery_);
    emulator_.OnFrame = nullptr;
    emulator_.Unplug();
}

void DemoReceiver::Arrive() {
    emulator_.PlugInto(hid_);
    battery_ = app_.Schedule(kFirstBatteryAfter, [this] { ReportBattery(); });
}

void DemoReceiver::ReportBattery() {
    emulator_.SendBattery(reading_);
    reading_ = reading_ > kBatteryBottom ? static_cast<std::uint8_t>(reading_ - 1) : kBatteryTop;
    battery_ = app_.Schedule(kBatteryInterval, [this] { ReportBattery(); });
}

void DemoReceiver::Log(const ReceivedFrame& frame) {
    if (!log_) return;
    // Flushed line by line: whoever follows the log sees each frame as soon as it was taken.
    log_ << FrameText(frame.Frame) << '\n';
    log_.flush();
    if (!log_) logError_ = "cannot write the frame log '" + PathToUtf8(logPath_) + "'";
}

}  // namespace talvaron
