// The mouse's own reports: confirmation of a profile write, battery and charging, DPI level.
#include <algorithm>

#include "device/device_link.h"

namespace talvaron {

// Picture indices start at 1 but file numbers at 0: index 1 gives BatteryState0.bmp. Zero,
// negative or too large an index gives the None picture.
std::string BatteryPictureFile(int index) {
    if (index <= 0 || index > kBatteryFrames) return "BatteryStateNone.bmp";
    return "BatteryState" + std::to_string(index - 1) + ".bmp";
}

void DeviceLink::HandleDeviceReport() {
    const std::uint8_t kind = transport_.DeviceReport[0];
    const std::uint8_t v = transport_.DeviceReport[1];
    if (kind == kReportConfirm) {
        resend_.ResendPending = false;
    } else if (kind == kReportBattery) {
        if (v == 0) {
            // The picture follows at the next animation tick; the rest of the program learns now.
            SetCharging(true);
            host_.BatteryChanged();
        } else if (TimerBatteryCharger.Enabled() && v == 255) {
            // The order matters: charging ends first so that RefreshBattery takes the picture from
            // the level and not from the animation, and ResetBattery precedes the assignments
            // because it overwrites both fields.
            SetCharging(false);
            ResetBattery();
            battery_.BatteryLevel = env_.BatteryFull;
            battery_.Charged = true;
            RefreshBattery();
        } else if (env_.BatteryValidMin <= v && v <= env_.BatteryValidMax) {
            battery_.Charged = false;
            battery_.BatteryLevel = AddBatterySample(v);
            RefreshBattery();
        }
    } else if (kind == kReportDpi) {
        DeviceProfile& current = profiles_.Current();
        // A level reported while the table is busy leaves LastDeviceDpi alone, so the same level
        // is still accepted when it is reported again.
        if (!profiles_.ProfilesBusy && v < kDpiLevelCount && v != env_.LastDeviceDpi) {
            env_.LastDeviceDpi = v;
            host_.SaveDeviceDpi(v);
            if (current.DpiLevel != v) {
                current.DpiLevel = v;
                if (ProfileTable::ValidIndex(profiles_.CurrentProfile) == ProfileTable::ValidIndex(profiles_.DisplayedProfile))
                    host_.RefreshDpiPage();
            }
        }
        if (v == current.DpiLevel) resend_.ResendPending = false;
    }
    // Only the opcode byte is compared; clearing AckPending is what ends the wait in SendCommand.
    if (kind == transport_.LastCommand[0]) transport_.AckPending = false;
}

// Returns the mean of the last kBatteryHistorySize samples, or of those present since ResetBattery
// while the history is still filling.
int DeviceLink::AddBatterySample(int v) {
    auto& h = battery_.BatteryHistory;
    const auto value = static_cast<std::uint16_t>(std::clamp(v, 0, 0xFFFF));
    int& count = battery_.BatteryHistoryCount;
    count = std::clamp(count, 0, static_cast<int>(kBatteryHistorySize));
    if (count < static_cast<int>(kBatteryHistorySize)) {
        h[static_cast<std::size_t>(count)] = value;
        ++count;
    } else {
        std::copy(h.begin() + 1, h.end(), h.begin());
        h.back() = value;
    }
    long sum = 0;
    for (int i = 0; i < count; ++i) sum += h[static_cast<std::size_t>(i)];
    // A sample was just stored, so count is at least 1. The result is truncated: 80 and 81 give
    // 80.
    return static_cast<int>(sum / count);
}

void DeviceLink::ResetBattery() {
    battery_.BatteryLevel = -1;
    battery_.BatteryHistoryCount = 0;
    battery_.Charged = false;
}

void DeviceLink::SetCharging(bool charging) {
    // Each charging report restarts the timeout here, while the frame in Tag returns to 1 only on
    // a change of state, so repeated reports do not restart the animation.
    battery_.ChargeTickCount = 0;
    if (TimerBatteryCharger.Enabled() != charging) {
        TimerBatteryCharger.Tag = 1;
        TimerBatteryCharger.SetEnabled(charging);
    }
}

int DeviceLink::BatteryPictureIndex() const {
    if (TimerBatteryCharger.Enabled())
        return static_cast<int>(std::clamp<std::intptr_t>(TimerBatteryCharger.Tag, 1, kBatteryFrames));
    const int level = battery_.BatteryLevel;
    const int empty = env_.BatteryEmpty;
    const int full = env_.BatteryFull;
    if (level < 0) return 0;
    if (level <= empty) return 1;
    if (level >= full) return kBatteryFrames;
    // Here empty < level < full, so the divisor is positive and the result stays within
    // 1..kBatteryFrames. With limits 0 and 100, level 50 and 4 frames it is 1 + 200 / 100 = 3.
    return 1 + (kBatteryFrames * (level - empty)) / (full - empty);
}

void DeviceLink::RefreshBattery() {
    if (host_.BatteryDisplayExists()) {
        const int low = std::min<int>(profiles_.Displayed().BatteryLowLevel, 5);
        // Maps low 0..5 to 5..30 in steps of 5: low 2 gives 90 / 6 = 15.
        host_.SetBatteryGauge((low * 30 + 30) / 6, battery_.BatteryLevel);
        host_.ShowBatteryPicture(BatteryPictureFile(BatteryPictureIndex()));
    }
    host_.BatteryChanged();
}

void DeviceLink::TimerBatteryChargerTimer() {
    ++battery_.ChargeTickCount;
    const Millis interval = std::max<Millis>(1, TimerBatteryCharger.Interval());
    // With a 500 ms interval the limit is 5, so the sixth tick without a new charging report stops
    // the animation and sets the level back to -1.
    if (battery_.ChargeTickCount > 2000 / interval + 1) {
        TimerBatteryCharger.SetEnabled(false);
        battery_.ChargeTickCount = 0;
        ResetBattery();
    } else {
        TimerBatteryCharger.Tag = TimerBatteryCharger.Tag >= kBatteryFrames ? 1 : TimerBatteryCharger.Tag + 1;
    }
    RefreshBattery();
}

}  // namespace talvaron
