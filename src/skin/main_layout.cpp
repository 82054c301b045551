/*
 * Sets up the named buttons of a skin in code: text styles, radio groups, spins, sliders, swatches
 * and pictures. Three entry points each take a TSkin, one for the main window and one for each of
 * two pages, and share the small helpers at the top. Nothing is stored here, so every setting goes
 * into the skin passed in, and the names must match that skin's own spelling, spaces included.
 */
#include "skin/main_layout.h"

#include <string>

#include "platform/text.h"

namespace talvaron {

namespace {

constexpr Color kWhite = 0xFFFFFF;
constexpr Color kSilver = 0xC0C0C0;
constexpr int kLeft = -1, kCentre = 0, kRight = 1;

std::string Numbered(const char* word, int n) { return word + std::to_string(n); }

// Passes empty text and the disable flag, so callers choose only alignment and size.
void Caption(TSkin& s, const std::string& name, int align = kLeft, int size = 8) {
    s.SetTextStyle(name, {.text = u"", .align = align, .fontSize = size, .color = kWhite, .disable = true});
}

// The two pages pass different group numbers because each numbers its other radio groups
// differently: 0 is taken by the report rates on one, 1 by the light modes on the other.
void ModeItems(TSkin& s, int group) {
    for (int n = 1; n <= 6; ++n) {
        std::string name = Numbered("Mode", n);
        s.SetRadioGroup(name, group);
        s.SetTextStyle(name, {.text = u"", .align = kCentre, .fontSize = 8, .color = kWhite});
        // Set after the style, which carries an empty text. Mode1 shows kDpiValues[0] and Mode6
        // kDpiValues[5], so that table needs at least six entries.
        s.SetButtonText(name, Utf8ToUtf16(std::to_string(kDpiValues[n - 1])));
    }
}

}  // namespace

std::string MouseImageFile(int n) { return "MouseImage" + std::to_string(n) + ".jpg"; }

void ConfigureButtonPage(TSkin& s, const std::filesystem::path& skinsFolder) {
    for (int n = 1; n <= 13; ++n) {
        std::string name = Numbered("Btn", n);
        if (const TSkinButton* b = s.FindButton(name)) {
            // A copy, so moving its left edge leaves the button's own rectangle alone. A left edge
            // of 10 becomes 32 while the right edge stays, making the text area 22 narrower.
            PixelRect text = b->Main.Rect;
            text.left += 22;
            s.SetTextStyle(name, {.text = u"", .align = kLeft, .fontSize = 8, .color = kWhite, .textRect = text});
            s.LinkExtraArea(name, Numbered("BtnExt", n));
        }
    }
    if (const TSkinButton* view = s.FindButton("MouseImage")) {
        s.SetButtonActive("MouseImage", false);
        // All thirteen buttons show their pictures in this one rectangle, that of MouseImage:
        // number 0 normally, the button's own number for over and down.
        const PixelRect rect = view->Main.Rect;
        const std::filesystem::path folder = skinsFolder / "MouseImage";
        for (int n = 1; n <= 13; ++n)
            s.SetButtonPictures(Numbered("Btn", n), {.folder = folder,
                                                     .normal = MouseImageFile(0),
                                                     .over = MouseImageFile(n),
                                                     .down = MouseImageFile(n),
                                                     .rect = rect});
    }
    s.SetRadioGroups({"125Hz", "250Hz", "500Hz", "1000Hz"}, 0);
    for (const char* name : {"ReportRateCaption", "Lower Power", "Moderate Power", "High Power"}) Caption(s, name);
    s.SetRadioGroup("Enhance pointer precision", -1);
    // The spin and the slider below show one setting, so their range and start value must be
    // changed together; the same holds for the two pairs that follow.
    s.SetupSpin("Spin Pointer Speed", {.min = -4, .max = 5, .value = 0});
    s.SetupSlider("Slider Pointer Speed", -4, 5, 0, false);
    Caption(s, "EnhancePointCaption");
    Caption(s, "PointSpeedCaption");
    s.SetupSpin("Spin Double Click Speed", {.min = 0, .max = 9, .value = 0});
    s.SetupSlider("Slider Double Click Speed", 0, 9, 0, true);
    Caption(s, "DoubleClickSpeedCaption");
    s.SetupSpin("Spin scroll speed", {.min = 1, .max = 10, .value = 3});
    s.SetupSlider("Scroll speed", 1, 10, 3, false);
    s.SetRadioGroup("Radio one page", -1);
    Caption(s, "ScrollSpeedCaption");
    s.SetColorSwatch("BreathLightColor");
    Caption(s, "DPIModeCaption");
    ModeItems(s, 1);
}

void ConfigureDpiPage(TSkin& s) {
    for (int n = 1; n <= 6; ++n) s.SetRadioGroup(Numbered("DPICheck", n), -1);
    ModeItems(s, 0);
    Caption(s, "DPIModeCaption", kRight);
    for (int n = 1; n <= 6; ++n) {
        std::string spin = Numbered("DPI", n);
        if (s.FindButton(spin)) {
            // Each spin starts on its own step: DPI1 at 0, DPI6 at 5, which is also the maximum.
            s.SetupSpin(spin, {.min = 0, .max = 5, .value = n - 1, .showNumber = false});
            s.SetButtonColors(spin, kWhite, 0x1FFFFFFF, false);
        }
        s.SetColorSwatch(Numbered("DPIColor", n));
    }
    s.SetRadioGroup("BreathLightFunc", -1);
    s.SetColorSwatch("BreathLightColor");
    Caption(s, "BreathLighFuncCaption", kLeft);
    Caption(s, "DPIColorCaption", kRight);
    for (int n = 1; n <= 5; ++n) Caption(s, Numbered("DPIColorMode", n), kCentre);
    s.SetRadioGroups({"Standard Mode", "Breath Mode"}, 1);
    // Four positions, 0 to 3, one for each LightLv button below; Breath Speed is paired with its
    // buttons in the same way.
    s.SetupSlider("Light", 0, 3, 0, false);
    s.SetRadioGroups({"LightLv0", "LightLv1", "LightLv2", "LightLv3"}, 2);
    Caption(s, "BrightnessCaption", kRight);
    s.SetupSlider("Breath Speed", 0, 3, 0, false);
    s.SetRadioGroups({"BreathSpeed0", "BreathSpeed1", "BreathSpeed2", "BreathSpeed3"}, 3);
    Caption(s, "BreathingCaption", kRight);
}

void ConfigureMainSkin(TSkin& s, int batteryEmpty, int batteryFull, bool languageEnabled) {
    // These names have spaces around the number, as in "Profile 1 name", unlike "Profile1", so
    // Numbered does not fit.
    for (int n = 1; n <= 5; ++n) s.SetButtonEnabled("Profile " + std::to_string(n) + " name", false);
    s.SetRadioGroups({"Profile1", "Profile2", "Profile3", "Profile4", "Profile5"}, 0);
    s.SetRadioGroups({"Button Page", "DPI Page"}, 1);
    s.SetupGauge("Battery", {.min = batteryEmpty, .max = batteryFull, .value = -1, .showText = true});
    s.SetStatic("BatteryImage");
    // The flag is inverted here: languageEnabled false gives disable true.
    s.SetTextStyle("Language", {.text = u"", .align = kLeft, .fontSize = 8, .color = kSilver, .disable = !languageEnabled});
    for (const char* name : {"BUTTON_OK", "BUTTON_CANCEL", "BUTTON_APPLY", "Save", "Load", "Reset", "Reset All",
                             "Button Page", "DPI Page"})
        s.SetTextStyle(name, {.text = u"", .align = kCentre, .fontSize = 10, .color = kWhite});
    for (int n = 1; n <= 5; ++n) s.SetTextStyle(Numbered("Profile", n), {.text = u"", .align = kCentre, .fontSize = 8, .color = kWhite});
}

}  // namespace talvaron
