// The battery as the tray shows it: the tooltip's second line, and when the user is told that the
// mouse needs charging.
#pragma once

#include <string>

namespace talvaron {

// What the battery display shows at a moment.
struct BatteryView {
    bool Charging = false;  // the charging animation runs
    bool Charged = false;   // the mouse reported a full charge, no reading since
    int Percent = -1;       // the level as the gauge shows it; -1 = no reading
};

// The level as the tray writes it: "27 %".
std::u16string BatteryPercentText(int percent);

// The low-battery message: the pattern with its "%s" replaced by the level (appended when the
// pattern has none).
std::u16string LowBatteryMessage(std::u16string pattern, int percent);

// The tooltip's second line: the charging word, the charged word or the level; empty without a
// reading.
std::u16string BatteryLine(const BatteryView& view, const std::u16string& chargingWord,
                           const std::u16string& chargedWord);

// The low-battery notification is given once, when the level first falls to or below the
// threshold, and again only after the mouse has been charging or the level has risen
// kLowBatteryRearmRise points above the threshold. A threshold of 0 or less never gives it.
inline constexpr int kLowBatteryRearmRise = 10;

class LowBatteryNotice {
public:
    explicit LowBatteryNotice(int thresholdPercent) : threshold_(thresholdPercent) {}
    // Follows the display; true when the notification is due now.
    bool Update(const BatteryView& view);
    // The notification that Update called for could not be shown: it is due again.
    void NotShown() { armed_ = true; }

private:
    int threshold_;
    bool armed_ = true;
};

}  // namespace talvaron
