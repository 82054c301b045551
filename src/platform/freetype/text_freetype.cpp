// Text measuring and drawing with FreeType, on every system but Windows. Glyphs come from
// DejaVu Sans (or Liberation Sans), with a per-glyph fallback to a CJK font where one is
// installed; they are rendered with grey anti-aliasing and blended into the target bitmap.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <climits>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/text_draw.h"

namespace talvaron {
namespace {

constexpr const char* kRegularFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                         "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};
constexpr const char* kBoldFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                      "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"};
constexpr const char* kCjkFonts[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                     "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};

bool IsCjkCharset(int charset) { return charset == 128 || charset == 129 || charset == 134 || charset == 136; }

// What FreeType produced for one glyph of one face at one pixel size: its advance and, once it
// has been drawn, its grey coverage image with the bearings that place it on the baseline.
struct CachedGlyph {
    int advance = 0;
    bool rendered = false;   // the image below is filled in (it may be empty: a space)
    int left = 0, top = 0;   // from the pen position to the image's left edge / from the baseline up to its top
    int width = 0, rows = 0;
    std::vector<unsigned char> coverage;  // rows * width, one byte of coverage per pixel

    std::size_t Cost() const { return sizeof(CachedGlyph) + 4 * sizeof(void*) + coverage.size(); }
};

struct GlyphKey {
    FT_Face face = nullptr;
    int pixels = 0;
    bool embolden = false;  // thickened by synthesis (a face without a bold design asked for bold)
    FT_UInt index = 0;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const {
        std::size_t h = std::hash<const void*>()(k.face);
        h = h * 1000003u ^ static_cast<std::size_t>(k.index);
        h = h * 1000003u ^ static_cast<std::size_t>(k.pixels);
        return h * 2u + (k.embolden ? 1u : 0u);
    }
};

// Rendered glyphs, so that captions drawn again and again do not run the hinter each time. The
// memory is bounded: when a new glyph would go over the limit, everything is dropped and the cache
// fills again with the glyphs in use.
class GlyphCache {
public:
    static constexpr std::size_t kDefaultLimit = 4u << 20;

    const CachedGlyph* Find(const GlyphKey& key) const {
        const auto it = glyphs_.find(key);
        return it == glyphs_.end() ? nullptr : &it->second;
    }
    // Stores (or replaces) the glyph and returns the stored copy, valid until the next Store.
    const CachedGlyph& Store(const GlyphKey& key, CachedGlyph glyph) {
        const auto old = glyphs_.find(key);
        if (old != glyphs_.end()) {
            used_ -= old->second.Cost();
            glyphs_.erase(old);
        }
        if (used_ + glyph.Cost() > limit_) Clear();
        used_ += glyph.Cost();
        return glyphs_.insert_or_assign(key, std::move(glyph)).first->second;
    }
    std::size_t Limit() const { return limit_; }
    void SetLimit(std::size_t bytes) {
        limit_ = bytes;
        if (used_ > limit_) Clear();
    }

private:
    void Clear() {
        glyphs_.clear();
        used_ = 0;
    }

    std::unordered_map<GlyphKey, CachedGlyph, GlyphKeyHash> glyphs_;
    std::size_t used_ = 0;
    std::size_t limit_ = kDefaultLimit;
};

// The fonts, loaded once from fixed system paths and kept for the life of the process in this one
// cache object (a function-local static: the fonts are read-only data shared by every caller).
// Choosing a pixel size changes a face's state, so every use of the faces, and of the glyphs
// rendered from them, holds `lock`.
class FontCache {
public:
    static FontCache& Shared() {
        static FontCache cache;
        return cache;
    }
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    std::mutex lock;
    FT_Face regular = nullptr;
    FT_Face bold = nullptr;
    std::vector<FT_Face> cjk;
    GlyphCache glyphs;

    // Sets the face to `pixels` unless it is at that size already: choosing a size runs the
    // font's hinting set-up, which costs more than drawing a whole short caption.
    void SetPixelSize(FT_Face face, int pixels) {
        int& current = pixelSizes_[face];
        if (current == pixels) return;
        current = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) == 0 ? pixels : 0;
    }

private:
    FontCache() {
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return;
        }
        regular = OpenFirst(kRegularFonts);
        bold = OpenFirst(kBoldFonts);
        for (const char* path : kCjkFonts) {
            if (FT_Face face = Open(path)) cjk.push_back(face);
        }
    }
    ~FontCache() {
        if (library_ != nullptr) FT_Done_FreeType(library_);  // frees the faces too
    }
    FT_Face Open(const char* path) {
        std::error_code ec;
        if (library_ == nullptr || !std::filesystem::is_regular_file(path, ec)) return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(library_, path, 0, &face) != 0) return nullptr;
        if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || !FT_IS_SCALABLE(face)) {
            FT_Done_Face(face);
            return nullptr;
        }
        return face;
    }
    template <std::size_t N>
    FT_Face OpenFirst(const char* const (&paths)[N]) {
        for (const char* path : paths) {
            if (FT_Face face = Open(path)) return face;
        }
        return nullptr;
    }

    FT_Library library_ = nullptr;
    std::unordered_map<FT_Face, int> pixelSizes_;  // the size each face was last set to
};

