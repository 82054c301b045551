// The four full-window state pictures of a skin (normal, over, down, disabled). Read and decoded
// at once, or kept as their files' bytes and decoded on first need: the normal picture when the
// window is shown, the other three when drawing first needs them (a window often shows no control
// disabled, and nothing hovered until the mouse comes). Released while the window is hidden, the
// files' bytes kept.
#pragma once

#include <filesystem>
#include <future>
#include <optional>
#include <string_view>

#include "platform/bitmap.h"
#include "skin/picture_io.h"
#include "skin/skin_file.h"

namespace talvaron {

// The four looks of a window, each a picture of the whole window.
enum class SkinState { Normal, Over, Down, Disable };

// A picture of the skin folder by the name the description gives; none for an empty name, a
// missing file or one that does not decode.
std::optional<Bitmap> LoadNamedPicture(const std::filesystem::path& folder, std::string_view name);

class SkinPictureSet {
public:
    // Reads the pictures the description names. With keepFiles only the files are read, and the
    // normal picture is decoded once (to check it and read the controls' colours) until
    // DropNormal.
    void Read(const std::filesystem::path& folder, const SkinDescription& desc, bool keepFiles);
    bool KeepsFiles() const { return keepFiles_; }

    std::optional<Bitmap>& Normal() { return normal_; }
    const std::optional<Bitmap>& Normal() const { return normal_; }
    // A state picture as drawing needs it: decoded on its first need. Empty when the skin lacks it.
    const std::optional<Bitmap>& Get(SkinState state);
    // A state picture as it stands, decoded or not.
    const std::optional<Bitmap>& Peek(SkinState state) const;

    // Decodes the normal picture from its file again and lets the other three decode on their
    // first need; false when the normal picture does not decode. The down and disabled pictures
    // are decoded on threads of their own meanwhile when downSoon or disableSoon says the first
    // drawing needs them (checked, disabled controls): a window then opens in the time of its
    // largest decode rather than of all of them. The pictures are the same either way.
    bool Decode(bool downSoon = false, bool disableSoon = false);
    // Drops every decoded picture; the files' bytes stay.
    void Release();
    void DropNormal() { normal_.reset(); }

private:
    struct Kept {
        SkinPictureFile file;
        bool pending = false;  // decoded on first need
        // Being decoded on another thread (Decode); declared after the file it reads, so that it
        // ends first.
        std::future<std::optional<Bitmap>> soon;
    };
    static void StartSoon(Kept& kept);
    void FinishSoon();
    std::optional<Bitmap> normal_, over_, down_, disable_;
    Kept normalFile_, overFile_, downFile_, disableFile_;
    bool keepFiles_ = false;
};

}  // namespace talvaron
