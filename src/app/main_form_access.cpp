// The main window to screen readers: names for the controls that are only pictures, and which
// radio buttons are page tabs.
#include <string_view>

#include "app/language_tables.h"
#include "app/main_form.h"
#include "platform/text.h"

namespace talvaron {

namespace {

// Pictures that name a text of the language tables, or a setting whose label names it.
struct PictureName {
    std::string_view item;
    int text;
};
constexpr PictureName kPictureNames[] = {
    {"BUTTON_EXIT", kTextCloseControl},
    {"BUTTON_MIN", kTextMinimiseControl},
    {"Help", kTextHelpControl},
    {"WWW", kTextWebsiteControl},
    {"Battery", kTextBatteryGauge},
    {"BreathLightColor", kTextLightColourSwatch},
    {"Radio scrollspeed_ON_OFF", kTextScrollByLines},
    {"Radio one page", kTextScrollOnePage},
    {"Slider Pointer Speed", kTextPointerSpeed},
    {"Spin Pointer Speed", kTextPointerSpeed},
    {"Slider Double Click Speed", kTextDoubleClickSpeed},
    {"Spin Double Click Speed", kTextDoubleClickSpeed},
    {"Scroll speed", kTextScrollSpeed},
    {"Spin scroll speed", kTextScrollSpeed},
    {"Enhance pointer precision", kTextEnhancePointerPrecision},
    {"Light", kTextBrightness},
    {"Breath Speed", kTextBreathingSpeed},
    {"Standard Mode", kTextSteadyLight},
    {"Breath Mode", kTextBreathingLight},
    {"BreathLightFunc", kTextDpiIndicatorCaption},
};

// Numbered pictures: "DPIColor3", "DPICheck3", "LightLv2". A text with "%s" takes the number;
// one without it is followed by the number (the steps beside a slider: "Brightness 2").
struct NumberedName {
    std::string_view prefix;
    int text;
};
constexpr NumberedName kNumberedNames[] = {
    {"DPIColor", kTextDpiColourSwatch},
    {"DPICheck", kTextDpiLevelOn},
    {"DPI", kTextDpiLevelValue},
    {"LightLv", kTextBrightness},
    {"BreathSpeed", kTextBreathingSpeed},
};

// The number after `prefix` in `name`, as written; empty unless the rest is all digits. The
// labels beside the swatches, "DPIColorMode3", read their captions and so have none.
std::string_view NumberAfter(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return {};
    const std::string_view rest = name.substr(prefix.size());
    return rest.find_first_not_of("0123456789") == std::string_view::npos ? rest : std::string_view{};
}

}  // namespace

std::u16string TForm1::AccessibleNameOf(const TSkinButton& b) const {
    for (const PictureName& p : kPictureNames)
        if (b.Name == p.item) return LanguageText(p.text);
    // The report rates: "125Hz" reads "125 Hz".
    if (b.Name.size() > 2 && b.Name.compare(b.Name.size() - 2, 2, "Hz") == 0)
        return Utf8ToUtf16(b.Name.substr(0, b.Name.size() - 2) + " Hz");
    for (const NumberedName& n : kNumberedNames) {
        const std::string_view number = NumberAfter(b.Name, n.prefix);
        if (number.empty()) continue;
        std::u16string text = LanguageText(n.text);
        const std::u16string digits = Utf8ToUtf16(std::string(number));
        if (const std::size_t at = text.find(u"%s"); at != std::u16string::npos)
            text.replace(at, 2, digits);
        else
            text += u" " + digits;
        return text;
    }
    return {};
}

void TForm1::PrepareAccessibility() {
    Keys.AccessibleName = [this](const TSkin&, const TSkinButton& b) { return AccessibleNameOf(b); };
    Keys.PageTabs = {"Button Page", "DPI Page"};
    for (int k = 1; k <= 5; ++k) Keys.PageTabs.push_back("Profile" + std::to_string(k));
}

}  // namespace talvaron
