// The general settings of a profile, on the button page: the mouse's report rate and the system
// pointer settings that go with the profile (enhanced pointer precision, pointer speed,
// double-click speed, wheel scroll lines and the one-page choice). The controls only edit the
// displayed profile; ApplyPointerSettings hands the pointer settings to the system when the
// profile is applied.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "device/profile_table.h"
#include "records/records.h"
#include "platform/pointer_settings.h"
#include "skin/skin.h"

namespace talvaron {

// --- the controls' scales and the stored values

inline constexpr int kPointerSpeedPositionMin = -4, kPointerSpeedPositionMax = 5;
inline constexpr int kDoubleClickPositionMin = 0, kDoubleClickPositionMax = 9;
inline constexpr int kScrollLinesMin = 1, kScrollLinesMax = 10;

// The system pointer speed (1..20) stored for pointer speed positions -4..5.
inline constexpr std::array<int, 10> kPointerSpeedOfPosition = {1, 4, 6, 8, 10, 12, 14, 16, 18, 20};
// The double-click time in milliseconds stored for double-click positions 0..9.
inline constexpr std::array<int, 10> kDoubleClickTimeOfPosition = {200, 270, 340, 410, 480, 550, 620, 690, 760, 900};

// Control position -> stored pointer speed; positions beyond the ends store the end values.
constexpr int PointerSpeedFromPosition(int v) {
    if (v <= kPointerSpeedPositionMin) return 1;
    if (v >= kPointerSpeedPositionMax) return 20;
    return 2 * v + 10;
}
// Stored pointer speed -> control position: (s - 10) / 2 truncated toward zero, so 7 shows -1.
constexpr int PointerSpeedToPosition(int s) {
    if (s <= 1) return kPointerSpeedPositionMin;
    if (s >= 20) return kPointerSpeedPositionMax;
    return (s - 10) / 2;
}
// Control position -> stored double-click time.
constexpr int DoubleClickTimeFromPosition(int v) {
    if (v <= kDoubleClickPositionMin) return 200;
    if (v >= kDoubleClickPositionMax) return 900;
    return 70 * v + 200;
}
// Stored double-click time -> control position, rounding down: 555 ms shows 5.
constexpr int DoubleClickTimeToPosition(int t) {
    if (t <= 200) return kDoubleClickPositionMin;
    if (t >= 900) return kDoubleClickPositionMax;
    return (t - 200) / 70;
}

// The report-rate radio shown for a stored code: a code the mouse does not know shows "500Hz".
const char* ReportRateItem(std::uint8_t code);

// Hands the profile's pointer settings to the system. Each setting is read first and written only
// when it differs; a setting whose stored value is out of range, or whose reading fails, is
// skipped and the others still go through. The system's values never flow back into the profile.
// With the one-page choice on, the wheel is set to scroll a page per notch instead of lines.
void ApplyPointerSettings(const DeviceProfile& profile, PointerSettings& pointer);

class GeneralSettings {
public:
    struct Environment {
        TSkin& Page;             // the button page
        ProfileTable& Profiles;  // the page edits the displayed profile
        // Shows the active DPI level on both pages; runs after the report rate is shown.
        std::function<void()> ShowDpiLevels;
    };

    explicit GeneralSettings(Environment env);
    GeneralSettings(const GeneralSettings&) = delete;
    GeneralSettings& operator=(const GeneralSettings&) = delete;

    // A click on the button page; false when the item is not one of the general settings.
    bool PageClick(const TSkinButton& button);
    // Checks the report-rate radio of the displayed profile, then shows the DPI levels.
    void ShowReportRate();
    // Fills the pointer, double-click and scroll controls from the displayed profile.
    void ShowPointerSettings();

private:
    DeviceProfile& Displayed() { return env_.Profiles.Displayed(); }
    void ShowScrollChoice(bool onePage);

    Environment env_;
};

}  // namespace talvaron
