// Rectangle copies, colour-keyed copies, blank pictures, stretched copies, blend and blur.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <random>

#include "skin/picture_ops.h"

namespace talvaron {
namespace {

Bitmap Numbered(int w, int h, std::uint32_t seed) {
    Bitmap b(w, h);
    std::mt19937 random(seed);
    for (auto& v : b.pixels) v = static_cast<std::uint8_t>(random());
    return b;
}

// What a copy must do, pixel by pixel, with every coordinate checked.
Bitmap ReferenceCopy(Bitmap dst, const Bitmap& src, const Area& area) {
    const std::int64_t dx = area.toX, dy = area.toY, sx = area.fromX, sy = area.fromY, w = area.width, h = area.height;
    for (int y = 0; y < dst.height; ++y)
        for (int x = 0; x < dst.width; ++x) {
            const std::int64_t ox = x - dx, oy = y - dy;
            if (ox < 0 || oy < 0 || ox >= w || oy >= h) continue;
            const std::int64_t px = sx + ox, py = sy + oy;
            if (px < 0 || py < 0 || px >= src.width || py >= src.height) continue;
            dst.SetPixel(x, y, src.Pixel(static_cast<int>(px), static_cast<int>(py)));
        }
    return dst;
}

// A fill reaches every pixel with the colour's bytes in order, whatever the size.
TEST(PictureFill, EverySizeGetsEveryPixel) {
    const Color c = MakeColor(1, 2, 3);
    for (auto [w, h] : {std::pair{1, 1}, {2, 1}, {3, 1}, {5, 7}, {640, 3}, {0, 4}}) {
        Bitmap b(w, h, c);
        ASSERT_EQ(b.pixels.size(), static_cast<std::size_t>(w) * h * 3);
        for (std::size_t i = 0; i < b.pixels.size(); ++i) ASSERT_EQ(b.pixels[i], 3 - i % 3) << w << "x" << h << " at " << i;
    }
}

TEST(PictureCopy, ClipsToBothPictures) {
    const Area cases[] = {
        {0, 0, 0, 0, 8, 6},          {2, 1, 3, 2, 4, 3},        {-3, -2, 0, 0, 8, 6},
        {0, 0, -3, -2, 8, 6},        {5, 4, 0, 0, 100, 100},    {0, 0, 6, 2, 100, 100},
        {-5, 3, 4, -1, 7, 9},        {9, 0, 0, 0, 3, 3},        {0, 0, 0, 0, -4, 3},
        {INT_MIN, INT_MIN, 0, 0, INT_MAX, INT_MAX},             {1, 1, INT_MIN / 2, 0, INT_MAX, 2},
        {INT_MAX, 0, 0, 0, INT_MAX, 5},                         {0, 0, INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
    };
    const Bitmap src = Numbered(7, 5, 1);
    for (const Area& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.toX << "," << c.toY << " from " << c.fromX << "," << c.fromY << " " << c.width
                                          << "x" << c.height);
        Bitmap dst = Numbered(8, 6, 2);
        const Bitmap expected = ReferenceCopy(dst, src, c);
        CopyPictureArea(dst, src, c);
        EXPECT_EQ(dst.pixels, expected.pixels);
    }
    // The zone form copies a rectangle to the same place; a smaller source fills only what it has.
    Bitmap dst = Numbered(8, 6, 3);
    const Bitmap expected = ReferenceCopy(dst, src, {2, 1, 2, 1, 30, 30});
    CopyPictureRect(dst, src, PixelRect{2, 1, 32, 31});
    EXPECT_EQ(dst.pixels, expected.pixels);
    CopyPictureRect(dst, src, PixelRect{5, 5, 2, 2});  // reversed: nothing
    EXPECT_EQ(dst.pixels, expected.pixels);
}

TEST(PictureCopy, OverlappingCopyWithinOnePicture) {
    for (int shift : {-2, -1, 1, 2}) {
        Bitmap picture = Numbered(6, 6, 4);
        const Area down{.toY = shift, .width = 6, .height = 6};
        const Bitmap expected = ReferenceCopy(picture, picture, down);
        CopyPictureArea(picture, picture, down);
        EXPECT_EQ(picture.pixels, expected.pixels) << shift;
    }
}

TEST(PictureCopy, ClipRectKeepsTheInsidePart) {
    EXPECT_EQ(ClipRect({-5, -5, 3, 4}, 10, 10), (PixelRect{0, 0, 3, 4}));
    EXPECT_EQ(ClipRect({8, 2, 50, 5}, 10, 10), (PixelRect{8, 2, 10, 5}));
    EXPECT_TRUE(ClipRect({10, 0, 20, 5}, 10, 10).IsEmpty());
    EXPECT_TRUE(ClipRect({4, 4, 2, 8}, 10, 10).IsEmpty());
}

TEST(ColorKeyedCopy, SkipsKeyPixelsAndReadsByTheRightOffsets) {
    const Color key = MakeColor(255, 0, 255), red = MakeColor(255, 0, 0), blue = MakeColor(0, 0, 255);
    // A 2 x 2 thumb whose right column is the key colour, drawn at (3, 1) of a 6 x 4 composite.
    Bitmap thumb(2, 2, red);
    thumb.SetPixel(1, 0, key);
    thumb.SetPixel(1, 1, key);
    Bitmap composite(6, 4, blue);
    CopyColorKeyed(composite, {3, 1, 5, 3}, thumb, nullptr, key);
    EXPECT_EQ(composite.Pixel(3, 1), red);
    EXPECT_EQ(composite.Pixel(4, 1), blue);
    EXPECT_EQ(composite.Pixel(3, 2), red);
    EXPECT_EQ(composite.Pixel(2, 1), blue);

    // A source of the composite's size is read at the same coordinates; the mask decides.
    Bitmap full(6, 4, MakeColor(0, 255, 0));
    full.SetPixel(1, 1, MakeColor(1, 2, 3));
    Bitmap mask(2, 2, 0xFFFFFF);
    mask.SetPixel(0, 0, 0);  // only the corner pixel is copied
    Bitmap target(6, 4, blue);
    CopyColorKeyed(target, {1, 1, 3, 3}, full, &mask, 0xFFFFFF);
    EXPECT_EQ(target.Pixel(1, 1), MakeColor(1, 2, 3));
    EXPECT_EQ(target.Pixel(2, 1), blue);
    EXPECT_EQ(target.Pixel(2, 2), blue);
}

TEST(ColorKeyedCopy, NeverLeavesAnyPicture) {
    const Bitmap source = Numbered(3, 3, 5), mask = Numbered(2, 2, 6);
    const PixelRect rects[] = {{-10, -10, 2, 2}, {4, 2, 100, 100}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {5, 5, 1, 1}};
    for (const PixelRect& r : rects) {
        Bitmap target(6, 4, 0x123456);
        CopyColorKeyed(target, r, source, &mask, 0);
        CopyColorKeyed(target, r, source, nullptr, 0);
        CopyColorKeyed(target, r, Bitmap(), nullptr, 0);
        CopyColorKeyed(target, r, source, nullptr, 0);
    }
    Bitmap empty;
    CopyColorKeyed(empty, {0, 0, 5, 5}, source, nullptr, 0);
    // Pixels beyond a small source stay as they were.
    Bitmap target(6, 4, 0x123456);
    CopyColorKeyed(target, {2, 0, 6, 4}, source, nullptr, 0x999999);
    EXPECT_EQ(target.Pixel(5, 3), 0x123456u);
    EXPECT_EQ(target.Pixel(4, 2), source.Pixel(2, 2));
}

TEST(BlankPicture, HasTheSizeOrIsNone) {
    const struct {
        int w, h;
        bool ok;
    } cases[] = {{3, 2, true}, {1, 1, true}, {0, 5, false}, {5, 0, false}, {-1, 4, false}};
    for (const auto& c : cases) {
        Bitmap b(2, 2);
        EXPECT_EQ(MakeBlankPicture(c.w, c.h, b), c.ok);
        EXPECT_EQ(b.width, c.ok ? c.w : 0);
        if (c.ok) {
            EXPECT_EQ(b.Pixel(c.w - 1, c.h - 1), 0u);
        }
    }
}

Bitmap Row(std::initializer_list<std::uint8_t> grey) {
    Bitmap b(static_cast<int>(grey.size()), 1);
    int x = 0;
    for (std::uint8_t v : grey) b.SetPixel(x++, 0, MakeColor(v, v, v));
    return b;
}

std::vector<int> GreyRow(const Bitmap& b, int y = 0) {
    std::vector<int> v;
    for (int x = 0; x < b.width; ++x) v.push_back(RedOf(b.Pixel(x, y)));
    return v;
}

TEST(StretchCopy, AveragesWhenShrinkingAndInterpolatesWhenGrowing) {
    const Bitmap source = Row({0, 100, 200, 40});
    Bitmap same(4, 1);
    ASSERT_TRUE(StretchCopy(same, {0, 0, 4, 1}, source, {0, 0, 4, 1}));
    EXPECT_EQ(same.pixels, source.pixels);

    Bitmap half(2, 1);
    ASSERT_TRUE(StretchCopy(half, {0, 0, 2, 1}, source, {0, 0, 4, 1}));
    EXPECT_EQ(GreyRow(half), (std::vector<int>{50, 120}));

    Bitmap twice(4, 1);
    ASSERT_TRUE(StretchCopy(twice, {0, 0, 4, 1}, Row({0, 255}), {0, 0, 2, 1}));
    EXPECT_EQ(GreyRow(twice), (std::vector<int>{0, 64, 191, 255}));

    // Both axes: a 4 x 4 picture of 2 x 2 blocks shrinks to the block values.
    Bitmap blocks(4, 4);
    const Color colors[4] = {MakeColor(10, 20, 30), MakeColor(200, 100, 0), MakeColor(0, 0, 255), 0xFFFFFF};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) blocks.SetPixel(x, y, colors[(y / 2) * 2 + x / 2]);
    Bitmap small(2, 2);
    ASSERT_TRUE(StretchCopy(small, {0, 0, 2, 2}, blocks, {0, 0, 4, 4}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(small.Pixel(i % 2, i / 2), colors[i]);
}

// Doubling (96 to 192 dpi): every pixel is 9/16 of the nearest source pixel, 3/16 of each of its
// two nearest neighbours along the axes and 1/16 of the diagonal one, the edge pixels standing in
// beyond the picture, rounded to the nearest. Drawn whole and in pieces of odd sizes, as the
// resample cache draws tiles.
TEST(StretchCopy, DoublingWeighsTheNeighboursByQuarters) {
    const Bitmap source = Numbered(37, 23, 4);
    // The source pixel and quarter weight of a doubled axis: 2j takes j - 1 and j, 2j + 1 takes j
    // and j + 1, three quarters for j.
    auto taps = [](int d, int len) {
        const int j = d / 2, other = std::clamp(d % 2 ? j + 1 : j - 1, 0, len - 1);
        return std::array<std::pair<int, int>, 2>{{{j, 3}, {other, 1}}};
    };
    Bitmap expected(74, 46);
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 8;
                for (const auto& [sy, wy] : taps(y, source.height))
                    for (const auto& [sx, wx] : taps(x, source.width)) sum += wy * wx * source.Row(sy)[sx * 3 + c];
                expected.Row(y)[x * 3 + c] = static_cast<std::uint8_t>(sum >> 4);
            }
    Bitmap whole(74, 46);
    ASSERT_TRUE(StretchCopy(whole, {0, 0, 74, 46}, source, {0, 0, 37, 23}));
    EXPECT_EQ(whole.pixels, expected.pixels);
    Bitmap pieces(74, 46);
    for (int y = 0; y < 46; y += 13)
        for (int x = 0; x < 74; x += 11)
            ASSERT_TRUE(StretchCopy(pieces, {0, 0, 74, 46}, source, {0, 0, 37, 23}, {x, y, x + 11, y + 13}));
    EXPECT_EQ(pieces.pixels, expected.pixels);
    // A part of a picture doubled into a part of another, which keeps the rest.
    Bitmap framed = Numbered(30, 20, 5);
    Bitmap framedExpected = framed;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 8;
                for (const auto& [sy, wy] : taps(y, 5))
                    for (const auto& [sx, wx] : taps(x, 8)) sum += wy * wx * source.Row(3 + sy)[(2 + sx) * 3 + c];
                framedExpected.Row(4 + y)[(7 + x) * 3 + c] = static_cast<std::uint8_t>(sum >> 4);
            }
    ASSERT_TRUE(StretchCopy(framed, {7, 4, 23, 14}, source, {2, 3, 10, 8}));
    EXPECT_EQ(framed.pixels, framedExpected.pixels);
    // Other growths (120, 144, 168 dpi): pieces cut at odd places give the whole picture's
    // pixels, whichever of them fall to the vector part of a row and which to its end.
    for (const auto& [w, h] : {std::pair{46, 29}, std::pair{55, 35}, std::pair{65, 40}}) {
        SCOPED_TRACE(w);
        Bitmap grown(w, h), cut(w, h);
        ASSERT_TRUE(StretchCopy(grown, {0, 0, w, h}, source, {0, 0, 37, 23}));
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; x += 9)
                ASSERT_TRUE(StretchCopy(cut, {0, 0, w, h}, source, {0, 0, 37, 23}, {x, y, x + 9, y + 7}));
        EXPECT_EQ(cut.pixels, grown.pixels);
    }
}