struct Glyph {
    char32_t code = 0;
    FT_Face face = nullptr;
    FT_UInt index = 0;
    int advance = 0;
    bool underline = false;
};

using Line = std::vector<Glyph>;

int WidthOf(const Line& line) {
    int w = 0;
    for (const Glyph& g : line) w += g.advance;
    return w;
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// One call's font: the chain of faces to search for each character, set to the pixel size.
class Typesetter {
public:
    Typesetter(FontCache& fonts, const TextFont& font) : glyphs_(fonts.glyphs) {
        pixels_ = std::clamp(PixelHeightOf(font), 1, 1000);
        FT_Face main = font.bold && fonts.bold != nullptr ? fonts.bold : fonts.regular;
        wantBold_ = font.bold;
        boldFace_ = fonts.bold;
        if (IsCjkCharset(font.charset)) chain_.insert(chain_.end(), fonts.cjk.begin(), fonts.cjk.end());
        if (main != nullptr) chain_.push_back(main);
        if (!IsCjkCharset(font.charset)) chain_.insert(chain_.end(), fonts.cjk.begin(), fonts.cjk.end());
        if (main != fonts.regular && fonts.regular != nullptr) chain_.push_back(fonts.regular);
        for (FT_Face face : chain_) fonts.SetPixelSize(face, pixels_);
        if (!chain_.empty()) {
            const FT_Size_Metrics& m = chain_.front()->size->metrics;
            ascent_ = static_cast<int>((m.ascender + 63) >> 6);
            const int descent = static_cast<int>((-m.descender + 63) >> 6);
            lineHeight_ = std::max(1, ascent_ + descent);
            const FT_Face f = chain_.front();
            underlineOffset_ = std::max(1, static_cast<int>(-FT_MulFix(f->underline_position, m.y_scale) >> 6));
            underlineThickness_ =
                std::max(1, static_cast<int>((FT_MulFix(f->underline_thickness, m.y_scale) + 32) >> 6));
        } else {
            lineHeight_ = pixels_;
            ascent_ = pixels_ * 4 / 5;
        }
    }

    bool Usable() const { return !chain_.empty(); }
    int LineHeight() const { return lineHeight_; }
    int Ascent() const { return ascent_; }
    int UnderlineOffset() const { return underlineOffset_; }
    int UnderlineThickness() const { return underlineThickness_; }

    Glyph Shape(char32_t code, bool underline) {
        Glyph g{code, nullptr, 0, 0, underline};
        for (FT_Face face : chain_) {
            if (FT_UInt index = FT_Get_Char_Index(face, code)) {
                g.face = face;
                g.index = index;
                break;
            }
        }
        if (g.face == nullptr && !chain_.empty()) g.face = chain_.front();  // its "missing" box
        if (g.face == nullptr) return g;
        const GlyphKey key = KeyOf(g);
        if (const CachedGlyph* known = glyphs_.Find(key)) {
            g.advance = known->advance;
        } else if (Load(g, false)) {
            CachedGlyph measured;
            measured.advance = AdvanceInSlot(g.face);
            g.advance = glyphs_.Store(key, std::move(measured)).advance;
        }
        return g;
    }

    // The glyph's grey image, rendered once and then taken from the cache; null when FreeType
    // cannot render it. Valid until the next call.
    const CachedGlyph* Rendered(const Glyph& g) {
        const GlyphKey key = KeyOf(g);
        if (const CachedGlyph* known = glyphs_.Find(key); known != nullptr && known->rendered) return known;
        if (!Load(g, true)) return nullptr;
        const FT_GlyphSlot slot = g.face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        CachedGlyph image;
        image.advance = AdvanceInSlot(g.face);
        image.rendered = true;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.width > 0 && bm.rows > 0) {
            image.left = slot->bitmap_left;
            image.top = slot->bitmap_top;
            image.width = static_cast<int>(bm.width);
            image.rows = static_cast<int>(bm.rows);
            image.coverage.resize(static_cast<std::size_t>(bm.width) * bm.rows);
            for (unsigned row = 0; row < bm.rows; ++row) {
                const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
                std::copy(src, src + bm.width, image.coverage.begin() + static_cast<std::ptrdiff_t>(row) * bm.width);
            }
        }
        return &glyphs_.Store(key, std::move(image));
    }

private:
    GlyphKey KeyOf(const Glyph& g) const { return GlyphKey{g.face, pixels_, Emboldens(g.face), g.index}; }
    // Faces without a bold design (the fallbacks) are made bold by thickening their outlines.
    bool Emboldens(FT_Face face) const { return wantBold_ && face != boldFace_; }
    static int AdvanceInSlot(FT_Face face) { return static_cast<int>((face->glyph->advance.x + 32) >> 6); }

    // Loads (and with render, rasterises in grey) the glyph into its face's slot.
    bool Load(const Glyph& g, bool render) {
        if (FT_Load_Glyph(g.face, g.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
        if (Emboldens(g.face)) FT_GlyphSlot_Embolden(g.face->glyph);
        return !render || FT_Render_Glyph(g.face->glyph, FT_RENDER_MODE_NORMAL) == 0;
    }

    GlyphCache& glyphs_;
    std::vector<FT_Face> chain_;
    int pixels_ = 12;
    int ascent_ = 0;
    int lineHeight_ = 1;
    int underlineOffset_ = 1;
    int underlineThickness_ = 1;
    bool wantBold_ = false;
    FT_Face boldFace_ = nullptr;
};

struct Marked {
    char32_t code;
    bool underline;
};

// UTF-16 to code points, with the mnemonic prefix resolved unless noPrefix: "&x" underlines x,
// "&&" is one '&', a final lone '&' is dropped.
std::vector<Marked> Decode(const std::u16string& text, bool noPrefix) {
    std::vector<char32_t> codes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            codes.push_back(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            codes.push_back(0xFFFD);
        } else {
            codes.push_back(c);
        }
    }
    std::vector<Marked> out;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (!noPrefix && codes[i] == U'&') {
            if (i + 1 >= codes.size()) break;
            ++i;
            out.push_back({codes[i], codes[i] != U'&'});
            continue;
        }
        out.push_back({codes[i], false});
    }
    return out;
}

