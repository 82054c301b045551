/*
 * Turns a battery view into the tray's texts and decides when the low-battery message is due.
 * Tooltip and message format the level through the same function, so they write it alike. The
 * notice keeps an armed flag between updates, so a level that wavers around the threshold does not
 * repeat the message.
 */
#include "app/battery_notice.h"

#include <string>

namespace talvaron {

std::u16string BatteryPercentText(int percent) {
    std::u16string text;
    for (const char c : std::to_string(percent)) text += static_cast<char16_t>(c);
    return text + u" %";
}

std::u16string LowBatteryMessage(std::u16string pattern, int percent) {
    const std::u16string level = BatteryPercentText(percent);
    const std::size_t at = pattern.find(u"%s");
    if (at == std::u16string::npos) return pattern + u" " + level;
    return pattern.replace(at, 2, level);
}

std::u16string BatteryLine(const BatteryView& view, const std::u16string& chargingWord,
                           const std::u16string& chargedWord) {
    if (view.Charging) return chargingWord;
    if (view.Charged) return chargedWord;
    if (view.Percent >= 0) return BatteryPercentText(view.Percent);
    return {};
}

bool LowBatteryNotice::Update(const BatteryView& view) {
    if (threshold_ <= 0) return false;
    if (view.Charging || view.Charged) {
        armed_ = true;
        return false;
    }
    if (view.Percent < 0) return false;
    // With a threshold of 20 the notice fires at 20 or below and is armed again at 30; 21 to 29
    // leaves the flag as it is.
    if (view.Percent >= threshold_ + kLowBatteryRearmRise) {
        armed_ = true;
        return false;
    }
    if (!armed_ || view.Percent > threshold_) return false;
    armed_ = false;
    return true;
}

}  // namespace talvaron
