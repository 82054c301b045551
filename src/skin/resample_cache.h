// The skin's pictures resampled for a screen dpi other than the base one, kept until the dpi or
// the picture changes. A large picture is resampled tile by tile as drawing needs its areas; a
// colour-keyed one (a mask, the slider's thumb) pixel for pixel and whole, so that the key colour
// stays exact. The memory of one dpi's pictures is kept for the next dpi's (see KeepForReuse).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap.h"

namespace talvaron {

class ResampleCache {
public:
    // `source` at width x height device pixels, resampled at least in `area` (device pixels).
    // The entry stays where it is until Clear: the picture handed out may be held while drawing.
    Bitmap& Area(const Bitmap& source, int width, int height, const PixelRect& area);
    // The whole of `source` at width x height; the picture itself when that is its own size.
    const Bitmap* Whole(const Bitmap& source, int width, int height, bool keyed);
    // Every resampled copy of `source` (the normal picture's copies take a static picture too).
    template <typename Fn>
    void ForEachCopyOf(const Bitmap& source, Fn&& fn) {
        for (Entry& e : entries_)
            if (e.source == &source) fn(e.scaled->picture);
    }

    // Forgets the pictures, keeping their memory for the next ones.
    void KeepForReuse();
    // Forgets the pictures and drops their memory; Release also drops what was kept for reuse.
    void Clear() { entries_.clear(); }
    void Release() {
        entries_.clear();
        spare_.clear();
    }

private:
    static constexpr int kTile = 64;
    struct Scaled {
        Bitmap picture;
        std::vector<std::uint8_t> done;  // per tile of kTile square, row by row
        int tilesX = 0, tilesY = 0;
    };
    struct Entry {
        const Bitmap* source;
        bool keyed;
        // Kept apart from the list, so that pictures handed out stay where they are.
        std::unique_ptr<Scaled> scaled;
    };
    Entry& EntryFor(const Bitmap& source, int width, int height, bool keyed);
    void ResampleArea(const Bitmap& source, Scaled& scaled, const PixelRect& area);

    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<Scaled>> spare_;
};

}  // namespace talvaron
