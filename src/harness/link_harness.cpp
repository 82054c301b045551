/*
 * Builds a device link wired to an emulated receiver, and turns a profile write into a single
 * outcome. The write starts the link's resend cycle, then pumps the application's messages until
 * that cycle stops, the receiver goes away or the limit passes.
 */
#include "harness/link_harness.h"

namespace talvaron {

namespace {

ProfileTable FactoryTable() {
    ProfileTable table;
    ResetProfiles(table, -1);
    return table;
}

LinkValues ValuesFor(std::uint16_t vendorId, std::uint16_t productId) {
    LinkValues values;
    values.VendorId = vendorId;
    values.ProductId = productId;
    return values;
}

EmulatorConfig ConfigFor(std::uint16_t vendorId, std::uint16_t productId) {
    EmulatorConfig config;
    config.Identity = ReceiverIdentity(vendorId, productId);
    return config;
}

}  // namespace

// Members initialise in declaration order, so Table, Values and Host exist before Link takes them.
// Mouse stays unplugged until the caller calls PlugInto.
EmulatedLink::EmulatedLink(Application& app, HidDeviceController& hid, std::uint16_t vendorId, std::uint16_t productId)
    : Table(FactoryTable()),
      Values(ValuesFor(vendorId, productId)),
      Link(app, hid, Table, Values.Env(), Host),
      Mouse(app, ConfigFor(vendorId, productId)) {}

WriteOutcome WriteProfileAndConfirm(Application& app, DeviceLink& link, Millis limit) {
    if (!link.IsOpen()) return WriteOutcome::NoReceiver;
    // A failed write counts as NoReceiver if the link has closed meanwhile.
    if (!link.ApplyToDevice(true)) return link.IsOpen() ? WriteOutcome::CommandFailed : WriteOutcome::NoReceiver;
    bool expired = false;
    Timer deadline(app, limit, true);
    deadline.OnTimer = [&](Timer& t) {
        t.SetEnabled(false);
        expired = true;
    };
    // The deadline is tested last, so a cycle that has ended by then still yields its own result.
    for (;;) {
        if (!link.IsOpen()) return WriteOutcome::NoReceiver;
        const bool ticking = link.ResendCycleRunning() || link.ResendTickSending();
        if (!ticking) {
            if (link.Resend().ResendPending) return WriteOutcome::CommandFailed;  // a first pass failed
            // With no ack pending, a last command other than lighting still gives CommandFailed.
            const bool finalAcked = link.Transport().LastCommand[0] == kOpLighting && !link.Transport().AckPending;
            return finalAcked ? WriteOutcome::Confirmed : WriteOutcome::CommandFailed;
        }
        if (expired || app.Terminated() || !app.HandleMessage()) return WriteOutcome::NotConfirmed;
    }
}

const char* Describe(WriteOutcome outcome) {
    switch (outcome) {
        case WriteOutcome::Confirmed: return "the mouse confirmed the profile";
        case WriteOutcome::NoReceiver: return "no receiver (or it was removed during the write)";
        case WriteOutcome::CommandFailed: return "a command was not acknowledged";
        case WriteOutcome::NotConfirmed: return "the mouse did not confirm the profile";
    }
    return "";
}

}  // namespace talvaron