bool IsBreakChar(char32_t c) { return c == U'\r' || c == U'\n'; }

// Splits one paragraph into lines no wider than width, between words and between CJK characters.
// A word wider than the whole line is broken inside with breakWords (as an edit control does),
// otherwise it keeps a line of its own that is wider. Spaces at a break are dropped.
void WrapParagraph(const Line& para, int width, bool breakWords, std::vector<Line>& lines) {
    std::size_t start = 0;
    while (start < para.size()) {
        int used = 0;
        std::size_t i = start, lastBreak = start;  // lastBreak: end of the last whole word that fits
        while (i < para.size()) {
            const Glyph& g = para[i];
            if (g.code == U' ') {
                lastBreak = i;
            } else if (i > start && (IsCjk(g.code) || IsCjk(para[i - 1].code))) {
                lastBreak = i;
            }
            if (used + g.advance > width && i > start && g.code != U' ' && (breakWords || lastBreak > start)) break;
            used += g.advance;
            ++i;
        }
        std::size_t end = i;
        if (i < para.size() && lastBreak > start) end = lastBreak;  // back to the last break
        Line line(para.begin() + static_cast<std::ptrdiff_t>(start), para.begin() + static_cast<std::ptrdiff_t>(end));
        while (!line.empty() && line.back().code == U' ') line.pop_back();
        lines.push_back(std::move(line));
        start = end;
        while (start < para.size() && para[start].code == U' ') ++start;
    }
    if (para.empty()) lines.emplace_back();
}

