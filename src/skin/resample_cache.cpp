#include "skin/resample_cache.h"

#include <algorithm>

#include "skin/picture_ops.h"

namespace talvaron {

ResampleCache::Entry& ResampleCache::EntryFor(const Bitmap& source, int width, int height, bool keyed) {
    for (Entry& e : entries_)
        if (e.source == &source && e.keyed == keyed && e.scaled->picture.width == width &&
            e.scaled->picture.height == height)
            return e;
    // The smallest spare buffer that holds the picture, else a new one.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
    auto best = spare_.end();
    for (auto it = spare_.begin(); it != spare_.end(); ++it)
        if ((*it)->picture.pixels.capacity() >= bytes &&
            (best == spare_.end() || (*it)->picture.pixels.capacity() < (*best)->picture.pixels.capacity()))
            best = it;
    std::unique_ptr<Scaled> scaled;
    if (best != spare_.end()) {
        scaled = std::move(*best);
        spare_.erase(best);
        // Every tile is resampled before it is read, so what the memory held does not matter.
        scaled->picture.Reshape(width, height);
    } else {
        scaled = std::make_unique<Scaled>();
        scaled->picture.Resize(width, height);
    }
    scaled->tilesX = (width + kTile - 1) / kTile;
    scaled->tilesY = (height + kTile - 1) / kTile;
    scaled->done.assign(static_cast<std::size_t>(scaled->tilesX) * scaled->tilesY, 0);
    // A keyed picture (a mask, the thumb) is small: pixel for pixel, whole, at once.
    if (keyed) {
        ScaleNearest(scaled->picture, source);
        std::fill(scaled->done.begin(), scaled->done.end(), 1);
    }
    entries_.push_back({&source, keyed, std::move(scaled)});
    return entries_.back();
}

// Resamples the tiles of `area` (device pixels) not resampled yet, a run of neighbours at a time.
void ResampleCache::ResampleArea(const Bitmap& source, Scaled& scaled, const PixelRect& area) {
    const PixelRect a = ClipRect(area, scaled.picture.width, scaled.picture.height);
    if (a.IsEmpty()) return;
    const PixelRect whole{0, 0, scaled.picture.width, scaled.picture.height};
    const PixelRect from{0, 0, source.width, source.height};
    const int txFirst = a.left / kTile, txLast = (a.right - 1) / kTile, tyLast = (a.bottom - 1) / kTile;
    auto untouched = [&](int ty) {
        const std::uint8_t* row = scaled.done.data() + static_cast<std::size_t>(ty) * scaled.tilesX;
        return std::none_of(row + txFirst, row + txLast + 1, [](std::uint8_t d) { return d != 0; });
    };
    for (int ty = a.top / kTile; ty <= tyLast; ++ty) {
        std::uint8_t* row = scaled.done.data() + static_cast<std::size_t>(ty) * scaled.tilesX;
        // Tile rows of which the area has no tile yet go in one piece: the columns are planned
        // once for all of them (the pixels are the same however the picture is cut).
        if (untouched(ty)) {
            int end = ty + 1;
            while (end <= tyLast && untouched(end)) ++end;
            for (int t = ty; t < end; ++t)
                std::fill_n(scaled.done.data() + static_cast<std::size_t>(t) * scaled.tilesX + txFirst, txLast - txFirst + 1, 1);
            StretchCopy(scaled.picture, whole, source, from, {txFirst * kTile, ty * kTile, (txLast + 1) * kTile, end * kTile});
            ty = end - 1;
            continue;
        }
        for (int tx = a.left / kTile; tx <= (a.right - 1) / kTile;) {
            if (row[tx]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end <= (a.right - 1) / kTile && !row[end]) row[end++] = 1;
            StretchCopy(scaled.picture, whole, source, from,
                        {tx * kTile, ty * kTile, end * kTile, (ty + 1) * kTile});
            tx = end;
        }
    }
}

Bitmap& ResampleCache::Area(const Bitmap& source, int width, int height, const PixelRect& area) {
    Entry& e = EntryFor(source, width, height, false);
    ResampleArea(source, *e.scaled, area);
    return e.scaled->picture;
}

const Bitmap* ResampleCache::Whole(const Bitmap& source, int width, int height, bool keyed) {
    if ((source.width == width && source.height == height) || width <= 0 || height <= 0) return &source;
    Entry& e = EntryFor(source, width, height, keyed);
    ResampleArea(source, *e.scaled, {0, 0, width, height});
    return &e.scaled->picture;
}

// A screen's dpi changes when the window moves between screens, often back and forth. The
// resampled pictures' memory is kept for the next dpi's pictures: new memory would come fresh from
// the system, page by page, which costs more than the resampling itself on some machines. At base
// dpi nothing is resampled, so the buffers of the dpi before wait there for the next change; each
// change keeps the buffers of one dpi at most.
void ResampleCache::KeepForReuse() {
    if (entries_.empty()) return;
    spare_.clear();
    for (Entry& e : entries_) spare_.push_back(std::move(e.scaled));
    entries_.clear();
}

}  // namespace talvaron
