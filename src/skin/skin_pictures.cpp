#include "skin/skin_pictures.h"

#include <system_error>
#include <utility>

namespace talvaron {

namespace {

void DecodeInto(const SkinPictureFile& file, std::optional<Bitmap>& picture) {
    Bitmap bmp;
    if (!file.Empty() && DecodeSkinPicture(file, bmp))
        picture = std::move(bmp);
    else
        picture.reset();
}

}  // namespace

std::optional<Bitmap> LoadNamedPicture(const std::filesystem::path& folder, std::string_view name) {
    Bitmap bmp;
    if (name.empty() || !LoadSkinPicture(SkinFilePath(folder, name), bmp) || bmp.Empty()) return std::nullopt;
    return bmp;
}

void SkinPictureSet::Read(const std::filesystem::path& folder, const SkinDescription& desc, bool keepFiles) {
    keepFiles_ = keepFiles;
    if (keepFiles) {
        auto read = [&](std::string_view name, Kept& kept) {
            if (!name.empty()) ReadSkinPicture(SkinFilePath(folder, name), kept.file);
        };
        read(desc.normal, normalFile_);
        read(desc.over, overFile_);
        read(desc.down, downFile_);
        read(desc.disable, disableFile_);
        DecodeInto(normalFile_.file, normal_);
    } else {
        normal_ = LoadNamedPicture(folder, desc.normal);
        over_ = LoadNamedPicture(folder, desc.over);
        down_ = LoadNamedPicture(folder, desc.down);
        disable_ = LoadNamedPicture(folder, desc.disable);
    }
}

const std::optional<Bitmap>& SkinPictureSet::Get(SkinState state) {
    auto decoded = [](Kept& kept, std::optional<Bitmap>& picture) -> const std::optional<Bitmap>& {
        if (kept.pending) {
            kept.pending = false;
            if (kept.soon.valid())
                picture = kept.soon.get();
            else
                DecodeInto(kept.file, picture);
        }
        return picture;
    };
    switch (state) {
    case SkinState::Over: return decoded(overFile_, over_);
    case SkinState::Down: return decoded(downFile_, down_);
    case SkinState::Disable: return decoded(disableFile_, disable_);
    default: return normal_;
    }
}

const std::optional<Bitmap>& SkinPictureSet::Peek(SkinState state) const {
    switch (state) {
    case SkinState::Over: return over_;
    case SkinState::Down: return down_;
    case SkinState::Disable: return disable_;
    default: return normal_;
    }
}

void SkinPictureSet::StartSoon(Kept& kept) {
    if (kept.file.Empty()) return;
    try {
        kept.soon = std::async(std::launch::async, [&file = kept.file] {
            std::optional<Bitmap> picture;
            DecodeInto(file, picture);
            return picture;
        });
    } catch (const std::system_error&) {  // no thread to be had: decoded when first needed
    }
}

void SkinPictureSet::FinishSoon() {
    for (Kept* kept : {&downFile_, &disableFile_})
        if (kept->soon.valid()) kept->soon.wait(), kept->soon = {};
}

bool SkinPictureSet::Decode(bool downSoon, bool disableSoon) {
    FinishSoon();
    if (downSoon) StartSoon(downFile_);
    if (disableSoon) StartSoon(disableFile_);
    DecodeInto(normalFile_.file, normal_);
    overFile_.pending = downFile_.pending = disableFile_.pending = true;
    return normal_.has_value();
}

void SkinPictureSet::Release() {
    FinishSoon();
    overFile_.pending = downFile_.pending = disableFile_.pending = false;
    normal_.reset();
    over_.reset();
    down_.reset();
    disable_.reset();
}

}  // namespace talvaron
