// Choosing the decoder of a picture file by its extension, and the loaders the skin engine uses.
#include "skin/picture_io.h"

#include "platform/files.h"
#include "platform/text.h"
#include "skin/picture_ops.h"

namespace talvaron {
namespace {

// Loads picture files through two routes that end in the same BMP and JPEG decoders. Skin pictures
// are first read into a record, holding either the file's bytes or, for a large file, its path,
// and decoded from that later, optionally cut to a size; menu pictures are decoded straight from
// the file. Each loader clears its output first and returns false with an empty bitmap on failure,
// so callers never see a half-loaded picture.
bool LoadAs(PictureFormat format, const std::filesystem::path& path, Bitmap& out) {
    const bool ok = format == PictureFormat::Jpeg ? LoadJpegFile(path, out) : LoadBmpFile(path, out);
    if (ok && !out.Empty()) return true;
    out = Bitmap();
    return false;
}

}  // namespace

bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
    // The sides are checked before the product, which therefore cannot overflow. 16384 x 1024 is
    // exactly the pixel limit and passes; 16384 x 1025 does not.
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

std::string PictureExtension(const std::filesystem::path& path) {
    const std::string name = PathToUtf8(path);
    // Both separators count: skin values are written with backslashes.
    const std::size_t cut = name.find_last_of("/\\:.");
    // Finding a separator last means the dot belongs to a folder: "skin.v2\photo" gives "", while
    // "a.b.jpg" gives ".jpg".
    if (cut == std::string::npos || name[cut] != '.') return {};
    return name.substr(cut);
}

bool LoadSkinPicture(const std::filesystem::path& path, Bitmap& out) {
    out = Bitmap();
    SkinPictureFile file;
    return ReadSkinPicture(path, file) && DecodeSkinPicture(file, out);
}

bool ReadSkinPicture(const std::filesystem::path& path, SkinPictureFile& file) {
    file = SkinPictureFile();
    if (path.empty() || !FileExists(path)) return false;
    const std::string ext = PictureExtension(path);
    file.format = ext == ".jpg" || ext == ".jpeg" ? PictureFormat::Jpeg : PictureFormat::Bmp;
    const std::optional<std::uintmax_t> size = FileSize(path);
    // A file of exactly the limit is still kept in memory. For a larger one, true says only that
    // it exists and has a size; whether it can be read shows when it is decoded.
    if (size && *size > kKeptPictureBytes) {
        file.path = path;
        return true;
    }
    // An empty file has to fail here, because DecodeSkinPicture takes empty bytes to mean that the
    // path is to be used.
    if (size && ReadWholeFile(path, file.bytes, kKeptPictureBytes) && !file.bytes.empty()) return true;
    file = SkinPictureFile();
    return false;
}

bool DecodeSkinPicture(const SkinPictureFile& file, Bitmap& out) {
    out = Bitmap();
    // A record with neither bytes nor path gives false. One with a path needs the file to be still
    // there at each decode.
    if (file.bytes.empty()) return !file.path.empty() && LoadAs(file.format, file.path, out);
    const bool ok = file.format == PictureFormat::Jpeg ? DecodeJpeg(file.bytes.data(), file.bytes.size(), out)
                                                       : DecodeBmp(file.bytes.data(), file.bytes.size(), out);
    if (ok && !out.Empty()) return true;
    out = Bitmap();
    return false;
}

bool LoadPictureCut(const std::filesystem::path& path, int width, int height, Bitmap& out) {
    out = Bitmap();
    SkinPictureFile file;
    return PictureSizeAllowed(width, height) && ReadSkinPicture(path, file) && DecodePictureCut(file, width, height, out);
}

bool DecodePictureCut(const SkinPictureFile& file, int width, int height, Bitmap& out) {
    out = Bitmap();
    Bitmap whole;
    if (!PictureSizeAllowed(width, height) || !DecodeSkinPicture(file, whole)) return false;
    if (whole.width == width && whole.height == height) {
        out = std::move(whole);
        return true;
    }
    if (!MakeBlankPicture(width, height, out)) return false;
    // The copy is clipped to what both pictures hold: a 100 x 50 picture cut to 80 x 60 fills 80 x
    // 50 and leaves the last ten rows blank.
    CopyPictureArea(out, whole, {.width = width, .height = height});
    return true;
}

bool LoadPictureLimited(const std::filesystem::path& path, int maxWidth, int maxHeight, Bitmap& out) {
    out = Bitmap();
    if (path.empty() || !FileExists(path)) return false;
    const std::string ext = PictureExtension(path);
    if (ext.empty()) return false;
    const bool jpeg = EqualsNoCase(ext, ".jpg") || EqualsNoCase(ext, ".jpeg");
    Bitmap whole;
    if (!LoadAs(jpeg ? PictureFormat::Jpeg : PictureFormat::Bmp, path, whole)) return false;
    // A limit only ever shrinks: for a picture 80 wide, 50 gives 50, while 100 and 0 both give 80.
    const int w = maxWidth > 0 && maxWidth < whole.width ? maxWidth : whole.width;
    const int h = maxHeight > 0 && maxHeight < whole.height ? maxHeight : whole.height;
    if (w == whole.width && h == whole.height) {
        out = std::move(whole);
        return true;
    }
    MakeBlankPicture(w, h, out);
    CopyPictureArea(out, whole, {.width = w, .height = h});
    return true;
}

}  // namespace talvaron
