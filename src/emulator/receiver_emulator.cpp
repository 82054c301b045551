/*
 * Plays the device's side of the protocol. OutputReport is the entry for each written report: it
 * validates and numbers it, applies the write faults, records the frame, lets Take update Mouse,
 * and then schedules the echo and, after a full set of DPI levels, the confirmation. Replies go
 * through Later and SendRaw, so they arrive on the Application's clock and only while a controller
 * is attached. Command numbers, passLevels_ and chunkData_ carry over from one report to the next,
 * and unplugging does not reset them.
 */
#include "emulator/receiver_emulator.h"

#include <algorithm>
#include <cstdio>

namespace talvaron {

HidIdentity ReceiverIdentity(std::uint16_t vendorId, std::uint16_t productId) {
    HidIdentity id;
    id.VendorID = vendorId;
    id.ProductID = productId;
    id.Caps.UsagePage = kReceiverUsagePage;
    id.Caps.Usage = kReceiverUsage;
    id.Caps.InputReportByteLength = kReceiverInputReportLength;
    id.Caps.OutputReportByteLength = kReceiverOutputReportLength;
    id.InputValueCaps.push_back({kReceiverUsagePage, 1, kReceiverReportId, 8, 5});
    id.OutputValueCaps.push_back({kReceiverUsagePage, 2, kReceiverReportId, 8, 6});
    id.Name = "emulated receiver";
    return id;
}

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

ReceiverEmulator::ReceiverEmulator(Application& app, EmulatorConfig config) : Config(std::move(config)), app_(app) {}

// Scheduled events capture this, so those still waiting must be cancelled before the object goes.
ReceiverEmulator::~ReceiverEmulator() {
    Unplug();
    for (std::uint64_t id : scheduled_) app_.CancelScheduled(id);
}

void ReceiverEmulator::PlugInto(HidDeviceController& controller) {
    Unplug();
    controller_ = &controller;
    id_ = controller.AttachVirtualDevice(*this);
}

void ReceiverEmulator::Unplug() {
    if (!controller_) return;
    HidDeviceController* c = controller_;
    // Cleared before detaching, so a nested Unplug returns at once and Plugged() is already false
    // during the detach.
    controller_ = nullptr;
    c->DetachVirtualDevice(id_);
}

void ReceiverEmulator::Later(Millis delay, std::function<void()> fn) {
    // The event removes its own id when it runs; the id is known only after scheduling.
    auto slot = std::make_shared<std::uint64_t>(0);
    std::uint64_t id = app_.Schedule(delay, [this, slot, fn = std::move(fn)] {
        scheduled_.erase(*slot);
        fn();
    });
    *slot = id;
    // An id stays in the set only until its event runs, so the destructor cancels just the waiting
    // ones.
    scheduled_.insert(id);
}

void ReceiverEmulator::SendRaw(std::vector<std::uint8_t> report) {
    // A reply that falls due while unplugged is dropped; if the receiver has been plugged in again
    // by then, it is delivered.
    if (controller_) controller_->SendVirtualInput(id_, std::move(report));
}

void ReceiverEmulator::SendReport(std::uint8_t kind, std::uint8_t value) {
    SendRaw({kReceiverReportId, kind, value, 0, 0, 0});
}

bool ReceiverEmulator::CanOpen(std::string& error) const {
    if (!Faults.HeldElsewhere) return true;
    error = "sharing violation: another program holds the receiver";
    return false;
}

void ReceiverEmulator::SendBattery(std::uint8_t reading) { SendReport(kReportBattery, reading); }
void ReceiverEmulator::SendDpi(std::uint8_t level) { SendReport(kReportDpi, level); }
void ReceiverEmulator::SendConfirm() { SendReport(kReportConfirm, 0); }

HidWriteResult ReceiverEmulator::OutputReport(std::span<const std::uint8_t> report) {
    // Malformed reports use up no command number, so they do not shift the positions the faults
    // refer to.
    if (!controller_ || report.size() != kReceiverOutputReportLength || report[0] != kReceiverReportId) {
        ++MalformedWrites;
        return HidWriteResult::Failed;
    }
    // The number is taken before the faults are tested: a write that fails or times out still
    // counts, but leaves no entry in Frames and no change in Mouse.
    const int number = CommandsReceived++;
    if (number == Faults.FailWriteAt) return HidWriteResult::Failed;
    if (number == Faults.TimeOutWriteAt) return HidWriteResult::TimedOut;
    CommandFrame frame;
    std::copy(report.begin() + 1, report.end(), frame.begin());
    Frames.push_back({app_.Now(), frame});
    // Runs before Take, so the callback still sees Mouse as it was before this command.
    if (OnFrame) OnFrame(Frames.back());
    Take(frame);

    if (number == Faults.UnplugAfter) {
        Unplug();
        return HidWriteResult::Written;
    }
    // Returning here also skips the confirmation. The level's bit stays in passLevels_, so sending
    // that level again with an echo can still complete the pass.
    if (Faults.NoEcho || number == Faults.NoEchoAt) return HidWriteResult::Written;
    Millis delay = Config.EchoLatency + (number == Faults.LateEchoAt ? Faults.LateBy : 0);
    std::uint8_t echo = number == Faults.WrongEchoAt ? Faults.WrongOpcode : frame[0];
    Later(delay, [this, echo] { SendReport(echo, 0); });

    // A complete first pass is confirmed once its last level has been echoed.
    if (frame[0] == kOpDpiLevel && passLevels_ == 0x3F) {
        // One bit per level, so the order of the levels does not matter: 1 + 2 + 4 + 8 + 16 + 32 =
        // 0x3F. Clearing them makes the next pass need all six again.
        passLevels_ = 0;
        ++Mouse.CompletedPasses;
        if (Config.Confirm != ConfirmKind::Never && Mouse.CompletedPasses >= Config.ConfirmFromPass) {
            const bool byDpi = Config.Confirm == ConfirmKind::ByDpiReport;
            const auto level = static_cast<std::uint8_t>(std::max(Mouse.ActiveDpiLevel, 0));
            // Counted from the echo's own delay, LateBy included: with an echo after 2 ms and a
            // ConfirmDelay of 30, the confirmation is due after 32 ms.
            Later(delay + Config.ConfirmDelay, [this, byDpi, level] {
                ++Mouse.Confirmations;
                if (byDpi) SendDpi(level);
                else SendConfirm();
            });
        }
    }
    return HidWriteResult::Written;
}

void ReceiverEmulator::Take(const CommandFrame& f) {
    switch (f[0]) {
        case kOpLighting:
            Mouse.ReportRate = f[1];
            Mouse.WakeBrightness = f[2];
            Mouse.Breathing = f[3];
            // Lighting starts a new pass, discarding the levels of an unfinished one.
            passLevels_ = 0;
            break;
        case kOpDpiLevel:
            if (f[1] < Mouse.DpiLevels.size()) {
                Mouse.DpiLevels[f[1]] = {f[2], f[3], f[4], f[5]};
                Mouse.ActiveDpiLevel = f[1];
                passLevels_ |= 1u << f[1];
            }
            break;
        case kOpButtonShort:
            if (f[1] < Mouse.Buttons.size()) {
                EmulatedButton& b = Mouse.Buttons[f[1]];
                b.Written = true;
                b.Short = true;
                b.ShortParams = {f[2], f[3], f[4], f[5]};
                b.Data.clear();
            }
            break;
        case kOpButtonChunk:
            // Chunks arrive in order; a chunk at offset 0 starts a new button.
            if (f[1] == 0) chunkData_.clear();
            // Each chunk adds four bytes and must start where the data ends: after offset 0 the
            // next is 4, and an 8 arriving then is ignored. Data stops growing at 64 bytes.
            if (f[1] == chunkData_.size() && chunkData_.size() < 64) chunkData_.insert(chunkData_.end(), f.begin() + 2, f.end());
            break;
        case kOpButtonEnd:
            // The first collected byte is the button's index; without data or with an index of 13
            // or more nothing is stored.
            if (!chunkData_.empty() && chunkData_[0] < Mouse.Buttons.size()) {
                EmulatedButton& b = Mouse.Buttons[chunkData_[0]];
                b.Written = true;
                b.Short = false;
                b.ShortParams = {};
                b.Data = chunkData_;
            }
            chunkData_.clear();
            break;
        // An unknown opcode changes nothing in Mouse, but OutputReport still records and echoes
        // it.
        default:
            break;
    }
}

}  // namespace talvaron
