// talvaronctl profile frames / list / apply: the device side of the tool.
#include <cstdio>
#include <ostream>
#include <string>

#include "cli/cli.h"
#include "cli/file_arguments.h"
#include "device/device_link.h"
#include "device/profile_files.h"
#include "harness/link_harness.h"
#include "emulator/receiver_emulator.h"
#include "platform/hid.h"
#include "platform/text.h"
#include "settings/settings.h"

namespace talvaron::cli {

namespace {

// Longest wait for the mouse's confirmation in a real-time apply: ten resend cycles.
constexpr Millis kApplyConfirmLimit = 10 * kResendInterval + kAckTimeout;

// Reads and checks FILE: exit code 2 when it cannot be read, 1 when it is not a valid profile.
bool ReadValidProfile(const std::string& file, DeviceProfile& profile, int& code, std::ostream& err) {
    // On success only profile is written, on failure only code, so callers start code at kExitOk
    // and return it when this is false.
    ProfileFileReading r = ReadProfileFile(PathFromUtf8(file));
    if (r.Valid()) {
        profile = r.profile;
        return true;
    }
    // Tested before the content problem is reported, so a path that cannot be read gives exit code
    // 2 and not 1.
    if (!r.readable) {
        err << "talvaronctl: cannot read '" << file << "'\n";
        code = kExitUsage;
        return false;
    }
    err << "talvaronctl: '" << file << "' is not a valid profile: " << ImageProblemText(r.check, kDeviceProfileSize)
        << "\n";
    code = kExitInvalid;
    return false;
}

// A link over a profile table holding one profile as the current and displayed one.
struct OneProfileLink {
    // Members are constructed in declaration order, and link is declared last. So table, values
    // and host already exist when Table() and Values() fill them as arguments for link. Moving
    // link further up would make these calls work on unconstructed members.
    OneProfileLink(Application& app, HidDeviceController& hid, const DeviceProfile& profile, std::int32_t indicator)
        : link(app, hid, Table(profile), Values(indicator), host) {}

    ProfileTable& Table(const DeviceProfile& profile) {
        table.Profiles[0] = profile;
        // Slot 0 holds the given profile, so both indexes have to point there; the other slots
        // keep their initial content.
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

// Shows what a write of the profile would send, without hardware: the link writes to an emulated
// mouse on a virtual clock, and the frames that mouse received are printed one per line.
int ProfileFrames(const Arguments& args, std::ostream& out, std::ostream& err) {
    std::int32_t indicator = 0;
    // The result can be ignored: a given N has already passed ParseWholeNumber in the command
    // table's value rule, and without the option the text parsed is "0".
    ParseWholeNumber(args.Value("--indicator", "0"), indicator);
    int code = kExitOk;
    DeviceProfile profile{};
    if (!ReadValidProfile(args.operands[0], profile, code, err)) return code;

    Application app(ClockKind::Virtual);
    HidDeviceController hid(app);
    OneProfileLink one(app, hid, profile, indicator);
    EmulatorConfig config;
    // The emulator takes the same vendor and product id that OneProfileLink gives the link, so the
    // link recognises it as its receiver.
    config.Identity = ReceiverIdentity(kBuiltInVendorId, kBuiltInProductId);
    ReceiverEmulator mouse(app, config);
    mouse.PlugInto(hid);
    // Comes after the link exists and the mouse is plugged in, so that the enumeration finds both
    // in place before the write starts.
    hid.Enumerate();
    WriteOutcome outcome = WriteProfileAndConfirm(app, one.link, 60 * 1000);
    // Printed before the outcome is tested, so an unconfirmed write still shows the frames that
    // arrived, followed by the error and exit code 1.
    for (const ReceivedFrame& f : mouse.Frames) out << FrameText(f.Frame) << "\n";
    if (outcome != WriteOutcome::Confirmed) {
        err << "talvaronctl: " << Describe(outcome) << "\n";
        return kExitInvalid;
    }
    return kExitOk;
}

int List(const Arguments&, std::ostream& out, std::ostream&) {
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
    // As apply does, a search that found nothing ends with the device status, for scripts.
    if (!found) {
        out << "no receiver found\n";
        return kExitDevice;
    }
    return kExitOk;
}

int Apply(const Arguments& args, std::ostream& out, std::ostream& err) {
    const bool emulated = args.Has("--emulator");
    int code = kExitOk;
    DeviceProfile profile{};
    if (!ReadValidProfile(args.operands[0], profile, code, err)) return code;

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
        // A receiver that is there but cannot be opened says why (no access: which udev rule).
        if (hid.LastError().empty()) err << "talvaronctl: no receiver found\n";
        else err << "talvaronctl: the receiver cannot be opened: " << hid.LastError() << "\n";
        return kExitDevice;
    }
    out << "writing to " << one.link.Transport().OpenReceiver->Name() << "\n";
    WriteOutcome outcome = WriteProfileAndConfirm(app, one.link, kApplyConfirmLimit);
    if (outcome == WriteOutcome::Confirmed) {
        out << "done: " << Describe(outcome) << "\n";
        return kExitOk;
    }
    err << "talvaronctl: " << Describe(outcome);
    if (outcome == WriteOutcome::CommandFailed) err << ": " << FrameText(one.link.Transport().LastCommand);
    err << "\n";
    return kExitDevice;
}

}  // namespace talvaron::cli