// Cuts a line that is wider than width and ends it with "..." so that it fits.
void AddEllipsis(Line& line, int width, Typesetter& type) {
    if (WidthOf(line) <= width) return;
    const Glyph dot = type.Shape(U'.', false);
    const int dots = 3 * dot.advance;
    while (!line.empty() && WidthOf(line) + dots > width) line.pop_back();
    line.insert(line.end(), 3, dot);
}

struct Layout {
    std::vector<Line> lines;
    int width = 0;
    int height = 0;
};

Layout Arrange(const std::u16string& text, const PixelRect& rect, std::uint32_t flags, Typesetter& type) {
    Layout layout;
    const bool single = (flags & kTextSingleLine) != 0;
    std::vector<Line> paragraphs(1);
    const std::vector<Marked> marked = Decode(text, (flags & kTextNoPrefix) != 0);
    for (std::size_t i = 0; i < marked.size(); ++i) {
        const char32_t c = marked[i].code;
        if (IsBreakChar(c)) {
            if (single) continue;
            if (c == U'\r' && i + 1 < marked.size() && marked[i + 1].code == U'\n') ++i;
            paragraphs.emplace_back();
            continue;
        }
        paragraphs.back().push_back(type.Shape(c == U'\t' ? U' ' : c, marked[i].underline));
    }
    const int width = rect.Width();
    for (Line& para : paragraphs) {
        if ((flags & kTextWordBreak) != 0 && !single) {
            WrapParagraph(para, width, (flags & kTextEditControl) != 0, layout.lines);
        } else {
            if ((flags & kTextEndEllipsis) != 0) AddEllipsis(para, width, type);
            layout.lines.push_back(std::move(para));
        }
    }
    for (const Line& line : layout.lines) layout.width = std::max(layout.width, WidthOf(line));
    layout.height = static_cast<int>(layout.lines.size()) * type.LineHeight();
    return layout;
}

std::uint8_t Mix(std::uint8_t dst, std::uint8_t src, unsigned alpha) {
    return static_cast<std::uint8_t>((dst * (255u - alpha) + src * alpha + 127) / 255);
}

// Where text is drawn: the picture, the part of it that may change, and the text colour.
struct Ink {
    Bitmap& target;
    PixelRect clip;
    Color color;

    // One pixel in the full colour, where the clip allows.
    void Plot(int x, int y) const {
        if (x >= clip.left && y >= clip.top && x < clip.right && y < clip.bottom) target.SetPixel(x, y, color);
    }
};

// The glyph's coverage blended in, cut to the clip rectangle once instead of pixel by pixel.
void BlendGlyph(const Ink& ink, const CachedGlyph& image, int x, int baseline) {
    const PixelRect& clip = ink.clip;
    const Color color = ink.color;
    const long long left = static_cast<long long>(x) + image.left, top = static_cast<long long>(baseline) - image.top;
    const int col0 = static_cast<int>(std::clamp<long long>(clip.left - left, 0, image.width));
    const int col1 = static_cast<int>(std::clamp<long long>(clip.right - left, 0, image.width));
    const int row0 = static_cast<int>(std::clamp<long long>(clip.top - top, 0, image.rows));
    const int row1 = static_cast<int>(std::clamp<long long>(clip.bottom - top, 0, image.rows));
    // A glyph wholly outside the clip (far left of it, say): nothing to point at in the target.
    if (col0 >= col1 || row0 >= row1) return;
    const std::uint8_t blue = BlueOf(color), green = GreenOf(color), red = RedOf(color);
    for (int row = row0; row < row1; ++row) {
        const unsigned char* src = image.coverage.data() + static_cast<std::ptrdiff_t>(row) * image.width;
        std::uint8_t* p = ink.target.Row(static_cast<int>(top + row)) + static_cast<std::size_t>(left + col0) * 3;
        for (int col = col0; col < col1; ++col, p += 3) {
            const unsigned alpha = src[col];
            if (alpha == 0) continue;
            if (alpha == 255) {  // full coverage: the ink itself, as Mix gives it
                p[0] = blue;
                p[1] = green;
                p[2] = red;
                continue;
            }
            p[0] = Mix(p[0], blue, alpha);
            p[1] = Mix(p[1], green, alpha);
            p[2] = Mix(p[2], red, alpha);
        }
    }
}

