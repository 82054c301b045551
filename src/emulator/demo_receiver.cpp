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

// An environment variable that holds a whole number, what the number means and its range.
struct NumberVariable {
    const char* name;
    const char* what;
    long long min, max;
};
constexpr NumberVariable kArriveMs{"TALVARON_DEMO_ARRIVE_MS", "a number of milliseconds", 0, kMaxArriveMs};
constexpr NumberVariable kBatteryReading{"TALVARON_DEMO_BATTERY", "a battery reading", 1, 254};

// The variable's number, when it is set; value stays as it is otherwise.
bool ReadNumber(const EnvironmentLookup& lookup, const NumberVariable& variable, long long& value, std::string& error) {
    std::optional<std::string> text = lookup(variable.name);
    if (!text) return true;
    long long n = variable.min - 1;
    const char* first = text->data();
    const char* last = first + text->size();
    auto [end, ec] = std::from_chars(first, last, n);
    if (text->empty() || ec != std::errc{} || end != last || n < variable.min || n > variable.max) {
        error = std::string(variable.name) + ": '" + *text + "' is not " + variable.what + " (" +
                std::to_string(variable.min) + " to " + std::to_string(variable.max) + ")";
        return false;
    }
    value = n;
    return true;
}

}  // namespace

bool ReadDemoOptions(const EnvironmentLookup& lookup, DemoOptions& options, std::string& error) {
    options = DemoOptions{};
    std::optional<std::string> demo = lookup("TALVARON_DEMO");
    if (!demo || *demo != "1") return true;
    DemoOptions read;
    read.Enabled = true;
    long long arrive = 0, battery = 0;
    if (!ReadNumber(lookup, kArriveMs, arrive, error) || !ReadNumber(lookup, kBatteryReading, battery, error))
        return false;
    read.ArriveAfter = arrive;
    read.BatteryReading = static_cast<int>(battery);
    if (std::optional<std::string> log = lookup("TALVARON_DEMO_LOG"); log && !log->empty())
        read.FrameLog = PathFromUtf8(*log);
    options = read;
    return true;
}

DemoReceiver::DemoReceiver(Application& app, HidDeviceController& hid, const DemoOptions& options,
                           std::uint16_t vendorId, std::uint16_t productId)
    : app_(app), hid_(hid), emulator_(app), logPath_(options.FrameLog) {
    if (options.BatteryReading > 0) {
        reading_ = static_cast<std::uint8_t>(options.BatteryReading);
        fixedReading_ = true;
    }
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
    battery_ = 0;
    if (!emulator_.Plugged()) return;
    emulator_.SendBattery(reading_);
    if (!fixedReading_) reading_ = reading_ > kBatteryBottom ? static_cast<std::uint8_t>(reading_ - 1) : kBatteryTop;
    battery_ = app_.Schedule(fixedReading_ ? kDemoBatteryPeriod : kBatteryInterval, [this] { ReportBattery(); });
}

void DemoReceiver::Log(const ReceivedFrame& frame) {
    if (!log_) return;
    // Flushed line by line: whoever follows the log sees each frame as soon as it was taken.
    log_ << FrameText(frame.Frame) << '\n';
    log_.flush();
    if (!log_) logError_ = "cannot write the frame log '" + PathToUtf8(logPath_) + "'";
}

}  // namespace talvaron