TEST(StretchCopy, ClipsAndLeavesUncoveredPixels) {
    const Bitmap source = Row({10, 20, 30, 40});
    // Destination rectangle partly outside the target: the visible part shows the right pixels.
    Bitmap target = Row({1, 1, 1});
    ASSERT_TRUE(StretchCopy(target, {-1, 0, 3, 1}, source, {0, 0, 4, 1}));
    EXPECT_EQ(GreyRow(target), (std::vector<int>{20, 30, 40}));
    // Source rectangle partly outside the source: pixels with no source keep their value.
    target = Row({1, 1, 1, 1});
    ASSERT_TRUE(StretchCopy(target, {0, 0, 4, 1}, source, {2, 0, 6, 1}));
    EXPECT_EQ(GreyRow(target), (std::vector<int>{30, 40, 1, 1}));
    // A picture smaller than the target area, huge and reversed rectangles.
    Bitmap big = Numbered(5, 5, 9);
    EXPECT_TRUE(StretchCopy(big, {0, 0, 5, 5}, source, {0, 0, 4, 1}));
    EXPECT_TRUE(StretchCopy(big, {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2}, source, {0, 0, 4, 1}));
    EXPECT_TRUE(StretchCopy(big, {0, 0, 5, 5}, source, {-1000000, -1000000, 1000000, 1000000}));
    EXPECT_FALSE(StretchCopy(big, {3, 0, 1, 5}, source, {0, 0, 4, 1}));
    EXPECT_FALSE(StretchCopy(big, {0, 0, 5, 5}, source, {0, 0, 0, 1}));
    EXPECT_FALSE(StretchCopy(big, {0, 0, 5, 5}, Bitmap(), {0, 0, 4, 1}));
}

