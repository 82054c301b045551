/*
 * Keeps the program's settings in INI files and the structs that mirror them in step, with number
 * parsing, defaults and error messages on the way. LoadAppSettings reads its section through
 * SectionReader, which loads the file once and queues missing defaults for one write in Flush;
 * ReadIniInt and ReadIniText read and write back a single key per call. Both integer paths go
 * through ParseIniInt, so they accept the same number forms. The Save functions write whatever the
 * structs hold at that moment, so they belong after a successful load. Write failures and
 * malformed numbers put their message in the caller's error string.
 */
#include "settings/settings.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace talvaron {

namespace fs = std::filesystem;

namespace {

std::string NotAnInteger(std::string_view text) {
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) on a literal + a temporary string.
    std::string message = "'";
    message.append(text).append("' is not a valid integer value");
    return message;
}
std::string UnableToWrite(const fs::path& file) { return "Unable to write to " + PathToUtf8(file); }

// error is only assigned on failure and never cleared, so callers must go by the return value, not
// by whether the string is empty.
bool WriteValue(const fs::path& file, std::string_view key, std::string_view value, std::string& error) {
    if (IniWriteString(file, kSettingSection, key, value)) return true;
    error = UnableToWrite(file);
    return false;
}

bool WriteInt(const fs::path& file, std::string_view key, std::int32_t value, std::string& error) {
    return WriteValue(file, key, std::to_string(value), error);
}

int Digit(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Scales vol * percent to a byte, 0..255. With 300 and 50 the product is 15000, and (15000 * 1275
// - 1) / 90000 gives 212. The - 1 pushes exact quotients down by one: 6000 would give 85 but
// yields 84.
int ThresholdOf(std::int32_t vol, std::int32_t percent) {
    // vol * percent fits in 64 bits; beyond 1e6 the result is far above 255 anyway.
    const std::int64_t volPercent = static_cast<std::int64_t>(vol) * percent;
    if (volPercent <= 0) return 0;
    // This has to come before the multiplication by 1275, which could overflow 64 bits for extreme
    // inputs.
    if (volPercent > 1000000) return 255;
    return static_cast<int>(std::min<std::int64_t>((volPercent * 1275 - 1) / 90000, 255));
}

}  // namespace

// The whole text must be a number: spaces, a 0x prefix or trailing characters make it fail, and a
// sign is accepted in decimal only. value is left untouched on failure.
bool ParseIniInt(std::string_view text, bool hex, std::int32_t& value) {
    std::size_t i = 0;
    bool negative = false;
    if (!hex && i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Catches both empty text and a lone sign, which would otherwise pass as 0.
    if (i == text.size()) return false;
    const std::uint64_t base = hex ? 16 : 10;
    // Hex values use all 32 bits (FFFFFFFF is -1); decimal ones the signed range.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t v = 0;
    for (; i < text.size(); ++i) {
        const int d = Digit(text[i], hex);
        if (d < 0) return false;
        v = v * base + static_cast<std::uint64_t>(d);
        // Checking after each digit keeps v within 32 bits before the next multiplication, so even
        // a very long digit string cannot wrap the 64-bit accumulator.
        if (v > limit) return false;
    }
    if (hex) {
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    } else {
        // Negated in 64 bits because the magnitude of -2147483648 does not fit in a positive
        // int32.
        value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(v)) : static_cast<std::int32_t>(v);
    }
    return true;
}

// target receives the default before anything can fail, so it is usable even when false is
// returned. A malformed value stays in the file as it is; only a missing or empty one is replaced
// by the default.
bool ReadIniInt(const IniIntKey& key, std::int32_t& target, std::string& error) {
    const IniKeyRef& at = key.At;
    target = key.Default;
    const std::string text = IniReadString(at.File, at.Section, at.Key, "");
    if (text.empty()) {
        std::string written;
        if (key.Hex) {
            char buf[16];
            // Pads to at least four digits: 10 is written as 000A, and -1 as FFFFFFFF, which
            // ParseIniInt turns back into -1.
            std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(key.Default));
            written = buf;
        } else {
            written = std::to_string(key.Default);
        }
        if (IniWriteString(at.File, at.Section, at.Key, written)) return true;
        error = UnableToWrite(at.File);
        return false;
    }
    std::int32_t value = 0;
    if (!ParseIniInt(text, key.Hex, value)) {
        error = NotAnInteger(text);
        return false;
    }
    target = value;
    return true;
}

