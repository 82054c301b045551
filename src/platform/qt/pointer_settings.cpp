// Pointer settings on Linux desktops: GNOME's GSettings keys of the mouse, where that schema exists
// (read and written with the gsettings tool, so the desktop applies them at once). Pointer speed
// maps the Windows scale 1..20 onto GNOME's -1..1 (10 is GNOME's 0), acceleration onto the
// acceleration profile (none = "flat"), the double-click time is the same number of milliseconds.
// Wheel scroll lines have no desktop setting: they fail, and the program skips them as it skips
// any setting the system refuses.
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "platform/pointer_settings.h"

namespace talvaron {

namespace {

const QString kSchema = QStringLiteral("org.gnome.desktop.peripherals.mouse");

bool RunGsettings(const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.start(QStringLiteral("gsettings"), args);
    if (!p.waitForFinished(3000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    if (output) *output = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}

class GnomePointerSettings : public PointerSettings {
public:
    GnomePointerSettings() { present_ = RunGsettings({QStringLiteral("list-keys"), kSchema}); }

    bool GetMouse(MouseParams& params) override {
        QString profile;
        if (!Get("accel-profile", profile)) return false;
        params = MouseParams{};
        params.Acceleration = profile.contains(QStringLiteral("flat")) ? 0 : 1;
        return true;
    }
    bool SetMouse(const MouseParams& params) override {
        return Set("accel-profile", params.Acceleration == 0 ? QStringLiteral("flat") : QStringLiteral("default"));
    }
    bool GetMouseSpeed(int& speed) override {
        QString value;
        bool ok = false;
        if (!Get("speed", value)) return false;
        const double s = value.toDouble(&ok);
        if (!ok) return false;
        speed = std::clamp(static_cast<int>(std::lround(s * 10 + 10)), 1, 20);
        return true;
    }
    bool SetMouseSpeed(int speed) override {
        const double s = std::clamp((std::clamp(speed, 1, 20) - 10) / 10.0, -1.0, 1.0);
        return Set("speed", QString::number(s, 'f', 2));
    }
    int DoubleClickTime() override {
        QString value;
        bool ok = false;
        // The desktop's usual default when the key is missing.
        if (!Get("double-click", value)) return 400;
        const int ms = value.toInt(&ok);
        return ok ? ms : 400;
    }
    bool SetDoubleClickTime(int ms) override { return Set("double-click", QString::number(ms)); }
    bool GetWheelScrollLines(int&) override { return false; }
    bool SetWheelScrollLines(int) override { return false; }

private:
    bool Get(const char* key, QString& value) {
        return present_ && RunGsettings({QStringLiteral("get"), kSchema, QString::fromLatin1(key)}, &value);
    }
    bool Set(const char* key, const QString& value) {
        return present_ && RunGsettings({QStringLiteral("set"), kSchema, QString::fromLatin1(key), value});
    }
    bool present_ = false;
};

}  // namespace

std::unique_ptr<PointerSettings> SystemPointerSettings(Desktop&) { return std::make_unique<GnomePointerSettings>(); }

}  // namespace talvaron