TEST(Blend, WeighsDestinationAgainstSource) {
    struct Case {
        int alpha;
        std::uint8_t dst, src;
        bool ok;
        int expected;
    };
    const Case cases[] = {
        {128, 255, 0, true, 127},  // (128 * 255 + 128 * 0) / 256
        {192, 0, 255, true, 63},   // a 75 % black panel over white
        {1, 200, 100, true, 100},  {255, 200, 100, true, 199},
        {0, 200, 100, true, 100},  {-7, 200, 100, true, 100},  // copy of the source
        {256, 200, 100, true, 200}, {1000, 200, 100, true, 200},  // unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        Bitmap d = Row({c.dst, c.dst});
        const Bitmap s = Row({c.src, c.src});
        EXPECT_EQ(BlendPictures(d, s, c.alpha), c.ok);
        EXPECT_EQ(GreyRow(d), (std::vector<int>{c.expected, c.expected}));
    }
    Bitmap d = Row({5, 5});
    EXPECT_FALSE(BlendPictures(d, d, 128));
    EXPECT_FALSE(BlendPictures(d, Row({1, 2, 3}), 128));
    Bitmap empty;
    EXPECT_FALSE(BlendPictures(empty, Bitmap(), 0));
    EXPECT_EQ(GreyRow(d), (std::vector<int>{5, 5}));
}