bool ReadIniInt(const fs::path& file, std::string_view section, std::string_view key, std::int32_t& target,
                std::int32_t def, bool hex, std::string& error) {
    return ReadIniInt(IniIntKey{{file, section, key}, def, hex}, target, error);
}

// True means that the file held a text. False means that the default was taken, which is no
// failure by itself; only a failed write of a non-empty default sets error.
bool ReadIniText(const IniTextKey& key, std::u16string& target, std::string& error) {
    const IniKeyRef& at = key.At;
    const std::string text = IniReadString(at.File, at.Section, at.Key, "");
    if (!text.empty()) {
        target = Utf8ToUtf16(text);
        return true;
    }
    target = std::u16string(key.Default);
    if (!key.Default.empty() && !IniWriteString(at.File, at.Section, at.Key, Utf16ToUtf8(key.Default)))
        error = UnableToWrite(at.File);
    return false;
}

bool ReadIniText(const fs::path& file, std::string_view section, std::string_view key, std::u16string& target,
                 std::u16string_view def, std::string& error) {
    return ReadIniText(IniTextKey{{file, section, key}, def}, target, error);
}

BatteryThresholds ComputeBatteryThresholds(std::int32_t minVol, std::int32_t maxVol, std::int32_t detectPercent) {
    BatteryThresholds t;
    t.Empty = ThresholdOf(minVol, detectPercent);
    // Keeps Full from falling below Empty when the two voltages are stored in the wrong order. For
    // 300, 420 and 50 percent the results are 212 and 255, the second one capped.
    t.Full = std::max(ThresholdOf(maxVol, detectPercent), t.Empty);
    return t;
}

namespace {

// The keys of one section, all read from a single load of the file. A missing or empty key takes
// its default, and the defaults are written back together in one replacement, in the order they
// were read: the file ends as one write per key would have left it, in one step instead of many.
class SectionReader {
public:
    SectionReader(fs::path file, std::string_view section)
        : file_(std::move(file)), section_(section), doc_(IniLoad(file_)) {}

    // As ReadIniInt.
    bool Int(std::string_view key, std::int32_t& target, std::int32_t def, bool hex, std::string& error) {
        target = def;
        const std::string text = doc_.Get(section_, key).value_or("");
        if (text.empty()) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(def));
            // Only queued here, so a write failure shows up in Flush and not in this call.
            pending_.emplace_back(key, hex ? std::string(buf) : std::to_string(def));
            return true;
        }
        std::int32_t value = 0;
        if (!ParseIniInt(text, hex, value)) {
            // The defaults taken before the bad value are still written back.
            if (Flush(error)) error = NotAnInteger(text);
            // error now names the bad text, or the file when writing the queued defaults failed.
            return false;
        }
        target = value;
        return true;
    }

    // As ReadIniText with an empty default: nothing is written back.
    void Text(std::string_view key, std::u16string& target) const {
        target = Utf8ToUtf16(doc_.Get(section_, key).value_or(""));
    }

    // Leaves the file untouched when no default was taken. The queue is emptied even if the write
    // fails, so a second call does not retry.
    bool Flush(std::string& error) {
        if (pending_.empty()) return true;
        const bool written = IniWriteStrings(file_, section_, pending_);
        pending_.clear();
        if (!written) error = UnableToWrite(file_);
        return written;
    }

private:
    // Must stay declared before doc_, whose initializer loads from file_ after the path has been
    // moved into it.
    fs::path file_;
    std::string_view section_;
    IniDocument doc_;
    // The keys here are views, like section_, so the callers' strings must live until Flush;
    // LoadAppSettings passes literals.
    std::vector<std::pair<std::string_view, std::string>> pending_;
};

}  // namespace

