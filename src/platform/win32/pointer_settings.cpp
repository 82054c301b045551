// The system's pointer settings through SystemParametersInfo; every change is saved to the user's
// profile and announced to the other programs.
#include <windows.h>

#include "platform/pointer_settings.h"

namespace talvaron {

namespace {

// Only the setters pass these flags, and programs hear of a change through WM_SETTINGCHANGE; the
// getters pass 0.
constexpr UINT kSaveAndAnnounce = SPIF_UPDATEINIFILE | SPIF_SENDCHANGE;

// Keeps no copy of any setting, so each read sees what other programs have changed meanwhile. A
// getter that returns false leaves the caller's variable untouched.
class SystemSettings : public PointerSettings {
public:
    bool GetMouse(MouseParams& params) override {
        // SPI_GETMOUSE fills exactly three ints: both thresholds, then the acceleration. SetMouse
        // must keep the same order.
        int values[3] = {0, 0, 0};
        if (!SystemParametersInfoW(SPI_GETMOUSE, 0, values, 0)) return false;
        params = MouseParams{values[0], values[1], values[2]};
        return true;
    }
    bool SetMouse(const MouseParams& params) override {
        int values[3] = {params.Threshold1, params.Threshold2, params.Acceleration};
        return SystemParametersInfoW(SPI_SETMOUSE, 0, values, kSaveAndAnnounce) != FALSE;
    }
    bool GetMouseSpeed(int& speed) override {
        int value = 0;
        if (!SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &value, 0)) return false;
        speed = value;
        return true;
    }
    bool SetMouseSpeed(int speed) override {
        // The speed travels in the pointer argument itself.
        return SystemParametersInfoW(SPI_SETMOUSESPEED, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(speed)),
                                     kSaveAndAnnounce) != FALSE;
    }
    // SystemParametersInfo has no query for this time, hence the separate function, which reports
    // no failure.
    int DoubleClickTime() override { return static_cast<int>(GetDoubleClickTime()); }
    bool SetDoubleClickTime(int ms) override {
        return SystemParametersInfoW(SPI_SETDOUBLECLICKTIME, static_cast<UINT>(ms), nullptr, kSaveAndAnnounce) != FALSE;
    }
    bool GetWheelScrollLines(int& lines) override {
        UINT value = 0;
        if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &value, 0)) return false;
        lines = static_cast<int>(value);  // WHEEL_PAGESCROLL reads as kWheelPageScroll
        return true;
    }
    // Here the value travels in the second argument. A line count of -1 becomes 0xFFFFFFFF, which
    // is WHEEL_PAGESCROLL, so page scrolling survives being read and written back.
    bool SetWheelScrollLines(int lines) override {
        return SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, static_cast<UINT>(lines), nullptr, kSaveAndAnnounce) !=
               FALSE;
    }
};

}  // namespace

// The caller owns the returned object; the desktop is not used.
std::unique_ptr<PointerSettings> SystemPointerSettings(Desktop&) { return std::make_unique<SystemSettings>(); }

}  // namespace talvaron
