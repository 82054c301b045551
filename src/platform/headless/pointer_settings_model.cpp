/*
 * Keeps pointer settings in memory and lets a chosen kind of setting fail on request. Getters read
 * Current; a successful setter updates Current and then appends a line of text to Changes, so the
 * list shows the changes in the order they were made. SystemPointerSettings hands out thin
 * forwarding handles, all working on the one model inside the desktop.
 */
#include <algorithm>

#include "platform/headless/desktop_model.h"
#include "platform/pointer_settings.h"

namespace talvaron {

// Getter and setter of a setting ask with the same kind, so one entry in Failing makes both fail.
bool PointerSettingsModel::Fails(const char* kind) const {
    return std::find(Failing.begin(), Failing.end(), kind) != Failing.end();
}

// On failure params keeps what the caller put there.
bool PointerSettingsModel::GetMouse(MouseParams& params) {
    if (Fails("mouse")) return false;
    params = Current.Mouse;
    return true;
}

// A failing call changes neither Current nor Changes. Thresholds 6 and 10 with acceleration 1 are
// recorded as "mouse 6 10 1".
bool PointerSettingsModel::SetMouse(const MouseParams& params) {
    if (Fails("mouse")) return false;
    Current.Mouse = params;
    Changes.push_back("mouse " + std::to_string(params.Threshold1) + " " + std::to_string(params.Threshold2) + " " +
                      std::to_string(params.Acceleration));
    return true;
}

bool PointerSettingsModel::GetMouseSpeed(int& speed) {
    if (Fails("speed")) return false;
    speed = Current.Speed;
    return true;
}

bool PointerSettingsModel::SetMouseSpeed(int speed) {
    if (Fails("speed")) return false;
    Current.Speed = speed;
    Changes.push_back("speed " + std::to_string(speed));
    return true;
}

// Has no way to report failure, so it answers even while "doubleclick" is listed as failing; only
// the setter refuses then.
int PointerSettingsModel::DoubleClickTime() { return Current.DoubleClickMs; }

bool PointerSettingsModel::SetDoubleClickTime(int ms) {
    if (Fails("doubleclick")) return false;
    Current.DoubleClickMs = ms;
    Changes.push_back("doubleclick " + std::to_string(ms));
    return true;
}

bool PointerSettingsModel::GetWheelScrollLines(int& lines) {
    if (Fails("wheel")) return false;
    lines = Current.WheelLines;
    return true;
}

bool PointerSettingsModel::SetWheelScrollLines(int lines) {
    if (Fails("wheel")) return false;
    Current.WheelLines = lines;
    Changes.push_back("wheel " + std::to_string(lines));
    return true;
}

namespace {

// The desktop model's settings, through a handle the caller owns.
class ModelSettings : public PointerSettings {
public:
    explicit ModelSettings(PointerSettingsModel& model) : model_(model) {}
    bool GetMouse(MouseParams& params) override { return model_.GetMouse(params); }
    bool SetMouse(const MouseParams& params) override { return model_.SetMouse(params); }
    bool GetMouseSpeed(int& speed) override { return model_.GetMouseSpeed(speed); }
    bool SetMouseSpeed(int speed) override { return model_.SetMouseSpeed(speed); }
    int DoubleClickTime() override { return model_.DoubleClickTime(); }
    bool SetDoubleClickTime(int ms) override { return model_.SetDoubleClickTime(ms); }
    bool GetWheelScrollLines(int& lines) override { return model_.GetWheelScrollLines(lines); }
    bool SetWheelScrollLines(int lines) override { return model_.SetWheelScrollLines(lines); }

private:
    // Not owned: the desktop's model must outlive the handle, and destroying the handle leaves the
    // settings as they are.
    PointerSettingsModel& model_;
};

}  // namespace

std::unique_ptr<PointerSettings> SystemPointerSettings(Desktop& desktop) {
    return std::make_unique<ModelSettings>(ModelOf(desktop).Pointer);
}

}  // namespace talvaron
