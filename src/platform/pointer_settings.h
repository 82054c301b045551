// The system's pointer settings that a profile carries: mouse acceleration ("enhance pointer
// precision"), pointer speed, double-click time and wheel scroll lines. On Windows these are
// SystemParametersInfo calls; the in-memory model keeps the values and records every change so
// that tests and the command-line tool can see what an apply did.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace talvaron {

class Desktop;

// The three integers of the system's mouse parameters: two thresholds and the acceleration.
struct MouseParams {
    int Threshold1 = 6;
    int Threshold2 = 10;
    int Acceleration = 1;
    bool operator==(const MouseParams&) const = default;
};

// Wheel scroll lines that mean "one screen page per notch" (the system's WHEEL_PAGESCROLL,
// UINT_MAX, read as a signed int).
inline constexpr int kWheelPageScroll = -1;

class PointerSettings {
public:
    virtual ~PointerSettings() = default;
    virtual bool GetMouse(MouseParams& params) = 0;
    virtual bool SetMouse(const MouseParams& params) = 0;
    virtual bool GetMouseSpeed(int& speed) = 0;
    virtual bool SetMouseSpeed(int speed) = 0;
    virtual int DoubleClickTime() = 0;
    virtual bool SetDoubleClickTime(int ms) = 0;
    virtual bool GetWheelScrollLines(int& lines) = 0;
    virtual bool SetWheelScrollLines(int lines) = 0;
};

// An in-memory desktop's pointer settings, with the system's usual defaults.
class PointerSettingsModel : public PointerSettings {
public:
    struct Values {
        MouseParams Mouse;
        int Speed = 10;
        int DoubleClickMs = 500;
        int WheelLines = 3;
    };
    Values Current;
    // Each successful change, as "mouse 6 10 0", "speed 12", "doubleclick 550", "wheel 3".
    std::vector<std::string> Changes;
    // Makes every get and set of one kind ("mouse", "speed", "doubleclick", "wheel") fail.
    std::vector<std::string> Failing;

    bool GetMouse(MouseParams& params) override;
    bool SetMouse(const MouseParams& params) override;
    bool GetMouseSpeed(int& speed) override;
    bool SetMouseSpeed(int speed) override;
    int DoubleClickTime() override;
    bool SetDoubleClickTime(int ms) override;
    bool GetWheelScrollLines(int& lines) override;
    bool SetWheelScrollLines(int lines) override;

private:
    bool Fails(const char* kind) const;
};

// The pointer settings of the desktop the program runs on: the system's own on Windows (changes
// are saved and announced to every program), the desktop model's on the in-memory desktop.
std::unique_ptr<PointerSettings> SystemPointerSettings(Desktop& desktop);

}  // namespace talvaron
