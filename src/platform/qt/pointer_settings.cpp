// Pointer settings on Linux desktops: GNOME's GSettings keys of the mouse
// (org.gnome.desktop.peripherals.mouse), read and written in-process through GIO, so the desktop
// applies them at once and no call waits for a helper program. Only where the session's desktop
// (XDG_CURRENT_DESKTOP) is one that follows those keys: GNOME and the desktops built on it. On KDE
// Plasma, Xfce and the others the keys may be installed, but writing them changes nothing there,
// so every setting is skipped. What was applied and what skipped goes to the debug output.
//
// Pointer speed maps the Windows scale 1..20 onto GNOME's -1..1 (10 is GNOME's 0), acceleration
// onto the acceleration profile (none = "flat"), the double-click time is the same number of
// milliseconds. Wheel scroll lines have no desktop setting: they fail, and the program skips them as
// it skips any setting the system refuses.
//
// (No Qt here: GIO's headers and Qt's keywords do not mix.)
#include <gio/gio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/pointer_settings.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace talvaron {

namespace {

constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";
constexpr const char* kKeys[] = {"speed", "accel-profile", "double-click"};
// The desktops whose mouse settings are GNOME's keys, as XDG_CURRENT_DESKTOP names them (a list
// separated by colons, such as "ubuntu:GNOME").
constexpr std::string_view kGnomeDesktops[] = {"GNOME", "GNOME-Classic", "GNOME-Flashback", "Unity", "Budgie", "Pantheon"};

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
           });
}

bool FollowsGnomeKeys(std::string_view desktops) {
    while (!desktops.empty()) {
        const std::size_t colon = desktops.find(':');
        const std::string_view one = desktops.substr(0, colon);
        for (std::string_view gnome : kGnomeDesktops)
            if (SameLetters(one, gnome)) return true;
        if (colon == std::string_view::npos) break;
        desktops.remove_prefix(colon + 1);
    }
    return false;
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

class GnomePointerSettings : public PointerSettings {
public:
    explicit GnomePointerSettings(Desktop& desktop) : desktop_(desktop) {
        const char* session = std::getenv("XDG_CURRENT_DESKTOP");
        const std::string desktops = session ? session : "";
        if (!FollowsGnomeKeys(desktops)) {
            skipped_ = "the desktop (XDG_CURRENT_DESKTOP=" + (desktops.empty() ? std::string("unset") : desktops) +
                       ") does not follow GNOME's mouse settings";
            Debug("pointer settings: every setting skipped: " + skipped_);
            return;
        }
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
        bool complete = schema != nullptr;
        for (const char* key : kKeys) complete = complete && g_settings_schema_has_key(schema, key);
        if (!complete) {
            skipped_ = std::string("GNOME's schema ") + kSchema + " is not installed with its keys";
            Debug("pointer settings: every setting skipped: " + skipped_);
        } else {
            settings_ = g_settings_new_full(schema, nullptr, nullptr);
            Debug(std::string("pointer settings: GNOME's keys (") + kSchema + ") on " + desktops);
        }
        if (schema) g_settings_schema_unref(schema);
    }
    ~GnomePointerSettings() override {
        if (!settings_) return;
        g_settings_sync();
        g_object_unref(settings_);
    }

    bool GetMouse(MouseParams& params) override {
        if (!Present("acceleration")) return false;
        gchar* profile = g_settings_get_string(settings_, "accel-profile");
        params = MouseParams{};
        params.Acceleration = std::string_view(profile) == "flat" ? 0 : 1;
        g_free(profile);
        return true;
    }
    bool SetMouse(const MouseParams& params) override {
        if (!Present("acceleration")) return false;
        const char* profile = params.Acceleration == 0 ? "flat" : "default";
        return Applied(g_settings_set_string(settings_, "accel-profile", profile), "acceleration profile", profile);
    }
    bool GetMouseSpeed(int& speed) override {
        if (!Present("pointer speed")) return false;
        const double s = g_settings_get_double(settings_, "speed");
        speed = std::clamp(static_cast<int>(std::lround(s * 10 + 10)), 1, 20);
        return true;
    }
    bool SetMouseSpeed(int speed) override {
        if (!Present("pointer speed")) return false;
        const double s = std::clamp((std::clamp(speed, 1, 20) - 10) / 10.0, -1.0, 1.0);
        return Applied(g_settings_set_double(settings_, "speed", s), "pointer speed", Number(s));
    }
    int DoubleClickTime() override {
        // The desktop's usual default where it has none.
        if (!settings_) return 400;
        return g_settings_get_int(settings_, "double-click");
    }
    bool SetDoubleClickTime(int ms) override {
        if (!Present("double-click time")) return false;
        return Applied(g_settings_set_int(settings_, "double-click", ms), "double-click time", std::to_string(ms) + " ms");
    }
    bool GetWheelScrollLines(int&) override {
        Debug("pointer settings: wheel scroll lines skipped: the desktop has no such setting");
        return false;
    }
    bool SetWheelScrollLines(int) override { return false; }

private:
    bool Present(const char* what) {
        if (settings_) return true;
        Debug(std::string("pointer settings: ") + what + " skipped: " + skipped_);
        return false;
    }
    bool Applied(gboolean ok, const char* what, const std::string& value) {
        if (ok) g_settings_sync();
        Debug(std::string("pointer settings: ") + what + (ok ? " set to " : " not set (the key is read-only): ") + value);
        return ok;
    }
    void Debug(const std::string& line) { DebugOutput(desktop_, Utf8ToUtf16(line)); }

    Desktop& desktop_;
    GSettings* settings_ = nullptr;
    std::string skipped_;
};

}  // namespace

std::unique_ptr<PointerSettings> SystemPointerSettings(Desktop& desktop) {
    return std::make_unique<GnomePointerSettings>(desktop);
}

}  // namespace talvaron
