// talvaronctl profile frames / list / apply: the device side of the tool.
#include <cstdio>
#include <ostream>
#include <string>

#include "app/settings.h"
#include "cli/cli.h"
#include "cli/file_arguments.h"
#include "device/device_link.h"
#include "device/profile_files.h"
#include "emulator/link_harness.h"
#include "emulator/receiver_emulator.h"
#include "platform/hid.h"
#include "platform/text.h"

namespace talvaron::cli {

namespace {

// Longest wait for the mouse's confirmation in a real-time apply: ten resend cycles.
constexpr Millis kApplyConfirmLimit = 10 * kResendInterval + kAckTimeout;

std::string FrameText(const CommandFrame& f) {
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < f.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", f[i]);
        if (i) s += ' ';
        s += buf;
    }
    return s;
}

// Reads and checks FILE: exit code 2 when it cannot be read, 1 when it is not a valid profile.
bool ReadValidProfile(const std::string& file, DeviceProfile& profile, int& code, std::ostream& err) {
    ProfileFileReading r = ReadProfileFile(PathFromUtf8(file));
    if (r.status == ProfileFileStatus::kValid) {
        profile = r.profile;
        return true;
    }
    if (r.status == ProfileFileStatus::kUnreadable) {
        err << "talvaronctl: cannot read '" << file << "'\n";
        code = kExitUsage;
        return false;
    }
    err << "talvaronctl: '" << file << "' is not a valid profile: " << ProfileProblem(r) << "\n";
    code = kExitInvalid;
    return false;
}

bool ParseIndicator(const std::string& text, std::int32_t& value) {
    if (text.empty() || text.size() > 10) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    value = static_cast<std::int32_t>(text[0] == '-' ? -v : v);
    return true;
}

// A link over a profile table holding one profile as the current and displayed one.
struct OneProfileLink {
    OneProfileLink(Application& app, HidDeviceController& hid, const DeviceProfile& profile, std::int32_t indicator)
        : link(app, hid, Table(profile), Values(indicator), host) {}

    ProfileTable& Table(const DeviceProfile& profile) {
        table.Profiles[0] = profile;
        table.CurrentProfile = table.DisplayedProfile = 0;
        return table;
    }
    LinkEnvironment Values(std::int32_t indicator) {
        values.VendorId = kBuiltInVendorId;
        values.ProductId = kBuiltInProductId;
        values.DpiIndicator = indicator;
        return values.Env();
    }

    ProfileTable table;
    LinkValues values;
    RecordingHost host;  // nothing of the program's own files or settings is touched
    DeviceLink link;
};

}  // namespace

int ProfileFrames(const Args& args, std::ostream& out, std::ostream& err) {
    std::string file;
    std::int32_t indicator = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--indicator" && i + 1 < args.size() && ParseIndicator(args[i + 1], indicator)) {
            ++i;
        } else if (file.empty() && !args[i].empty() && args[i][0] != '-') {
            file = args[i];
        } else {
            err << "talvaronctl: usage: talvaronctl profile frames FILE [--indicator N]\n";
            return kExitUsage;
        }
    }
    if (file.empty()) {
        err << "talvaronctl: usage: talvaronctl profile frames FILE [--indicator N]\n";
        return kExitUsage;
    }
    int code = kExitOk;
    DeviceProfile profile{};
    if (!ReadValidProfile(file, profile, code, err)) return code;

    Application app(ClockKind::Virtual);
    HidDeviceController hid(app);
    OneProfileLink one(app, hid, profile, indicator);
    EmulatorConfig config;
    config.Identity = ReceiverIdentity(kBuiltInVendorId, kBuiltInProductId);
    ReceiverEmulator mouse(app, config);
    mouse.PlugInto(hid);
    hid.Enumerate();
    WriteOutcome outcome = WriteProfileAndConfirm(app, one.link, 60 * 1000);
    for (const ReceivedFrame& f : mouse.Frames) out << FrameText(f.Frame) << "\n";
    if (outcome != WriteOutcome::Confirmed) {
        err << "talvaronctl: " << Describe(outcome) << "\n";
        return kExitInvalid;
    }
    return kExitOk;
}

int List(const Args& args, std::ostream& out, std::ostream& err) {
    if (!args.empty()) {
        err << "talvaronctl: usage: talvaronctl list\n";
        return kExitUsage;
    }
    Application app(ClockKind::Real);
    HidDeviceController hid(app);
    hid.EnableSystemDevices();
    OneProfileLink one(app, hid, DeviceProfile{}, 0);
    int found = 0;
    for (const HidDevicePtr& d : hid.Devices()) {
        if (!one.link.IsReceiver(*d)) continue;
        char ids[32];
        std::snprintf(ids, sizeof ids, "%04X:%04X", d->VendorID(), d->ProductID());
        out << d->Name() << " " << ids << "\n";
        ++found;
    }
    if (!found) out << "no receiver found\n";
    return kExitOk;
}

int Apply(const Args& args, std::ostream& out, std::ostream& err) {
    std::string file;
    bool emulated = false;
    for (const std::string& a : args) {
        if (a == "--emulator") {
            emulated = true;
        } else if (file.empty() && !a.empty() && a[0] != '-') {
            file = a;
        } else {
            err << "talvaronctl: usage: talvaronctl apply FILE [--emulator]\n";
            return kExitUsage;
        }
    }
    if (file.empty()) {
        err << "talvaronctl: usage: talvaronctl apply FILE [--emulator]\n";
        return kExitUsage;
    }
    int code = kExitOk;
    DeviceProfile profile{};
    if (!ReadValidProfile(file, profile, code, err)) return code;

    Application app(ClockKind::Real);
    HidDeviceController hid(app);
    OneProfileLink one(app, hid, profile, 0);
    EmulatorConfig config;
    config.Identity = ReceiverIdentity(kBuiltInVendorId, kBuiltInProductId);
    config.EchoLatency = 2;
    ReceiverEmulator mouse(app, config);
    if (emulated) mouse.PlugInto(hid);
    else hid.EnableSystemDevices();
    hid.Enumerate();
    if (!one.link.IsOpen()) {
        err << "talvaronctl: no receiver found";
        if (!hid.LastError().empty()) err << " (" << hid.LastError() << ")";
        err << "\n";
        return kExitDevice;
    }
    out << "writing to " << one.link.Transport.OpenReceiver->Name() << "\n";
    WriteOutcome outcome = WriteProfileAndConfirm(app, one.link, kApplyConfirmLimit);
    if (outcome == WriteOutcome::Confirmed) {
        out << "done: " << Describe(outcome) << "\n";
        return kExitOk;
    }
    err << "talvaronctl: " << Describe(outcome);
    if (outcome == WriteOutcome::CommandFailed) err << ": " << FrameText(one.link.Transport.LastCommand);
    err << "\n";
    return kExitDevice;
}

}  // namespace talvaron::cli