// Stops at the first malformed number: settings read before it keep their new values, while
// Thresholds and DisplayedProfile are not updated.
bool LoadAppSettings(AppSettings& s, ProfileTable& profiles, std::string& error) {
    const fs::path config = s.ConfigPath();
    if (!FileExists(config) && FileExists(s.FactoryConfigPath())) {
        CopyFileBytes(s.FactoryConfigPath(), config);  // a failed copy is not reported
    }
    // Constructed after the factory copy, since the constructor loads the file and would miss a
    // copy made later.
    SectionReader read(config, kSettingSection);
    std::int32_t current = 0;
    if (!read.Int("VID", s.VendorId, kBuiltInVendorId, true, error)) return false;
    if (!read.Int("PID", s.ProductId, kBuiltInProductId, true, error)) return false;
    if (!read.Int("CurrentProfile", current, 0, false, error)) return false;
    // The stored number goes through ValidIndex before use, but the file keeps what it had.
    profiles.CurrentProfile = ProfileTable::ValidIndex(current);
    read.Text("WWW", s.Www);
    read.Text("Online", s.Online);
    read.Text("Help", s.Help);
    struct IntKey {
        std::string_view key;
        std::int32_t* target;
        std::int32_t def;
    };
    const IntKey ints[] = {
        {"Language", &s.Language, -1},
        {"DPI Indicator", &s.DpiIndicator, 0},
        {"BatteryMaxVol", &s.BatteryMaxVol, 420},
        {"BatteryMinVol", &s.BatteryMinVol, 300},
        {"BatteryDetectPercent", &s.BatteryDetectPercent, 50},
        {"BatteryValidMin", &s.BatteryValidMin, 0},
        {"BatteryValidMax", &s.BatteryValidMax, 249},
        {"LowBatteryPercent", &s.LowBatteryPercent, 15},
    };
    for (const IntKey& k : ints) {
        if (!read.Int(k.key, *k.target, k.def, false, error)) return false;
    }
    // Needed after the last Int call, or the queued defaults would be lost with the reader.
    if (!read.Flush(error)) return false;
    s.Thresholds = ComputeBatteryThresholds(s.BatteryMinVol, s.BatteryMaxVol, s.BatteryDetectPercent);
    profiles.DisplayedProfile = profiles.CurrentProfile;
    return true;
}

bool SaveProfileChoice(const AppSettings& s, const ProfileTable& profiles, std::string& error) {
    // Both keys in one replacement of the file, so that a crash never pairs the new profile with
    // the old indicator setting.
    const std::pair<std::string_view, std::string> entries[] = {
        {"CurrentProfile", std::to_string(profiles.CurrentProfile)},
        {"DPI Indicator", std::to_string(s.DpiIndicator)},
    };
    if (IniWriteStrings(s.ConfigPath(), kSettingSection, entries)) return true;
    error = UnableToWrite(s.ConfigPath());
    return false;
}

bool SaveLanguage(const AppSettings& s, std::string& error) {
    return WriteInt(s.ConfigPath(), "Language", s.Language, error);
}

// A missing key is created as -1, and LastDeviceDpi then holds -1 too.
bool LoadDeviceDpi(AppSettings& s, std::string& error) {
    return ReadIniInt(IniIntKey{{s.DeviceDpiPath(), kSettingSection, "DPI"}, -1, false}, s.LastDeviceDpi, error);
}

// The returned reader holds references to s and error, so both must outlive it. level is left
// unchanged when the load fails.
DeviceDpiReader DeviceDpiReaderFor(AppSettings& s, std::string& error) {
    return [&s, &error](int& level) {
        if (!LoadDeviceDpi(s, error)) return false;
        level = s.LastDeviceDpi;
        return true;
    };
}

bool SaveDeviceDpi(AppSettings& s, std::int32_t level, std::string& error) {
    // Set before the write, so the new level holds in memory even when saving it fails.
    s.LastDeviceDpi = level;
    return WriteInt(s.DeviceDpiPath(), "DPI", level, error);
}

}  // namespace talvaron