// The box blur written the slow, obvious way.
Bitmap ReferenceBlur(const Bitmap& p, int r, int w) {
    r = std::min(r, 25);
    w = std::max(w, 0);
    Bitmap out = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c) {
                std::int64_t sum = 0, n = 0;
                for (int j = std::max(0, y - r); j <= std::min(p.height - 1, y + r); ++j)
                    for (int i = std::max(0, x - r); i <= std::min(p.width - 1, x + r); ++i) {
                        sum += p.Row(j)[i * 3 + c];
                        ++n;
                    }
                const std::int64_t v = p.Row(y)[x * 3 + c];
                out.Row(y)[x * 3 + c] = static_cast<std::uint8_t>((w * v + sum) / (w + n));
            }
    return out;
}

// Both kernels: the SSE2 one where the processor has it, and the portable one everywhere.
std::vector<BlurKernel> BlurKernels() {
    std::vector<BlurKernel> kernels{BlurKernel::Portable};
    if (VectorBlurAvailable()) kernels.push_back(BlurKernel::Vector);
    return kernels;
}

TEST(Blur, MatchesTheBoxFormula) {
    // 23 x 19 at r 5 divides by up to 11 * 11 + w: the weights put the largest divisor on either
    // side of 4096, where the division by reciprocals gives way to plain division.
    const struct {
        int w, h, radius, weight;
    } cases[] = {{9, 7, 1, 0},     {9, 7, 2, 3},       {9, 7, 5, -4},      {1, 1, 3, 0},      {1, 12, 2, 1},
                 {60, 55, 30, 2},  {60, 55, 25, 2},    {23, 19, 5, 3974},  {23, 19, 5, 3975}, {6, 5, 1, 0},
                 {21, 3, 25, 100}};
    for (BlurKernel kernel : BlurKernels()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " r" << c.radius << " w" << c.weight << " kernel "
                                              << static_cast<int>(kernel));
            Bitmap picture = Numbered(c.w, c.h, 11);
            const Bitmap expected = ReferenceBlur(picture, c.radius, c.weight);
            ASSERT_TRUE(BlurPicture(picture, c.radius, c.weight, kernel));
            EXPECT_EQ(picture.pixels, expected.pixels);
        }
    }
    Bitmap a = Numbered(60, 40, 12), b = a;
    BlurPicture(a, 30, 0);
    BlurPicture(b, 25, 0);
    EXPECT_EQ(a.pixels, b.pixels);  // radius 30 behaves as 25
    Bitmap untouched = Numbered(4, 4, 13);
    const Bitmap before = untouched;
    EXPECT_FALSE(BlurPicture(untouched, 0, 0));
    EXPECT_FALSE(BlurPicture(untouched, -3, 0));
    EXPECT_EQ(untouched.pixels, before.pixels);
    Bitmap empty;
    EXPECT_FALSE(BlurPicture(empty, 5, 0));
}


