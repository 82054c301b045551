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
};

}  // namespace

std::u16string TForm1::AccessibleNameOf(const TSkinButton& b) const {
    for (const PictureName& p : kPictureNames)
        if (b.Name == p.item) return LanguageText(p.text);
    // The report rates: "125Hz" reads "125 Hz".
    if (b.Name.size() > 2 && b.Name.compare(b.Name.size() - 2, 2, "Hz") == 0)
        return Utf8ToUtf16(b.Name.substr(0, b.Name.size() - 2) + " Hz");
    // The DPI levels' colours: "DPIColor3" (not the labels beside them, "DPIColorMode3", which
    // read their captions).
    if (b.Name.rfind("DPIColor", 0) == 0 && b.Name.size() > 8 &&
        b.Name.find_first_not_of("0123456789", 8) == std::string::npos) {
        std::u16string text = LanguageText(kTextDpiColourSwatch);
        const std::size_t at = text.find(u"%s");
        if (at != std::u16string::npos) text.replace(at, 2, Utf8ToUtf16(b.Name.substr(8)));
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
