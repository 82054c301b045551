#include "pages/dpi_page.h"

#include <algorithm>

#include "device/device_profile.h"
#include "platform/text.h"
#include "records/text_ids.h"
#include "skin/main_layout.h"

namespace talvaron {

namespace {

constexpr int kLevels = static_cast<int>(kDpiLevelCount);
constexpr int kSteps = 4;  // brightness and breathing speed 0..3

std::string Numbered(const char* word, int n) { return word + std::to_string(n); }

// Values of a foreign profile file beyond the ranges show as the nearest value the mouse takes.
int ShownDpiIndex(std::uint8_t index) { return std::min<int>(index, static_cast<int>(kDpiValues.size()) - 1); }
// Keeps a stored level usable as an index into DpiLevels: a value of 9 becomes 5, the last of the
// six levels.
int ValidLevel(std::uint8_t level) { return std::min<int>(level, kLevels - 1); }

// The three components of a level's or a profile's colour.
struct ColourOf {
    std::uint8_t& red;
    std::uint8_t& green;
    std::uint8_t& blue;
    Color Screen() const { return MakeColor(ComponentToScreen(red), ComponentToScreen(green), ComponentToScreen(blue)); }
    void Store(Color c) const {
        red = ScreenToComponent(RedOf(c));
        green = ScreenToComponent(GreenOf(c));
        blue = ScreenToComponent(BlueOf(c));
    }
};
ColourOf LevelColour(DeviceProfile& p, int level) {
    DpiLevelEntry& e = p.DpiLevels[level];
    return {e.Red, e.Green, e.Blue};
}
ColourOf ProfileColour(DeviceProfile& p) { return {p.ProfileColor[0], p.ProfileColor[1], p.ProfileColor[2]}; }

// A radio group that shows no step at all (a value beyond its steps): every radio of it is
// unchecked, which checking another radio of the group cannot do.
void UncheckRadios(TSkin& skin, const char* word, int first, int last) {
    std::vector<std::string> names;
    for (int k = first; k <= last; ++k) names.push_back(Numbered(word, k));
    skin.UncheckAll(names);
}

}  // namespace

DpiPage::DpiPage(Environment env) : env_(std::move(env)) {}

// Compares whole names, so "DPIColor1" is never taken for a "DPI" item. Numbers start at 1, which
// leaves 0 free to mean no match in the callers' if conditions; they subtract 1 to get the array
// index.
int DpiPage::LevelItem(const std::string& name, const char* word) {
    for (int n = 1; n <= kLevels; ++n)
        if (name == Numbered(word, n)) return n;
    return 0;
}

// ---- clicks

bool DpiPage::Click(const TSkinButton& button) {
    const std::string& name = button.Name;
    DeviceProfile& p = env_.Profiles.Displayed();
    if (int n = LevelItem(name, "Mode")) {
        SelectLevel(n - 1);
    } else if (int n = LevelItem(name, "DPICheck")) {
        p.DpiLevels[n - 1].Enabled = button.Checked ? 1 : 0;
        ShowDpiLevels();
    } else if (int n = LevelItem(name, "DPI")) {
        // A new DPI for a level also makes that level the active one.
        p.DpiLevels[n - 1].DpiIndex = static_cast<std::uint8_t>(std::clamp(button.Spin.Value, 0, kLevels - 1));
        ShowDpiValues();
        SelectLevel(n - 1);
    } else if (int n = LevelItem(name, "DPIColor")) {
        PickColour(n - 1);
    } else if (name == "BreathLightFunc") {
        env_.DpiIndicator = button.Checked ? 1 : 0;
        ShowLightColours();
    } else if (name == "BreathLightColor") {
        PickColour(-1);
    } else if (name == "Standard Mode" || name == "Breath Mode") {
        p.LightMode = name == "Breath Mode" ? 1 : 0;
    } else if (name == "Light") {
        p.Brightness = static_cast<std::uint8_t>(std::clamp(button.Slider.Value, 0, kSteps - 1));
        ShowBrightness(p.Brightness);
    } else if (name == "Breath Speed") {
        p.BreathSpeed = static_cast<std::uint8_t>(std::clamp(button.Slider.Value, 0, kSteps - 1));
        ShowBreathSpeed(p.BreathSpeed);
    } else {
        for (int k = 0; k < kSteps; ++k) {
            if (name == Numbered("LightLv", k)) {
                p.Brightness = static_cast<std::uint8_t>(k);
                ShowBrightness(k);
                return true;
            }
            if (name == Numbered("BreathSpeed", k)) {
                p.BreathSpeed = static_cast<std::uint8_t>(k);
                ShowBreathSpeed(k);
                return true;
            }
        }
        return false;
    }
    return true;
}

bool DpiPage::ButtonPageClick(const TSkinButton& button) {
    if (int n = LevelItem(button.Name, "Mode")) {
        SelectLevel(n - 1);
        return true;
    }
    if (button.Name == "BreathLightColor") {
        PickColour(-1);
        return true;
    }
    return false;
}

// Expects an index of 0 to 5 and does not look at Enabled; choosing a level that is off is
// prevented by its disabled radio.
void DpiPage::SelectLevel(int level) {
    env_.Profiles.Displayed().DpiLevel = static_cast<std::uint8_t>(level);
    ShowDpiLevels();
}

// ---- display

void DpiPage::ShowDpiLevels() {
    ShowLevelsOn(env_.Skin);
    ShowLevelsOn(env_.ButtonSkin);
    ShowLightColours();
}

void DpiPage::ShowLevelsOn(TSkin& skin) {
    const DeviceProfile& p = env_.Profiles.Displayed();
    for (int k = 0; k < kLevels; ++k) {
        const std::string mode = Numbered("Mode", k + 1), check = Numbered("DPICheck", k + 1);
        // DpiLevel is compared unclamped, so a value beyond the levels matches no row and each
        // level shows its own Enabled state.
        if (k == p.DpiLevel) {
            // The active level is always on: its box cannot be cleared.
            skin.SetButtonEnabled(mode, true);
            skin.SetButtonChecked(mode, true);
            skin.SetButtonChecked(check, true);
            skin.SetButtonEnabled(check, false);
        } else {
            // A level that is off cannot be made the active one.
            const bool enabled = p.DpiLevels[k].Enabled != 0;
            skin.SetButtonEnabled(mode, enabled);
            skin.SetButtonChecked(check, enabled);
            skin.SetButtonEnabled(check, true);
        }
    }
    // Without this, the radio of the previously shown level would stay checked, since the loop
    // above checks a radio only for a valid active level.
    if (p.DpiLevel >= kLevels) UncheckRadios(skin, "Mode", 1, kLevels);
}

void DpiPage::ShowDpiValues() {
    const DeviceProfile& p = env_.Profiles.Displayed();
    for (int k = 0; k < kLevels; ++k) {
        // The limit applies to the display only and keeps the table lookup in range; the profile
        // keeps its stored index.
        const int index = ShownDpiIndex(p.DpiLevels[k].DpiIndex);
        env_.Skin.SetSpinValue(Numbered("DPI", k + 1), index, Utf8ToUtf16(std::to_string(kDpiValues[index])));
    }
}

void DpiPage::ShowLightColours() {
    if (IndicatorOn()) {
        DeviceProfile& p = env_.Profiles.Displayed();
        for (int k = 0; k < kLevels; ++k) env_.Skin.SetSwatchColor(Numbered("DPIColor", k + 1), LevelColour(p, k).Screen());
    } else {
        // Swatches 1..5 are the five profiles' colours; swatch 6 stays as it was.
        for (int k = 0; k < static_cast<int>(kProfileCount); ++k)
            env_.Skin.SetSwatchColor(Numbered("DPIColor", k + 1), ProfileColour(env_.Profiles.Profiles[k]).Screen());
    }
    ShowColourCaptions();
    ShowIndicatorColour();
}

void DpiPage::ShowColourCaptions() {
    const bool on = IndicatorOn();
    env_.Skin.SetButtonText("DPIColorCaption", env_.Text(on ? kTextDpiColorCaption : kTextProfileColorCaption));
    for (int n = 1; n <= 5; ++n)
        env_.Skin.SetButtonText(Numbered("DPIColorMode", n), env_.Text(on ? kTextDpiCaption : kTextProfile) + Utf8ToUtf16(std::to_string(n)));
}

void DpiPage::ShowIndicatorColour() {
    DeviceProfile& p = env_.Profiles.Displayed();
    // A level beyond the range shows the last level's colour here, although ShowLevelsOn leaves
    // every level radio unchecked for it.
    const Color color = (IndicatorOn() ? LevelColour(p, ValidLevel(p.DpiLevel)) : ProfileColour(p)).Screen();
    env_.ButtonSkin.SetSwatchColor("BreathLightColor", color);
    env_.Skin.SetSwatchColor("BreathLightColor", color);
}

// Steps count from 0, so with a count of 4 a value of 3 checks the last radio, while 4 clears
// radios 0 to 3.
void DpiPage::SetRadioOf(TSkin& skin, const char* word, int value, int count) {
    if (value >= 0 && value < count)
        skin.SetButtonChecked(Numbered(word, value), true);
    else
        UncheckRadios(skin, word, 0, count - 1);
}

void DpiPage::ShowBrightness(int value) {
    // The slider receives the value as stored; only the radios treat one beyond the steps
    // specially.
    env_.Skin.SetSliderValue("Light", value);
    SetRadioOf(env_.Skin, "LightLv", value, kSteps);
}

void DpiPage::ShowBreathSpeed(int value) {
    env_.Skin.SetSliderValue("Breath Speed", value);
    SetRadioOf(env_.Skin, "BreathSpeed", value, kSteps);
}

// With the indicator off, the sixth swatch passes index 5, which is no profile, and so edits the
// displayed profile's colour.
bool DpiPage::PickColour(int index) {
    DeviceProfile& shown = env_.Profiles.Displayed();
    // With the indicator on: a level's colour (the active level's for any other index); with it
    // off, swatch n is profile n's colour whichever profile is shown, any other index the shown one's.
    const ColourOf target =
        IndicatorOn()
            ? LevelColour(shown, index >= 0 && index < kLevels ? index : ValidLevel(shown.DpiLevel))
            : ProfileColour(index >= 0 && index < static_cast<int>(kProfileCount) ? env_.Profiles.Profiles[index] : shown);
    // The dialog opens on the current colour. The target still refers to the profile afterwards,
    // so the choice can be stored without looking it up again.
    env_.Dialog.Color = target.Screen();
    const bool chosen = env_.Dialog.Execute();
    if (chosen) {
        target.Store(env_.Dialog.Color);
        ShowLightColours();
    }
    // Runs after a cancelled dialog too, and is skipped when no callback was supplied.
    if (env_.ResetSkinStates) env_.ResetSkinStates();
    return chosen;
}

void DpiPage::Refresh() {
    const DeviceProfile& p = env_.Profiles.Displayed();
    ShowDpiValues();
    // This also draws the swatches, captions and indicator colour, so Refresh has no separate call
    // for them.
    ShowDpiLevels();
    env_.Skin.SetButtonChecked(p.LightMode != 0 ? "Breath Mode" : "Standard Mode", true);
    env_.Skin.SetButtonChecked("BreathLightFunc", IndicatorOn());
    ShowBrightness(p.Brightness);
    ShowBreathSpeed(p.BreathSpeed);
}

}  // namespace talvaron
