// The commands that write a profile to the mouse, and the confirmation cycle that follows.
#include <algorithm>
#include <cstring>

#include "device/device_link.h"
#include "records/key_numbers.h"

namespace talvaron {

namespace {

// The lighting indices of a profile: a breathing light with a speed is sent at full brightness;
// a breathing light with speed 0 is sent as a steady light.
void LightingIndices(const DeviceProfile& p, int& brightness, int& speed) {
    if (p.LightMode != 0 && p.BreathSpeed != 0) {
        brightness = 3;
        speed = p.BreathSpeed;
    } else {
        brightness = p.Brightness;
        speed = 0;
    }
}

}  // namespace

bool DeviceLink::SendButton(int j) {
    if (j < 0 || j >= static_cast<int>(kButtonCount)) return false;
    std::uint8_t rec[kButtonFunctionSize];
    std::memcpy(rec, &profiles_.Displayed().Buttons[j].Function, sizeof rec);
    rec[3] = static_cast<std::uint8_t>(j);
    // A hand-made file may store more than 40 events; the record holds 40.
    rec[4] = static_cast<std::uint8_t>(std::min<std::size_t>(rec[4], kMaxEvents));
    rec[5] = static_cast<std::uint8_t>(rec[4] ^ kEventCheckXor);
    const auto button = static_cast<std::uint8_t>(j);

    if (rec[2] != 0) return SendCommand({kOpButtonShort, button, 0xFF, 0xA5, DeviceKeyCodeOf(rec[2]), 0});
    const std::size_t n = rec[4];
    if (n == 0) return SendCommand({kOpButtonShort, button, 0, 0, 0, 0});

    // Button index, count, check, press mask and the events: n + 8 bytes from byte 3.
    const std::size_t length = n + 8;
    for (std::size_t offset = 0; offset < length; offset += 4) {
        std::uint8_t chunk[4] = {};
        for (std::size_t k = 0; k < 4; ++k) {
            if (offset + k < length) chunk[k] = rec[3 + offset + k];
            if (offset >= 8) chunk[k] = DeviceKeyCodeOf(chunk[k]);
        }
        if (!SendCommand({kOpButtonChunk, static_cast<std::uint8_t>(offset), chunk[0], chunk[1], chunk[2], chunk[3]}))
            return false;
    }
    return SendCommand({kOpButtonEnd, 0x80, 0, 0, 0, 0});
}

bool DeviceLink::SendDpiLevelOf(const DeviceProfile& profile, int i) {
    if (i < 0 || i >= static_cast<int>(kDpiLevelCount)) return false;
    const DpiLevelEntry& level = profile.DpiLevels[i];
    std::uint8_t red = profile.ProfileColor[0], green = profile.ProfileColor[1], blue = profile.ProfileColor[2];
    if (env_.DpiIndicator >= 1) {
        red = level.Red;
        green = level.Green;
        blue = level.Blue;
    }
    // An index beyond the list (from a hand-made file) is sent as the highest DPI.
    const std::uint8_t code = kDpiCodes[std::min<std::size_t>(level.DpiIndex, kDpiCodes.size() - 1)];
    return SendCommand({kOpDpiLevel, static_cast<std::uint8_t>(i), red, green, blue, code});
}

bool DeviceLink::SendDpiLevel(int i) { return SendDpiLevelOf(profiles_.Displayed(), i); }

bool DeviceLink::SendLighting(std::uint8_t reportRate, int brightness, int speed, bool motionWakeup) {
    const auto b = static_cast<std::size_t>(std::clamp(brightness, 0, 3));
    const auto s = static_cast<std::size_t>(std::clamp(speed, 0, 3));
    const auto wake = static_cast<std::uint8_t>((motionWakeup ? 0x08 : 0x00) | kBrightnessCodes[b]);
    return SendCommand({kOpLighting, reportRate, wake, kBreathingCodes[s], 0, 0});
}

bool DeviceLink::SendLightingPass(bool final) {
    TimerDeviceResend.SetEnabled(false);
    // The pass and the confirmation check use the same record: the profile the mouse runs.
    const DeviceProfile& profile = profiles_.Current();
    // Pending from before the first command, so that a confirmation arriving while the pass is
    // still being sent is not overwritten afterwards.
    if (!final) resend_.ResendPending = true;
    int brightness = 0, speed = 0;
    LightingIndices(profile, brightness, speed);
    bool ok = SendLighting(final ? profile.ReportRate : static_cast<std::uint8_t>(kRate500), brightness, speed, profile.MotionWakeup != 0);
    if (ok && !final) {
        // The active level goes last; a level outside 0..5 is taken as 5.
        const int active = std::min<int>(profile.DpiLevel, kDpiLevelCount - 1);
        for (int i = 0; ok && i < static_cast<int>(kDpiLevelCount); ++i)
            if (i != active) ok = SendDpiLevelOf(profile, i);
        if (ok) ok = SendDpiLevelOf(profile, active);
        if (ok) {
            TimerDeviceResend.SetInterval(kResendInterval);
            TimerDeviceResend.SetEnabled(true);
        }
    }
    if (final) resend_.ResendPending = false;
    return ok;
}

void DeviceLink::TimerDeviceResendTimer() {
    TimerDeviceResend.SetEnabled(false);
    resendTickSending_ = true;
    if (!app_.Terminated()) SendLightingPass(!resend_.ResendPending);
    resendTickSending_ = false;
    if (!resend_.ApplyHeldBack) return;
    // An apply was asked for during this tick: run it from the message loop, outside the tick.
    resend_.ApplyHeldBack = false;
    const bool makeCurrent = heldBackMakeCurrent_;
    heldBackMakeCurrent_ = false;
    std::weak_ptr<bool> alive = alive_;
    app_.Post([this, alive, makeCurrent] {
        if (alive.lock() && !app_.Terminated()) ApplyToDevice(makeCurrent);
    });
}

bool DeviceLink::ApplyToDevice(bool makeCurrent) {
    if (resendTickSending_) {
        // Asked for from inside a resend tick's command wait: waiting here would never see the
        // tick finish, so the apply runs once the tick has returned.
        resend_.ApplyHeldBack = true;
        heldBackMakeCurrent_ = heldBackMakeCurrent_ || makeCurrent;
        return false;
    }
    const bool wasBusy = profiles_.ProfilesBusy;
    TimerDeviceResend.SetEnabled(false);
    profiles_.ProfilesBusy = true;
    host_.LockUserInterface(true);

    bool ok = true;
    if (makeCurrent) {
        profiles_.CurrentProfile = ProfileTable::ValidIndex(profiles_.DisplayedProfile);
        ok = host_.SaveProfileChoice();
    }
    if (ok) {
        host_.ApplyPointerSettings();
        host_.SaveAllProfiles();
        for (int j = 0; ok && j < static_cast<int>(kButtonCount); ++j) ok = SendButton(j);
        if (ok) ok = SendLightingPass(false);
    }

    host_.LockUserInterface(false);
    profiles_.ProfilesBusy = wasBusy;
    return ok;
}

}  // namespace talvaron