void DrawLine(const Ink& ink, const Line& line, int x, int baseline, Typesetter& type) {
    for (const Glyph& g : line) {
        if (x >= ink.clip.right) break;  // the rest of the line is cut off
        if (g.face != nullptr && x + g.advance + type.LineHeight() > ink.clip.left) {
            if (const CachedGlyph* image = type.Rendered(g)) BlendGlyph(ink, *image, x, baseline);
        }
        if (g.underline) {
            for (int t = 0; t < type.UnderlineThickness(); ++t)
                for (int u = 0; u < g.advance; ++u) ink.Plot(x + u, baseline + type.UnderlineOffset() + t);
        }
        x += g.advance;
    }
}

int Offset(int base, int by) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(base) + by, INT_MIN, INT_MAX));
}

int Render(Bitmap* target, const std::u16string& text, PixelRect& rect, std::uint32_t flags, const TextFont& font) {
    FontCache& fonts = FontCache::Shared();
    std::lock_guard<std::mutex> hold(fonts.lock);
    Typesetter type(fonts, font);
    const Layout layout = Arrange(text, rect, flags, type);
    if ((flags & kTextCalcRect) != 0) {
        rect.right = Offset(rect.left, layout.width);
        rect.bottom = Offset(rect.top, layout.height);
        return layout.height;
    }
    if (target == nullptr || target->Empty() || !type.Usable()) return layout.height;
    PixelRect clip{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, target->width),
                  std::min(rect.bottom, target->height)};
    if (clip.right <= clip.left || clip.bottom <= clip.top) return layout.height;
    const Ink ink{*target, clip, font.color};
    const bool single = (flags & kTextSingleLine) != 0;
    int top = rect.top;
    if (single && (flags & kTextVCenter) != 0) top = Offset(rect.top, (rect.Height() - type.LineHeight()) / 2);
    for (std::size_t i = 0; i < layout.lines.size(); ++i, top = Offset(top, type.LineHeight())) {
        // An edit control shows no partly visible last line.
        if ((flags & kTextEditControl) != 0 && i > 0 && Offset(top, type.LineHeight()) > rect.bottom) break;
        if (top >= clip.bottom) break;
        const Line& line = layout.lines[i];
        int x = rect.left;
        if ((flags & kTextCenter) != 0) {
            x = Offset(rect.left, (rect.Width() - WidthOf(line)) / 2);
        } else if ((flags & kTextRight) != 0) {
            x = Offset(rect.right, -WidthOf(line));
        }
        DrawLine(ink, line, x, Offset(top, type.Ascent()), type);
    }
    return layout.height;
}

}  // namespace

std::size_t SetGlyphCacheLimit(std::size_t bytes) {
    FontCache& fonts = FontCache::Shared();
    std::lock_guard<std::mutex> hold(fonts.lock);
    const std::size_t previous = fonts.glyphs.Limit();
    fonts.glyphs.SetLimit(bytes);
    return previous;
}

int DrawTextInto(Bitmap& target, const std::u16string& text, PixelRect& rect, std::uint32_t flags,
                 const TextFont& font) {
    return Render(&target, text, rect, flags, font);
}

PixelRect MeasureText(const std::u16string& text, const PixelRect& rect, std::uint32_t flags, const TextFont& font) {
    PixelRect r = rect;
    Render(nullptr, text, r, flags | kTextCalcRect, font);
    return r;
}

}  // namespace talvaron
