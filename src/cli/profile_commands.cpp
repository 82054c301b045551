// talvaronctl profile new / check / show: create, validate and print profile files.
#include <cstdio>
#include <ostream>
#include <string>

#include "cli/cli.h"
#include "cli/file_arguments.h"
#include "device/button_text.h"
#include "device/device_profile.h"
#include "device/function_templates.h"
#include "device/profile_files.h"
#include "platform/text.h"

namespace talvaron::cli {

namespace {

// Reads the FILE operand; kExitOk when it could be read (r is filled), otherwise the exit code,
// the one-line error already printed.
int ReadFileArgument(const std::string& file, ProfileFileReading& r, std::ostream& err) {
    r = ReadProfileFile(PathFromUtf8(file));
    if (r.readable) return kExitOk;
    err << "talvaronctl: cannot read '" << file << "'\n";
    return kExitUsage;
}

// The decimals are the stored components; the hexadecimal form shows them after ComponentToScreen,
// so the two need not be the same numbers.
std::string Colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%u,%u,%u (#%02X%02X%02X)", r, g, b, ComponentToScreen(r), ComponentToScreen(g),
                  ComponentToScreen(b));
    return buf;
}

// Any nonzero byte counts as on, not just 1.
const char* OnOff(std::uint8_t v) { return v ? "on" : "off"; }

// ButtonText calls this as its name lookup. An index without an English name is shown by its
// number, such as "(unknown function 200)"; ButtonText's own fallback would leave the text empty.
std::u16string EnglishNameOrCode(int nameIndex) {
    std::u16string_view name = EnglishFunctionName(static_cast<std::uint8_t>(nameIndex));
    if (!name.empty()) return std::u16string(name);
    return Utf8ToUtf16("(unknown function " + std::to_string(nameIndex) + ")");
}

void Show(const DeviceProfile& p, std::ostream& out) {
    out << "Name: " << Utf16ToUtf8(p.ProfileName()) << "\n";
    // A rate of 0 marks a code with no known frequency; the raw code is then printed so that the
    // reader can still see what the file stores.
    const int hz = ReportRateHz(p.ReportRate);
    out << "Report rate: " << (hz ? std::to_string(hz) + " Hz" : "unknown (code " + std::to_string(p.ReportRate) + ")")
        << "\n";
    // Levels are stored from 0 and shown from 1, so a stored 2 prints as 3, matching the numbering
    // of the DPI lines below.
    out << "Active DPI level: " << (p.DpiLevel + 1) << "\n";
    for (std::size_t i = 0; i < kDpiLevelCount; ++i) {
        const DpiLevelEntry& e = p.DpiLevels[i];
        // As with the report rate, 0 means that the index has no known DPI value, and the index
        // itself is printed instead.
        const int dpi = DpiValueOf(e.DpiIndex);
        out << "DPI level " << (i + 1) << ": " << (e.Enabled ? "enabled" : "disabled") << ", "
            << (dpi ? std::to_string(dpi) + " DPI" : "unknown DPI (index " + std::to_string(e.DpiIndex) + ")")
            << ", colour " << Colour(e.Red, e.Green, e.Blue) << "\n";
    }
    out << "Light mode: "
        << (p.LightMode == 0 ? "steady" : p.LightMode == 1 ? "breathing" : "unknown (" + std::to_string(p.LightMode) + ")")
        << "\n";
    // Without the cast, a byte-sized field would go to the stream as a character instead of a
    // number.
    out << "Brightness: " << static_cast<int>(p.Brightness) << "\n";
    out << "Breathing speed: " << static_cast<int>(p.BreathSpeed) << "\n";
    out << "Profile colour: " << Colour(p.ProfileColor[0], p.ProfileColor[1], p.ProfileColor[2]) << "\n";
    out << "Pointer speed: " << p.PointerSpeed.Get() << "\n";
    out << "Enhance pointer precision: " << OnOff(p.EnhancePointerPrecision) << "\n";
    out << "Double-click time: " << p.DoubleClickTime.Get() << " ms\n";
    out << "Wheel scroll lines: " << p.WheelScrollLines.Get() << "\n";
    out << "Scroll one page: " << OnOff(p.ScrollOnePage) << "\n";
    // Button numbers also start at 1 in the output: Buttons[0] is printed as Btn1.
    for (std::size_t j = 0; j < kButtonCount; ++j) {
        out << "Btn" << (j + 1) << ": " << Utf16ToUtf8(ButtonText(p.Buttons[j], EnglishNameOrCode)) << "\n";
    }
}

}  // namespace

int ProfileNew(const Arguments& args, std::ostream& out, std::ostream& err) {
    int index = 0;
    // Without --index the text is "0", which selects factory profile 0.
    ParseProfileNumber(args.Value("--index", "0"), index);
    const std::string& file = args.operands[0];
    if (!WriteProfileFile(PathFromUtf8(file), FactoryProfile(index))) {
        err << "talvaronctl: cannot write '" << file << "'\n";
        return kExitUsage;
    }
    out << "wrote factory profile " << index << " to " << file << "\n";
    return kExitOk;
}

int ProfileCheck(const Arguments& args, std::ostream& out, std::ostream& err) {
    ProfileFileReading r;
    // A nonzero code ends the command; this works because kExitOk is 0. The error line has already
    // been printed by then.
    if (int code = ReadFileArgument(args.operands[0], r, err)) return code;
    const std::string problem = ImageProblemText(r.check, kDeviceProfileSize);
    if (problem.empty()) {
        out << "valid\n";
        return kExitOk;
    }
    // The verdict is this command's result, so even a bad file is reported on out, and the exit
    // code tells the two cases apart.
    out << "invalid: " << problem << "\n";
    return kExitInvalid;
}

int ProfileShow(const Arguments& args, std::ostream& out, std::ostream& err) {
    ProfileFileReading r;
    if (int code = ReadFileArgument(args.operands[0], r, err)) return code;
    const std::string problem = ImageProblemText(r.check, kDeviceProfileSize);
    // Show does not look at the check result, so an invalid file has to stop here. The reason goes
    // to err and out stays empty, unlike in ProfileCheck.
    if (!problem.empty()) {
        err << "talvaronctl: '" << args.operands[0] << "' is not a valid profile: " << problem << "\n";
        return kExitInvalid;
    }
    Show(r.profile, out);
    return kExitOk;
}

}  // namespace talvaron::cli
