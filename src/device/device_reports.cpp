// The mouse's own reports: confirmation of a profile write, battery and charging, DPI level.
#include <algorithm>

#include "device/device_link.h"

namespace talvaron {

// Picture indices count from 1 but file numbers from 0, so index 1 gives "BatteryState0.bmp".
// Index 0 stands for an unknown level.
std::string BatteryPictureFile(int index) {
    if (index <= 0 || index > kBatteryFrames) return "BatteryStateNone.bmp";
    return "BatteryState" + std::to_string(index - 1) + ".bmp";
}

// Works on the report that HidCtrlDeviceData has just copied in: byte 0 selects the branch, byte 1
// is the value. The last comparison must be reached from each branch, because clearing AckPending
// is what ends the wait in SendCommand; an early return would turn an echoed command into a
// timeout.
void DeviceLink::HandleDeviceReport() {
    const std::uint8_t kind = Transport.DeviceReport[0];
    const std::uint8_t v = Transport.DeviceReport[1];
    if (kind == kReportConfirm) {
        Resend.ResendPending = false;
    } else if (kind == kReportBattery) {
        if (v == 0) {
            // The picture follows at the next animation tick; the rest of the program learns now.
            SetCharging(true);
            host_.BatteryChanged();
        } else if (TimerBatteryCharger.Enabled() && v == 255) {
            // The order matters: stopping the timer makes BatteryPictureIndex use the level again
            // instead of the animation frame, and ResetBattery wipes the level and Charged, so
            // both are set after it.
            SetCharging(false);
            ResetBattery();
            Battery.BatteryLevel = env_.BatteryFull;
            Battery.Charged = true;
            RefreshBattery();
        } else if (env_.BatteryValidMin <= v && v <= env_.BatteryValidMax) {
            Battery.Charged = false;
            Battery.BatteryLevel = AddBatterySample(v);
            RefreshBattery();
        }
    } else if (kind == kReportDpi) {
        DeviceProfile& current = profiles_.Current();
        // A level that arrives while the table is busy is not remembered in LastDeviceDpi either,
        // so the same level is still taken when the mouse reports it again later.
        if (!profiles_.ProfilesBusy && v < kDpiLevelCount && v != env_.LastDeviceDpi) {
            env_.LastDeviceDpi = v;
            host_.SaveDeviceDpi(v);
            if (current.DpiLevel != v) {
                current.DpiLevel = v;
                if (ProfileTable::ValidIndex(profiles_.CurrentProfile) == ProfileTable::ValidIndex(profiles_.DisplayedProfile))
                    host_.RefreshDpiPage();
            }
        }
        // Tested for repeated levels too: the resend is settled as soon as the mouse reports the
        // level the profile holds.
        if (v == current.DpiLevel) Resend.ResendPending = false;
    }
    if (kind == Transport.LastCommand[0]) Transport.AckPending = false;
}

// Returns the mean of the newest samples. The history fills up first; once full, the oldest sample
// is shifted out. With room for them, 100, 104 and 109 give 313 / 3 = 104. At least one sample is
// present by then, so the division is never by zero.
int DeviceLink::AddBatterySample(int v) {
    auto& h = Battery.BatteryHistory;
    const auto value = static_cast<std::uint16_t>(std::clamp(v, 0, 0xFFFF));
    int& count = Battery.BatteryHistoryCount;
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
    return static_cast<int>(sum / count);
}

void DeviceLink::ResetBattery() {
    Battery.BatteryLevel = -1;
    Battery.BatteryHistoryCount = 0;
    Battery.Charged = false;
}

// The tick count restarts on each call, so repeated charging reports keep the timeout in
// TimerBatteryChargerTimer from running out. The frame in Tag restarts only when the state
// changes, which keeps the animation running smoothly.
void DeviceLink::SetCharging(bool charging) {
    Battery.ChargeTickCount = 0;
    if (TimerBatteryCharger.Enabled() != charging) {
        TimerBatteryCharger.Tag = 1;
        TimerBatteryCharger.SetEnabled(charging);
    }
}

int DeviceLink::BatteryPictureIndex() const {
    if (TimerBatteryCharger.Enabled())
        return static_cast<int>(std::clamp<std::intptr_t>(TimerBatteryCharger.Tag, 1, kBatteryFrames));
    const int level = Battery.BatteryLevel;
    const int empty = env_.BatteryEmpty;
    const int full = env_.BatteryFull;
    if (level < 0) return 0;
    if (level <= empty) return 1;
    if (level >= full) return kBatteryFrames;
    // The level lies strictly between empty and full here, so the divisor is positive and the
    // result stays within 1..kBatteryFrames. With 5 frames, empty 100 and full 200, level 150
    // gives 1 + 250 / 100 = 3.
    return 1 + (kBatteryFrames * (level - empty)) / (full - empty);
}

void DeviceLink::RefreshBattery() {
    if (host_.BatteryDisplayExists()) {
        const int low = std::min<int>(profiles_.Displayed().BatteryLowLevel, 5);
        // The factory setting 2 gives (60 + 30) / 6 = 15; the cap of 5 keeps the mark at 30 or
        // below.
        host_.SetBatteryGauge((low * 30 + 30) / 6, Battery.BatteryLevel);
        host_.ShowBatteryPicture(BatteryPictureFile(BatteryPictureIndex()));
    }
    host_.BatteryChanged();
}

void DeviceLink::TimerBatteryChargerTimer() {
    ++Battery.ChargeTickCount;
    const Millis interval = std::max<Millis>(1, TimerBatteryCharger.Interval());
    // About two seconds without a new charging report end the charging state. An interval of 500
    // ms allows 2000 / 500 + 1 = 5 ticks, and the sixth resets the battery to unknown.
    if (Battery.ChargeTickCount > 2000 / interval + 1) {
        TimerBatteryCharger.SetEnabled(false);
        Battery.ChargeTickCount = 0;
        ResetBattery();
    } else {
        TimerBatteryCharger.Tag = TimerBatteryCharger.Tag >= kBatteryFrames ? 1 : TimerBatteryCharger.Tag + 1;
    }
    RefreshBattery();
}

}  // namespace talvaron
