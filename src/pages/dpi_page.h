// The DPI and lighting page: the six DPI levels (on or off, sensitivity, colour), which level is
// active, the light colour of each profile, the DPI indicator (whether the mouse lights in the
// active level's colour or in the profile's colour), and the lighting effect (steady or breathing,
// brightness, breathing speed). The button page repeats the level radios "Mode1".."Mode6" and the
// "BreathLightColor" swatch; both are kept here.
//
// Every change is made in the displayed profile in memory (the indicator in the settings in
// memory); nothing reaches the mouse or the files before the next OK or Apply.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "device/profile_table.h"
#include "platform/color_dialog.h"
#include "skin/skin.h"
#include "records/text_ids.h"

namespace talvaron {

class DpiPage {
public:
    struct Environment {
        TSkin& Skin;            // the DPI page's skin
        TSkin& ButtonSkin;      // the button page's skin (level radios, light colour swatch)
        ProfileTable& Profiles;
        std::int32_t& DpiIndicator;  // "DPI Indicator": 1 or more = the light shows the level's colour
        ColorDialog& Dialog;
        TextSource Text;  // the active language's texts
        std::function<void()> ResetSkinStates;
    };

    explicit DpiPage(Environment env);
    DpiPage(const DpiPage&) = delete;
    DpiPage& operator=(const DpiPage&) = delete;

    // The DPI page's click handler; false for an item it does not know.
    bool Click(const TSkinButton& button);
    // The button page's "Mode1".."Mode6" and "BreathLightColor"; false for its other items.
    bool ButtonPageClick(const TSkinButton& button);

    // Level radios and check boxes of both pages, then ShowLightColours.
    void ShowDpiLevels();
    // The six "DPI" spin fields.
    void ShowDpiValues();
    // The swatches "DPIColor1".."DPIColor6", then ShowColourCaptions and ShowIndicatorColour.
    void ShowLightColours();
    // "DPIColorCaption" and "DPIColorMode1".."DPIColorMode5" in the active language.
    void ShowColourCaptions();
    // "BreathLightColor" on both pages: the colour the mouse lights in.
    void ShowIndicatorColour();
    void ShowBrightness(int value);
    void ShowBreathSpeed(int value);
    // The colour dialog for swatch index (a level with the indicator on, a profile with it off;
    // -1 the light colour); true when the user chose a colour.
    bool PickColour(int index);

    // Everything of the page from the displayed profile: DPI values and levels, light colours,
    // light mode, indicator, brightness and breathing speed.
    void Refresh();

private:
    bool IndicatorOn() const { return env_.DpiIndicator >= 1; }
    // The level number (1..6) of "<word>1".."<word>6", or 0.
    static int LevelItem(const std::string& name, const char* word);
    void ShowLevelsOn(TSkin& skin);
    void SelectLevel(int level);
    void SetRadioOf(TSkin& skin, const char* word, int value, int count);

    Environment env_;
};

}  // namespace talvaron
