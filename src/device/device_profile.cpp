/*
 * Builds the factory profiles and keeps the checksum by which a damaged record is told from a
 * sound one. FactoryProfile starts from an empty record, fills it from the colour and button
 * tables and the function templates, and stores the checksum as its last step. Code that edits a
 * record afterwards has to store the checksum again before the record is checked. The remaining
 * functions turn stored codes into real values and answer 0 for a code outside their lists.
 */
#include "device/device_profile.h"

#include <string>

#include "device/function_templates.h"

namespace talvaron {

namespace {

constexpr std::uint8_t kProfileColors[kProfileCount][3] = {
    {9, 9, 0}, {0, 9, 0}, {0, 9, 9}, {9, 0, 9}, {9, 0, 0},
};
constexpr std::uint8_t kDpiLevelColors[kDpiLevelCount][3] = {
    {9, 0, 0}, {9, 4, 0}, {9, 9, 0}, {0, 9, 0}, {0, 0, 9}, {0, 9, 9},
};
// Menu entries of the factory buttons, slot 0..12.
constexpr std::string_view kFactoryButtons[kButtonCount] = {
    "MouseBtnLeft", "MouseBtnRight", "MouseBtnMid", "DpiDec", "DpiInc", "KeyAlt", "KeyCtrl",
    "KeyShift", "ACHome", "FireKey", "MouseBtn4B", "MouseBtn5F", "DpiCycle",
};

}  // namespace

std::uint16_t ProfileChecksum(const DeviceProfile& profile) { return ProfileChecksumOf(BytesOf(profile)); }

void StoreProfileChecksum(DeviceProfile& profile) { profile.Checksum = ProfileChecksum(profile); }

bool HasValidChecksum(const DeviceProfile& profile) { return profile.Checksum == ProfileChecksum(profile); }

DeviceProfile FactoryProfile(int k) {
    if (k < 0 || k >= static_cast<int>(kProfileCount)) k = 0;
    DeviceProfile p{};
    p.ReportRate = kRate125;
    p.DpiLevel = 1;
    p.MotionWakeup = 0;
    p.BatteryLowLevel = 2;
    p.LightMode = 1;
    p.BreathSpeed = 2;
    p.Brightness = 2;
    for (std::size_t i = 0; i < kDpiLevelCount; ++i) {
        p.DpiLevels[i] = {1, kDpiLevelColors[i][0], kDpiLevelColors[i][1], kDpiLevelColors[i][2],
                          static_cast<std::uint8_t>(i)};
    }
    for (int c = 0; c < 3; ++c) p.ProfileColor[c] = kProfileColors[k][c];
    for (std::size_t j = 0; j < kButtonCount; ++j) {
        // The template is copied whole, with its button index of 0, so the slot number has to be
        // written after it; the other order would leave 0 in each slot.
        if (const FunctionTemplate* t = FindFunctionTemplate(kFactoryButtons[j])) p.Buttons[j].Function = t->function;
        p.Buttons[j].Function.ButtonIndex = static_cast<std::uint8_t>(j);
    }
    // The name counts from 1: k = 2 gives "Default3". Widening char by char is enough because the
    // text is plain ASCII.
    const std::string name = "Default" + std::to_string(k + 1);
    p.SetProfileName(std::u16string(name.begin(), name.end()));
    p.PointerSpeed = 10;
    p.EnhancePointerPrecision = 0;
    p.DoubleClickTime = 550;
    p.WheelScrollLines = 3;
    p.ScrollOnePage = 0;
    StoreProfileChecksum(p);
    return p;
}

int ReportRateHz(std::uint8_t code) {
    switch (code) {
        case kRate125: return 125;
        case kRate250: return 250;
        case kRate500: return 500;
        case kRate1000: return 1000;
        default: return 0;
    }
}

int DpiValueOf(std::uint8_t dpiIndex) { return dpiIndex < kDpiValues.size() ? kDpiValues[dpiIndex] : 0; }

}  // namespace talvaron
