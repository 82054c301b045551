#include "pages/general_settings.h"

#include <string_view>

namespace talvaron {

namespace {

static_assert(PointerSpeedToPosition(7) == -1 && PointerSpeedFromPosition(-1) == 8);
static_assert(DoubleClickTimeToPosition(555) == 5 && DoubleClickTimeFromPosition(5) == 550);
constexpr bool TablesMatchTheConversions() {
    for (int v = kPointerSpeedPositionMin; v <= kPointerSpeedPositionMax; ++v)
        if (kPointerSpeedOfPosition[v - kPointerSpeedPositionMin] != PointerSpeedFromPosition(v) ||
            PointerSpeedToPosition(PointerSpeedFromPosition(v)) != v)
            return false;
    for (int v = kDoubleClickPositionMin; v <= kDoubleClickPositionMax; ++v)
        if (kDoubleClickTimeOfPosition[v] != DoubleClickTimeFromPosition(v) ||
            DoubleClickTimeToPosition(DoubleClickTimeFromPosition(v)) != v)
            return false;
    return true;
}
static_assert(TablesMatchTheConversions());

struct RateItem {
    const char* item;
    std::uint8_t code;
};
constexpr RateItem kRateItems[] = {{"125Hz", kRate125}, {"250Hz", kRate250}, {"500Hz", kRate500}, {"1000Hz", kRate1000}};

// A setting shown on a slider and a spin field that always show the same position.
struct PairedControls {
    const char* slider;
    const char* spin;
    int (*position)(const DeviceProfile&);  // what the controls show for the stored value
    void (*store)(DeviceProfile&, int);     // what a position stores
};
constexpr PairedControls kPairs[] = {
    {"Slider Pointer Speed", "Spin Pointer Speed",
     [](const DeviceProfile& p) { return PointerSpeedToPosition(p.PointerSpeed); },
     [](DeviceProfile& p, int v) { p.PointerSpeed = PointerSpeedFromPosition(v); }},
    {"Slider Double Click Speed", "Spin Double Click Speed",
     [](const DeviceProfile& p) { return DoubleClickTimeToPosition(p.DoubleClickTime); },
     [](DeviceProfile& p, int v) { p.DoubleClickTime = DoubleClickTimeFromPosition(v); }},
    // Scroll lines are shown as they are stored.
    {"Scroll speed", "Spin scroll speed", [](const DeviceProfile& p) { return static_cast<int>(p.WheelScrollLines); },
     [](DeviceProfile& p, int v) { p.WheelScrollLines = v; }},
};

constexpr char kPrecisionItem[] = "Enhance pointer precision";
// The scroll mode is a pair of boxes, exactly one of them checked: one page per wheel notch, or
// the number of lines set with the scroll speed.
constexpr char kOnePageItem[] = "Radio one page";
constexpr char kLinesItem[] = "Radio scrollspeed_ON_OFF";

}  // namespace

const char* ReportRateItem(std::uint8_t code) {
    switch (code) {
        case kRate125:
            return "125Hz";
        case kRate250:
            return "250Hz";
        case kRate1000:
            return "1000Hz";
        default:
            return "500Hz";
    }
}

void ApplyPointerSettings(const DeviceProfile& profile, PointerSettings& pointer) {
    // Enhanced pointer precision is the system's mouse acceleration; the two thresholds stay.
    const bool precision = profile.EnhancePointerPrecision != 0;
    MouseParams mouse;
    if (pointer.GetMouse(mouse) && (mouse.Acceleration != 0) != precision) {
        mouse.Acceleration = precision ? 1 : 0;
        pointer.SetMouse(mouse);
    }
    const int speed = profile.PointerSpeed;
    if (speed >= 1 && speed <= 20) {
        int now = 0;
        if (pointer.GetMouseSpeed(now) && now != speed) pointer.SetMouseSpeed(speed);
    }
    const int doubleClick = profile.DoubleClickTime;
    if (doubleClick >= 200 && doubleClick <= 900 && pointer.DoubleClickTime() != doubleClick)
        pointer.SetDoubleClickTime(doubleClick);
    const int lines = profile.ScrollOnePage != 0 ? kWheelPageScroll : static_cast<int>(profile.WheelScrollLines);
    if (lines == kWheelPageScroll || (lines >= kScrollLinesMin && lines <= kScrollLinesMax)) {
        int now = 0;
        if (pointer.GetWheelScrollLines(now) && now != lines) pointer.SetWheelScrollLines(lines);
    }
}

GeneralSettings::GeneralSettings(Environment env) : env_(std::move(env)) {
    // The lines box is the one-page box's partner: a box too, so that it keeps its checked look.
    env_.Page.SetRadioGroup(kLinesItem, -1);
}

bool GeneralSettings::PageClick(const TSkinButton& button) {
    const std::string_view name = button.Name;
    for (const RateItem& r : kRateItems)
        if (name == r.item) {
            Displayed().ReportRate = r.code;
            return true;
        }
    if (name == kPrecisionItem) {
        Displayed().EnhancePointerPrecision = button.Checked ? 1 : 0;
        return true;
    }
    for (const PairedControls& c : kPairs) {
        if (name == c.slider) {
            c.store(Displayed(), button.Slider.Value);
            env_.Page.SetSpinValue(c.spin, button.Slider.Value, u"");
            return true;
        }
        if (name == c.spin) {
            c.store(Displayed(), button.Spin.Value);
            env_.Page.SetSliderValue(c.slider, button.Spin.Value);
            return true;
        }
    }
    if (name == kOnePageItem || name == kLinesItem) {
        // Only the one-page box decides: a click on the lines box changes nothing and puts its tick
        // back, so that exactly one of the pair stays ticked.
        const bool onePage = env_.Page.IsButtonChecked(kOnePageItem);
        ShowScrollChoice(onePage);
        Displayed().ScrollOnePage = onePage ? 1 : 0;
        return true;
    }
    return false;
}

void GeneralSettings::ShowReportRate() {
    env_.Page.SetButtonChecked(ReportRateItem(Displayed().ReportRate), true);
    if (env_.ShowDpiLevels) env_.ShowDpiLevels();
}

void GeneralSettings::ShowPointerSettings() {
    const DeviceProfile& p = Displayed();
    env_.Page.SetButtonChecked(kPrecisionItem, p.EnhancePointerPrecision != 0);
    for (const PairedControls& c : kPairs) {
        const int v = c.position(p);
        env_.Page.SetSliderValue(c.slider, v);
        env_.Page.SetSpinValue(c.spin, v, u"");
    }
    ShowScrollChoice(p.ScrollOnePage != 0);
}

void GeneralSettings::ShowScrollChoice(bool onePage) {
    env_.Page.SetButtonChecked(kOnePageItem, onePage);
    env_.Page.SetButtonChecked(kLinesItem, !onePage);
}

}  // namespace talvaron