// The running-sum blur as it was before its division was replaced by reciprocal multiplication:
// the faster routine must give exactly its results, edges and centre weights included.
bool RunningSumBlurBefore(Bitmap& picture, int radius, int centreWeight) {
    if (picture.Empty() || radius <= 0) return false;
    const int r = std::min(radius, 25);
    const std::int64_t w = std::max(centreWeight, 0);
    const int width = picture.width, height = picture.height;
    const std::size_t rowValues = static_cast<std::size_t>(width) * 3;
    // Running sums along each row: across[y][x] = sum of columns x-r..x+r (clipped).
    std::vector<std::uint32_t> across(rowValues * height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = picture.Row(y);
        std::uint32_t* out = across.data() + rowValues * y;
        std::uint32_t sum[3] = {0, 0, 0};
        for (int x = 0; x <= std::min(r, width - 1); ++x)
            for (int c = 0; c < 3; ++c) sum[c] += in[x * 3 + c];
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) out[x * 3 + c] = sum[c];
            const int enter = x + r + 1, leave = x - r;
            for (int c = 0; c < 3; ++c) {
                if (enter < width) sum[c] += in[enter * 3 + c];
                if (leave >= 0) sum[c] -= in[leave * 3 + c];
            }
        }
    }
    // Running sums of those down the columns. The box sums come from `across` only, so each row can
    // be written in place once its own unblurred value has been read.
    std::vector<std::uint32_t> down(rowValues, 0);
    for (int y = 0; y <= std::min(r, height - 1); ++y) {
        const std::uint32_t* a = across.data() + rowValues * y;
        for (std::size_t i = 0; i < rowValues; ++i) down[i] += a[i];
    }
    for (int y = 0; y < height; ++y) {
        const std::int64_t rowsIn = std::min(height - 1, y + r) - std::max(0, y - r) + 1;
        std::uint8_t* row = picture.Row(y);
        for (int x = 0; x < width; ++x) {
            const std::int64_t n = rowsIn * (std::min(width - 1, x + r) - std::max(0, x - r) + 1);
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = static_cast<std::size_t>(x) * 3 + c;
                row[i] = static_cast<std::uint8_t>((w * row[i] + down[i]) / (w + n));
            }
        }
        const int enter = y + r + 1, leave = y - r;
        if (enter < height) {
            const std::uint32_t* a = across.data() + rowValues * enter;
            for (std::size_t i = 0; i < rowValues; ++i) down[i] += a[i];
        }
        if (leave >= 0) {
            const std::uint32_t* a = across.data() + rowValues * leave;
            for (std::size_t i = 0; i < rowValues; ++i) down[i] -= a[i];
        }
    }
    return true;
}

