// talvaronctl skin check / skin render: what the skin engine reads from a skin description, and
// the window it draws from it.
#include <cstdio>
#include <ostream>
#include <system_error>

#include "cli/cli.h"
#include "platform/text.h"
#include "skin/picture_io.h"
#include "skin/skin.h"

namespace talvaron::cli {

namespace {

// format must take exactly two doubles, since nothing checks it against the arguments. Text beyond
// 63 characters is cut off.
std::string Format(const char* format, double a, double b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// Opens the skin description FILE in SKINDIR (the first two operands of both commands); returns
// 0 when it can be read.
int OpenSkin(const std::vector<std::string>& args, std::ostream& err, std::unique_ptr<TSkin>& skin) {
    std::filesystem::path folder = PathFromUtf8(args[0]);
    std::error_code ec;
    // With the error code overload, a failed lookup gives false instead of throwing, so a missing
    // or unreachable path gets the same message as a plain file.
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "talvaronctl: not a folder: " << args[0] << "\n";
        return kExitUsage;
    }
    // An empty path means that the description's name was refused. This is tested before the skin
    // is built, so no TSkin is made from such a name.
    if (SkinFilePath(folder, args[1]).empty()) {
        err << "talvaronctl: the skin description must lie inside the skin folder: " << args[1] << "\n";
        return kExitUsage;
    }
    skin = std::make_unique<TSkin>(folder, args[1], SkinOptions{});
    // Whether the description could be read is known only once the skin exists. The caller's
    // pointer is already set at this point, so it must go by the return code and not by whether
    // skin is null.
    if (!skin->HasDescription()) {
        err << "talvaronctl: skin description missing or unreadable: " << PathToUtf8(SkinFilePath(folder, args[1]))
            << "\n";
        return kExitInvalid;
    }
    return kExitOk;
}

}  // namespace

int SkinCheck(const Arguments& args, std::ostream& out, std::ostream& err) {
    std::unique_ptr<TSkin> skin;
    if (int rc = OpenSkin(args.operands, err, skin)) return rc;
    out << "start " << skin->StartPosition().x << " " << skin->StartPosition().y << "\n";
    const std::pair<const char*, SkinState> pictures[] = {
        {"Normal", SkinState::Normal}, {"Over", SkinState::Over}, {"Down", SkinState::Down}, {"Disable", SkinState::Disable}};
    // Each of the four states gets a line in this fixed order, with "absent" for a missing
    // picture, so the output has the same shape for every skin. A missing picture does not change
    // the exit code.
    for (const auto& [name, state] : pictures) {
        const std::optional<Bitmap>& picture = skin->StatePicture(state);
        out << "picture " << name;
        if (picture) out << " " << picture->width << " " << picture->height << "\n";
        else out << " absent\n";
    }
    if (const std::optional<Bitmap>& thumb = skin->SliderThumb()) {
        char key[16];
        // The key is padded to six digits, so 0xFF00 prints as 0x00FF00.
        std::snprintf(key, sizeof key, "0x%06X", static_cast<unsigned>(skin->SliderThumbKey()));
        out << "thumb " << thumb->width << " " << thumb->height << " " << key << "\n";
    } else {
        out << "thumb absent\n";
    }
    // One tab-separated line per control, taken from its Main zone: name, left, top, right,
    // bottom, ring flag, arc flag, sweep and start angle. The sweep comes before the start angle.
    for (const TSkinButton& b : skin->Controls()) {
        const TSkinZone& z = b.Main;
        out << "item\t" << b.Name << "\t" << z.Rect.left << "\t" << z.Rect.top << "\t" << z.Rect.right << "\t"
            << z.Rect.bottom << "\t" << (z.IsRing ? 1 : 0) << "\t" << (z.IsArc ? 1 : 0) << "\t"
            << Format("%.2f\t%.2f", z.Sweep, z.StartAngle) << "\n";
    }
    return kExitOk;
}

int SkinRender(const Arguments& args, std::ostream& out, std::ostream& err) {
    std::unique_ptr<TSkin> skin;
    if (int rc = OpenSkin(args.operands, err, skin)) return rc;
    // The redraw has to come before the composite is read, because that picture is what gets
    // checked and saved below.
    skin->RedrawAll();
    const Bitmap& composite = skin->CompositePicture();
    if (composite.Empty()) {
        err << "talvaronctl: the skin has no \"Normal\" picture; nothing to draw\n";
        return kExitInvalid;
    }
    // OpenSkin uses the first two operands; the third is the output file.
    const std::string& picture = args.operands[2];
    if (!SaveBmpFile(PathFromUtf8(picture), composite)) {
        err << "talvaronctl: cannot write " << picture << "\n";
        return kExitUsage;
    }
    out << "wrote " << picture << " (" << composite.width << "x" << composite.height << ", "
        << skin->Controls().size() << " controls)\n";
    return kExitOk;
}

}  // namespace talvaron::cli