TEST(Blur, GivesExactlyTheEarlierRunningSumResults) {
    std::mt19937 random(2024);
    const int weights[] = {0, 1, 7, 1000, INT_MAX};
    for (int radius = 1; radius <= 25; ++radius) {
        const int w = 1 + static_cast<int>(random() % 70), h = 1 + static_cast<int>(random() % 60);
        const int weight = weights[random() % std::size(weights)];
        SCOPED_TRACE(::testing::Message() << w << "x" << h << " r" << radius << " w" << weight);
        Bitmap picture(w, h);
        // Noise, with whole runs of 0 and 255 so the extreme sums and quotients occur.
        for (auto& v : picture.pixels) {
            const std::uint32_t k = random() % 4;
            v = static_cast<std::uint8_t>(k == 0 ? 0 : k == 1 ? 255 : random());
        }
        Bitmap expected = picture;
        ASSERT_TRUE(RunningSumBlurBefore(expected, radius, weight));
        for (BlurKernel kernel : BlurKernels()) {
            Bitmap blurred = picture;
            ASSERT_TRUE(BlurPicture(blurred, radius, weight, kernel));
            ASSERT_EQ(blurred.pixels, expected.pixels) << "kernel " << static_cast<int>(kernel);
        }
    }
    // Window-sized pictures, white (every quotient is exact, so a reciprocal rounded down would
    // show) and noise, through both kernels and the default one.
    Bitmap noise(800, 600);
    for (auto& v : noise.pixels) v = static_cast<std::uint8_t>(random());
    const struct {
        Bitmap window;
        int radius;
    } windows[] = {{Bitmap(800, 600, 0xFFFFFF), 5}, {noise, 1}, {noise, 25}};
    for (const auto& [window, radius] : windows) {
        {
            Bitmap expected = window;
            RunningSumBlurBefore(expected, radius, 0);
            Bitmap byDefault = window;
            BlurPicture(byDefault, radius, 0);
            EXPECT_EQ(byDefault.pixels, expected.pixels) << "r" << radius;
            for (BlurKernel kernel : BlurKernels()) {
                Bitmap blurred = window;
                BlurPicture(blurred, radius, 0, kernel);
                EXPECT_EQ(blurred.pixels, expected.pixels) << "r" << radius << " kernel " << static_cast<int>(kernel);
            }
        }
    }
}

}  // namespace
}  // namespace talvaron
