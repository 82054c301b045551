// BMP and JPEG reading, the BMP writer and the rules that pick a decoder by extension.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "bmp_fixture.h"
#include "platform/text.h"
#include "skin/picture_io.h"
#include "support/jpeg_encoder.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

using test::BmpLayout;
using test::Bytes;
using test::MakeBmp;
using test::Palette;
using test::TempDir;
using test::WriteBytes;

// The three primaries reveal swapped channels, which black and white cannot, since those read the
// same in either channel order.
constexpr Color kRed = MakeColor(255, 0, 0), kGreen = MakeColor(0, 255, 0), kBlue = MakeColor(0, 0, 255),
                kWhite = 0xFFFFFF, kBlack = 0;

// MakeBmp turns the layout into file bytes, and expected must hold width times absolute height
// colours, since it is compared whole with the output of PixelsOf.
struct BmpCase {
    const char* name;
    BmpLayout layout;
    std::vector<Color> expected;  // top-down, row by row
};

// Both the decoding test and the damage test walk this table, so each entry has to be a complete
// file that decodes as it stands. The damage test also reads the compression field to decide which
// truncated files must fail.
std::vector<BmpCase> BmpCases() {
    std::vector<BmpCase> cases;
    // Pictures are 2 x 2 unless said otherwise; rows in the file are bottom-up unless the height
    // is negative.
    cases.push_back({"1 bit", BmpLayout().Bits(1).Extra(Palette({kBlack, kWhite})).Pixels({0x40, 0, 0, 0, 0x80, 0, 0, 0}),
                     {kWhite, kBlack, kBlack, kWhite}});
    // The high nibble is the left pixel: 0x02 gives entries 0 and 2 (red, blue) for the bottom
    // row, and 0x12 gives green and blue for the top one. Each row is padded to four bytes. The
    // palette holds three entries instead of the sixteen that 4 bits can address.
    cases.push_back({"4 bit, short palette",
                     BmpLayout().Bits(4).ColorsUsed(3).Extra(Palette({kRed, kGreen, kBlue})).Pixels({0x02, 0, 0, 0, 0x12, 0, 0, 0}),
                     {kGreen, kBlue, kRed, kBlue}});
    // The negative height puts the first stored row on top: indices 3 and 1 give white and red,
    // then 0 and 2 give black and green.
    cases.push_back({"8 bit, top-down",
                     BmpLayout().Size(2, -2).Bits(8).ColorsUsed(4).Extra(Palette({kBlack, kRed, kGreen, kWhite})).Pixels({3, 1, 0, 0, 0, 2, 0, 0}),
                     {kWhite, kRed, kBlack, kGreen}});
    // Pixels are little-endian words: 0x001F and 0x7FFF form the bottom row (blue, white), 0x7C00
    // and 0x03E0 the top one (red, green). A full 5-bit channel of 31 has to widen to 255, not to
    // 248, to match the constants.
    cases.push_back({"16 bit 5-5-5", BmpLayout().Bits(16).Pixels({0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03}),
                     {kRed, kGreen, kBlue, kWhite}});
    // The three little-endian masks, 0xF800, 0x07E0 and 0x001F, follow the header. Green has six
    // bits here, so 0x07E0 would not come out as pure green if read as 5-5-5.
    cases.push_back({"16 bit 5-6-5 bit fields",
                     BmpLayout().Bits(16).Compression(3).Extra({0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0})
                         .Pixels({0x00, 0x00, 0xE0, 0x07, 0x00, 0xF8, 0x1F, 0x00}),
                     {kRed, kBlue, kBlack, kGreen}});
    // Bytes run blue, green, red. Two pixels take six bytes, so each row carries two bytes of
    // padding; a reader that skipped none would go wrong from the second row on.
    cases.push_back({"24 bit", BmpLayout().Pixels({255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0}),
                     {kRed, kWhite, kBlue, kBlack}});
    // The pixel bytes equal those of the previous case and only the sign of the height differs, so
    // the same two rows must come out in swapped order.
    cases.push_back({"24 bit, top-down", BmpLayout().Size(2, -2).Pixels({255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0}),
                     {kBlue, kBlack, kRed, kWhite}});
    // The 12-byte header has a different field layout from the 40-byte one, but the pixels are
    // still bottom-up blue, green, red with rows padded to four bytes.
    cases.push_back({"24 bit, OS/2 core header", BmpLayout().Info(12).Pixels({0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}),
                     {kBlue, kBlack, kGreen, kRed}});
    // The fourth byte of each pixel, 9, must not reach the result. The pixel 1, 2, 3 has three
    // different channels, so any mix-up of the byte order shows.
    cases.push_back({"32 bit", BmpLayout().Bits(32).Pixels({0, 0, 255, 9, 0, 255, 0, 9, 255, 0, 0, 9, 1, 2, 3, 9}),
                     {kBlue, MakeColor(3, 2, 1), kRed, kGreen}});
    // Here the masks lie inside the 108-byte header instead of after it. The red mask is
    // 0xFF000000, so its channel includes bit 31 of the pixel word, and the lowest byte belongs to
    // no channel.
    cases.push_back({"32 bit, bit fields in a version 4 header",
                     BmpLayout().Info(108).Size(2, -2).Bits(32).Compression(3)
                         .HeaderMasks({0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0})  // red in the top byte
                         .Pixels({0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0}),
                     {kRed, kGreen, kBlue, kBlack}});
    // 4 x 2: bottom row an absolute run of three then a run of one; top row a delta that skips two
    // pixels (left at palette entry 0), then a run of two.
    cases.push_back({"8 bit run-length",
                     BmpLayout().Size(4, 2).Bits(8).Compression(1).ColorsUsed(3).Extra(Palette({kBlack, kRed, kGreen}))
                         .Pixels({0, 3, 1, 2, 1, 0, 1, 0, 0, 0, 0, 2, 2, 0, 2, 2, 0, 1}),
                     {kBlack, kBlack, kGreen, kGreen, kRed, kGreen, kRed, kBlack}});
    // The pair 3, 0x12 is a run of three pixels that alternates between the two nibbles: entries
    // 1, 2, 1, so red, green, red. The pair 0, 1 ends the picture.
    cases.push_back({"4 bit run-length",
                     BmpLayout().Size(3, 1).Bits(4).Compression(2).ColorsUsed(3).Extra(Palette({kBlack, kRed, kGreen}))
                         .Pixels({3, 0x12, 0, 1}),
                     {kRed, kGreen, kRed}});
    return cases;
}

// Going through Pixel row by row from the top gives the order of BmpCase::expected, so the
// comparison does not depend on how a Bitmap stores its rows.
std::vector<Color> PixelsOf(const Bitmap& b) {
    std::vector<Color> v;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) v.push_back(b.Pixel(x, y));
    return v;
}

TEST(BmpReader, DecodesEveryDepthAndOrientation) {
    for (const BmpCase& c : BmpCases()) {
        SCOPED_TRACE(c.name);
        const Bytes file = MakeBmp(c.layout);
        Bitmap b;
        ASSERT_TRUE(DecodeBmp(file.data(), file.size(), b));
        EXPECT_EQ(b.width, c.layout.width);
        // The sign of the height in the header states the row order and must not survive into the
        // bitmap.
        EXPECT_EQ(b.height, std::abs(c.layout.height));
        EXPECT_EQ(PixelsOf(b), c.expected);
    }
}

TEST(BmpReader, RejectsMalformedFiles) {
    // A 2 x 2 picture at 24 bits needs two 8-byte rows, so 16 bytes are enough and an entry
    // derived from this layout is refused for its changed field, not for missing pixels.
    const BmpLayout good = BmpLayout().Pixels(Bytes(16, 7));
    // The patch overwrites bytes of the finished file at patchAt, for values set after MakeBmp has
    // run; an empty patch leaves the file as built.
    struct Bad {
        const char* name;
        BmpLayout layout;
        std::size_t patchAt = 0;
        Bytes patch = {};
    };
    // Offsets 0, 10 and 14 are the magic, the pixel offset and the info header size. INT32_MIN
    // matters because its absolute value does not fit in 32 bits. The mask 0xF00F has a hole
    // between its set bits. In the last entry 14 bytes would hold both rows without the final
    // padding, so 13 cut into a pixel.
    const std::vector<Bad> bad = {
        {"wrong magic", good, 0, {'M', 'B'}},
        {"zero width", BmpLayout(good).Size(0, 2)},
        {"lowest height", BmpLayout(good).Size(2, INT32_MIN)},
        {"huge picture", BmpLayout(good).Size(30000, 30000)},
        {"7 bits per pixel", BmpLayout(good).Bits(7)},
        {"bit fields at 24 bits", BmpLayout(good).Compression(3).Extra(Bytes(12, 0xFF))},
        {"scattered mask bits",
         BmpLayout().Bits(16).Compression(3).Extra({0x0F, 0xF0, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}).Pixels(Bytes(8, 7))},
        {"embedded PNG", BmpLayout(good).Compression(5)},
        {"run-length top-down", BmpLayout(good).Size(2, -2).Bits(8).Compression(1)},
        {"info size beyond the file", good, 14, {0xFF, 0xFF, 0, 0}},
        {"pixel offset beyond the file", good, 10, {0xFF, 0xFF, 0, 0}},
        {"too few pixel bytes", BmpLayout().Pixels(Bytes(13, 7))},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.name);
        Bytes file = MakeBmp(c.layout);
        std::copy(c.patch.begin(), c.patch.end(), file.begin() + static_cast<std::ptrdiff_t>(c.patchAt));
        // The bitmap starts out non-empty, so the Empty check below proves that a failed decode
        // clears its output and does not leave the old picture behind.
        Bitmap b(1, 1);
        EXPECT_FALSE(DecodeBmp(file.data(), file.size(), b));
        EXPECT_TRUE(b.Empty());
    }
    Bitmap b;
    EXPECT_FALSE(DecodeBmp(nullptr, 0, b));
}

TEST(BmpReader, TruncatedAndDamagedFilesNeverReadOutside) {
    for (const BmpCase& c : BmpCases()) {
        SCOPED_TRACE(c.name);
        const Bytes file = MakeBmp(c.layout);
        // Every prefix: copied into its own buffer so that a read past the end is caught.
        for (std::size_t n = 0; n < file.size(); ++n) {
            // The loop starts at n = 0, so an empty input is covered as well as cuts inside the
            // headers, palette and pixels.
            const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            Bitmap b;
            const bool ok = DecodeBmp(cut.data(), cut.size(), b);
            // A row has at most three padding bytes, so a plain file that lacks four or more has
            // lost real data and must fail. With one to three missing the answer depends on the
            // depth and is not checked; nor is it for run-length and bit-field files, which just
            // have to be survived.
            if (c.layout.compression == 0 && n + 3 < file.size()) {  // only padding may be missing
                EXPECT_FALSE(ok) << n;
            }
        }
        // The fixed seed is set again for each case, so a failure repeats with the same damaged
        // bytes.
        std::mt19937 random(12345);
        for (int round = 0; round < 300; ++round) {
            Bytes damaged = file;
            for (int k = 0; k < 3; ++k) damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
            Bitmap b;
            // Changed bytes may still form a valid file, for example when they hit a pixel, so
            // success is allowed; it must then come with a real picture.
            if (DecodeBmp(damaged.data(), damaged.size(), b)) {
                EXPECT_FALSE(b.Empty());
            }
        }
    }
}

TEST(BmpWriter, WritesBottomUp24BitFilesThatReadBack) {
    TempDir dir;
    Bitmap picture(3, 2);  // odd width: rows need padding
    const std::vector<Color> colors = {kRed, kGreen, kBlue, kWhite, MakeColor(1, 2, 3), kBlack};
    // The index runs along the rows: i = 4 lands at column 1, row 1. PixelsOf uses the same order,
    // which lets the result be compared with colors directly.
    for (int i = 0; i < 6; ++i) picture.SetPixel(i % 3, i / 3, colors[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(SaveBmpFile(dir / "out.bmp", picture));
    const Bytes file = test::ReadBytes(dir / "out.bmp");
    // The file header takes 14 bytes and the info header 40. A row of three pixels is 9 bytes,
    // padded to 12, and there are two rows: 78 bytes in all.
    ASSERT_EQ(file.size(), 14u + 40 + 2 * 12);
    EXPECT_EQ(file[28], 24);  // bits per pixel
    EXPECT_EQ(file[22], 2);   // positive height: bottom-up
    EXPECT_EQ(file[54 + 2], 255);  // first stored row is the bottom one: white
    Bitmap back;
    ASSERT_TRUE(LoadBmpFile(dir / "out.bmp", back));
    EXPECT_EQ(PixelsOf(back), colors);
    // An empty bitmap is refused by the writer, not stored as a file of zero size.
    EXPECT_FALSE(SaveBmpFile(dir / "empty.bmp", Bitmap()));
    EXPECT_FALSE(LoadBmpFile(dir / "missing.bmp", back));
}

// A JPEG of the picture made by libjpeg itself, so the round trip checks our decoder against a
// real encoder.
Bytes EncodeJpeg(const Bitmap& picture, bool grey, int quality = 95) {
    const test::JpegEncoding e{.width = picture.width, .height = picture.height, .components = grey ? 1 : 3,
                               .rows = grey ? JCS_GRAYSCALE : JCS_RGB, .stored = grey ? JCS_GRAYSCALE : JCS_YCbCr,
                               .quality = quality};
    return test::EncodeJpeg(e, [&](int y, std::uint8_t* samples) {
        for (int x = 0; x < picture.width; ++x) {
            const Color c = picture.Pixel(x, y);
            if (grey) {
                samples[x] = RedOf(c);
            } else {
                samples[x * 3] = RedOf(c);
                samples[x * 3 + 1] = GreenOf(c);
                samples[x * 3 + 2] = BlueOf(c);
            }
        }
    });
}

// Values rise evenly from 0 to 255, with no hard edges for JPEG to blur. A width of 4 gives 0, 85,
// 170, 255. The width must be at least 2, and so must the height of a colour picture, or the
// division is by zero.
Bitmap Gradient(int w, int h, bool grey) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto v = static_cast<std::uint8_t>(x * 255 / (w - 1));
            b.SetPixel(x, y, grey ? MakeColor(v, v, v) : MakeColor(v, static_cast<std::uint8_t>(y * 255 / (h - 1)), 128));
        }
    return b;
}

// Values are compared by index without a size check, so both pictures must have the same
// dimensions; callers have to make sure of that first.
int MaxDifference(const Bitmap& a, const Bitmap& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) worst = std::max(worst, std::abs(a.pixels[i] - b.pixels[i]));
    return worst;
}

TEST(JpegReader, RoundTripKeepsPixelsWithinTolerance) {
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        // A height of 17 is not a multiple of the 8-pixel JPEG block, so the last row lies in a
        // partly filled block and the padding must be cut off.
        const Bitmap original = Gradient(24, 17, grey);
        const Bytes file = EncodeJpeg(original, grey);
        Bitmap decoded;
        ASSERT_TRUE(DecodeJpeg(file.data(), file.size(), decoded));
        // The size checks are fatal because MaxDifference would otherwise read past the end of a
        // smaller picture.
        ASSERT_EQ(decoded.width, 24);
        ASSERT_EQ(decoded.height, 17);
        EXPECT_LE(MaxDifference(original, decoded), 12);
    }
}

// libjpeg's standard error handler calls exit, so a decoder that left it in place would end the
// whole test run here instead of returning false.
TEST(JpegReader, RejectsDamagedFilesWithoutEndingTheProcess) {
    const Bytes good = EncodeJpeg(Gradient(32, 32, false), false);
    Bitmap b;
    EXPECT_FALSE(DecodeJpeg(nullptr, 0, b));
    // The second entry is a bare start-of-image marker. The file cut in the middle of the scan is
    // the subtle one: libjpeg's stock data sources answer an early end with a warning and an
    // invented end marker, so a half-filled picture could pass for a success.
    const std::vector<Bytes> bad = {
        {},
        {0xFF, 0xD8},
        Bytes(good.begin(), good.begin() + 20),                      // inside the headers
        Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),  // inside the scan
        Bytes(200, 0x55),
    };
    for (const Bytes& data : bad) {
        SCOPED_TRACE(data.size());
        EXPECT_FALSE(DecodeJpeg(data.data(), data.size(), b));
        EXPECT_TRUE(b.Empty());
    }
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Bytes damaged = good;
        for (int k = 0; k < 4; ++k) damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        // As with BMP, damage may leave a decodable file; what is ruled out is success with an
        // empty bitmap.
        if (DecodeJpeg(damaged.data(), damaged.size(), b)) {
            EXPECT_FALSE(b.Empty());
        }
    }
}

TEST(PictureFiles, ExtensionIsTheTextFromTheLastDotOfTheName) {
    // The dot is kept and so is the case. A dot in a folder name does not count, and both slashes
    // separate folders, so "skins\\Mouse.d\\pic" has no extension. "file." yields a lone dot,
    // which differs from having none.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a.jpg", ".jpg"}, {"x.tar.JPEG", ".JPEG"}, {"file.", "."}, {"noext", ""},
        {"dir.v2/file", ""}, {"skins\\Mouse.d\\pic", ""}, {"skins/MouseImage\\m.bmp", ".bmp"},
    };
    for (const auto& [name, ext] : cases) EXPECT_EQ(PictureExtension(PathFromUtf8(name)), ext) << name;
}

// Files for the loaders: a 4 x 3 picture as BMP and as JPEG under the names the cases need.
class PictureLoaders : public ::testing::Test {
protected:
    // The BMP bytes come from our own writer, so these tests rely on it. A fatal failure here
    // makes gtest skip the test body.
    void SetUp() override {
        picture_ = Gradient(4, 3, false);
        ASSERT_TRUE(SaveBmpFile(dir_ / "pic.bmp", picture_));
        bmp_ = test::ReadBytes(dir_ / "pic.bmp");
        jpeg_ = EncodeJpeg(picture_, false);
    }
    // Returning the path lets a test write a file and pass it to a loader in one expression.
    std::filesystem::path Write(const char* name, const Bytes& bytes) {
        WriteBytes(dir_ / name, bytes);
        return dir_ / name;
    }
    TempDir dir_;
    Bitmap picture_;
    Bytes bmp_, jpeg_;
};

TEST_F(PictureLoaders, SkinPicturesTreatOnlyLowerCaseJpegExtensionsAsJpeg) {
    struct Case {
        const char* name;
        bool jpegBytes;
        bool loads;
    };
    // The name picks the decoder and the content is not consulted: BMP bytes load as "d.JPG" but
    // fail as "f.jpg", and JPEG bytes fail as "c.JPG". A name without an extension is read as BMP.
    const Case cases[] = {
        {"a.jpg", true, true},   {"b.jpeg", true, true},  {"c.JPG", true, false},  // upper case: read as BMP
        {"d.JPG", false, true},  {"e.bmp", false, true},  {"f.jpg", false, false}, {"g", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b;
        EXPECT_EQ(LoadSkinPicture(Write(c.name, c.jpegBytes ? jpeg_ : bmp_), b), c.loads);
        EXPECT_EQ(b.Empty(), !c.loads);
        if (c.loads) {
            EXPECT_EQ(b.width, 4);
        }
    }
    Bitmap b;
    EXPECT_FALSE(LoadSkinPicture({}, b));
    EXPECT_FALSE(LoadSkinPicture(dir_ / "missing.bmp", b));
    EXPECT_FALSE(LoadSkinPicture(dir_.path(), b));  // a folder, as an empty skin value gives
}

TEST_F(PictureLoaders, LimitedLoadIgnoresCaseNeedsAnExtensionAndCutsToTheLimits) {
    // maxW and maxH are the limits passed in; w and h are the size expected back, 0 x 0 after a
    // failure.
    struct Case {
        const char* name;
        bool jpegBytes;
        int maxW, maxH;
        bool loads;
        int w, h;
    };
    // A limit of zero or less means none, separately for each side: 2, 0 gives 2 x 3. A limit
    // above the picture's size does not enlarge it. Unlike the skin loader, this one refuses a
    // name without an extension, and takes "h.JPG" for a JPEG, so its BMP bytes fail.
    const Case cases[] = {
        {"a.JPG", true, 0, 0, true, 4, 3},    {"b.Jpeg", true, 0, 0, true, 4, 3},
        {"c.bmp", false, 2, 0, true, 2, 3},   {"d.bmp", false, 0, 1, true, 4, 1},
        {"e.bmp", false, 9, 9, true, 4, 3},   {"f.bmp", false, -2, -1, true, 4, 3},
        {"g", false, 0, 0, false, 0, 0},      {"h.JPG", false, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b;
        EXPECT_EQ(LoadPictureLimited(Write(c.name, c.jpegBytes ? jpeg_ : bmp_), c.maxW, c.maxH, b), c.loads);
        EXPECT_EQ(b.width, c.w);
        EXPECT_EQ(b.height, c.h);
        // JPEG is lossy, so exact colours are compared for BMP only. The last kept pixel must
        // equal the one at the same place in the original, which shows a cut from the top left and
        // not scaling.
        if (c.loads && !c.jpegBytes) {
            EXPECT_EQ(b.Pixel(c.w - 1, c.h - 1), picture_.Pixel(c.w - 1, c.h - 1));
        }
    }
    Bitmap b;
    EXPECT_FALSE(LoadPictureLimited(dir_ / "missing.bmp", 0, 0, b));
}

TEST_F(PictureLoaders, CutKeepsTheTopLeftCornerAndPadsWithBlack) {
    const auto path = Write("p.bmp", bmp_);
    Bitmap b;
    ASSERT_TRUE(LoadPictureCut(path, 2, 2, b));
    EXPECT_EQ(b.width, 2);
    EXPECT_EQ(b.Pixel(1, 1), picture_.Pixel(1, 1));
    // The source is 4 x 3, so (3, 2) is its last pixel, (5, 3) lies beyond both edges and (4, 0)
    // beyond the right edge alone. Unlike a limited load, a cut returns the full size asked for.
    ASSERT_TRUE(LoadPictureCut(path, 6, 4, b));
    EXPECT_EQ(b.Pixel(3, 2), picture_.Pixel(3, 2));
    EXPECT_EQ(b.Pixel(5, 3), kBlack);
    EXPECT_EQ(b.Pixel(4, 0), kBlack);
    EXPECT_FALSE(LoadPictureCut(path, 0, 2, b));
    EXPECT_FALSE(LoadPictureCut(dir_ / "none.bmp", 2, 2, b));
}

// 56 bytes: the headers of an 8-bit run-length picture of 32768 x 2048 pixels and a single
// end-of-picture marker. Decoding it whole would take 192 MB.
Bytes TinyFileOfAHugePicture() { return MakeBmp(BmpLayout().Size(32768, 2048).Bits(8).Compression(1).Pixels({0, 1})); }

TEST(PictureSizeRule, ATinyFileClaimingAHugePictureIsRefusedByEveryLoader) {
    // Both rules are broken: the width exceeds 16384, and 32768 x 2048 is four times the 4096 x
    // 4096 pixels allowed.
    const Bytes file = TinyFileOfAHugePicture();
    ASSERT_EQ(file.size(), 56u);
    Bitmap b;
    EXPECT_FALSE(DecodeBmp(file.data(), file.size(), b));
    TempDir dir;
    WriteBytes(dir / "huge.bmp", file);
    const auto path = dir / "huge.bmp";
    EXPECT_FALSE(LoadBmpFile(path, b));
    EXPECT_FALSE(LoadSkinPicture(path, b));
    // Asking for 10 x 10 pixels does not help, because the size claimed by the file is judged, not
    // the size of the result.
    EXPECT_FALSE(LoadPictureCut(path, 10, 10, b));
    EXPECT_FALSE(LoadPictureLimited(path, 10, 10, b));
    EXPECT_TRUE(b.Empty());
}

// The bounds are 16384 for a side and 16777216 pixels, both inclusive. 4096 x 4096 meets the
// second exactly, while 4096 x 4097 breaks it with both sides well within range.
TEST(PictureSizeRule, EveryBmpVariantStopsAtTheSideAndPixelLimits) {
    struct Case {
        const char* name;
        BmpLayout layout;
        bool loads;
    };
    // Run-length pictures need only an end marker; plain ones get every pixel byte they claim.
    const auto rle8 = [](int w, int h) { return BmpLayout().Size(w, h).Bits(8).Compression(1).Pixels({0, 1}); };
    // Rows are rounded up to four bytes: 16385 pixels of 3 bytes are 49155, stored as 49156. With
    // all its pixel bytes present, an oversized picture can fail for its size alone. The height
    // may be negative here, the width may not.
    const auto plain = [](BmpLayout l, int bytesPerPixel) {
        const auto row = (static_cast<std::size_t>(l.width) * static_cast<std::size_t>(bytesPerPixel) + 3) / 4 * 4;
        return l.Pixels(Bytes(row * static_cast<std::size_t>(std::abs(l.height)), 0x40));
    };
    const Bytes masks565 = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
    const Case cases[] = {
        {"run-length 8, widest", rle8(16384, 1), true},
        {"run-length 8, too wide", rle8(16385, 1), false},
        {"run-length 8, too tall", rle8(1, 16385), false},
        {"run-length 8, most pixels", rle8(4096, 4096), true},
        {"run-length 8, one row too many", rle8(4096, 4097), false},
        {"run-length 4, too wide", BmpLayout().Size(16385, 1).Bits(4).Compression(2).Pixels({0, 1}), false},
        {"24 bit, widest", plain(BmpLayout().Size(16384, 1), 3), true},
        {"24 bit, too wide", plain(BmpLayout().Size(16385, 1), 3), false},
        {"24 bit top-down, too tall", plain(BmpLayout().Size(1, -16385), 3), false},
        {"core header, too wide", plain(BmpLayout().Info(12).Size(16385, 1), 3), false},
        {"16 bit bit fields, too wide", plain(BmpLayout().Size(16385, 1).Bits(16).Compression(3).Extra(masks565), 2),
         false},
        {"32 bit, too tall", plain(BmpLayout().Size(1, 16385).Bits(32), 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = MakeBmp(c.layout);
        Bitmap b;
        EXPECT_EQ(DecodeBmp(file.data(), file.size(), b), c.loads);
        if (c.loads) {
            EXPECT_EQ(b.width, c.layout.width);
        }
    }
}

TEST(PictureSizeRule, JpegHeadersAreCheckedBeforeDecompression) {
    // The JPEG format itself permits sides well beyond 16384, so the encoder accepts both pictures
    // and the refusal of the second comes from the size rule.
    const Bytes widest = EncodeJpeg(Gradient(16384, 2, false), false, 50);
    const Bytes tooWide = EncodeJpeg(Gradient(16385, 2, false), false, 50);
    Bitmap b;
    EXPECT_TRUE(DecodeJpeg(widest.data(), widest.size(), b));
    EXPECT_FALSE(DecodeJpeg(tooWide.data(), tooWide.size(), b));
    // The bitmap held the widest picture until the refused call, so this also shows that the
    // failure cleared it.
    EXPECT_TRUE(b.Empty());
    TempDir dir;
    WriteBytes(dir / "wide.jpg", tooWide);
    EXPECT_FALSE(LoadJpegFile(dir / "wide.jpg", b));
    EXPECT_FALSE(LoadSkinPicture(dir / "wide.jpg", b));
    // The limits of 100 x 2 would give a small result, but the source picture is checked before
    // any cut.
    EXPECT_FALSE(LoadPictureLimited(dir / "wide.jpg", 100, 2, b));
}

TEST_F(PictureLoaders, CutsLargerThanAnyScreenAreRefused) {
    const auto path = Write("p.bmp", bmp_);
    Bitmap b;
    // The source is only 4 x 3, so these calls test the requested size. 16385 x 1 breaks the side
    // limit, 4097 x 4096 the pixel limit, and 32767 x 32767 would need more than a signed 32-bit
    // count of bytes at three per pixel.
    EXPECT_TRUE(LoadPictureCut(path, 16384, 1, b));
    EXPECT_FALSE(LoadPictureCut(path, 16385, 1, b));
    EXPECT_FALSE(LoadPictureCut(path, 4097, 4096, b));
    EXPECT_FALSE(LoadPictureCut(path, 32767, 32767, b));
    EXPECT_TRUE(b.Empty());
}

// Writes `bytes` at `offset` of an existing file (the rest of a file grown with resize_file reads
// as zeros without taking room on the disk).
void WriteAt(const std::filesystem::path& path, std::uintmax_t offset, const Bytes& bytes) {
    // Opening for both reading and writing keeps the contents and requires the file to exist;
    // output alone would truncate it.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f);
}

// The largest file the loaders once read whole: 4 bytes for each of the most pixels, and 1 MiB.
constexpr std::uintmax_t kFormerFileLimit = static_cast<std::uintmax_t>(kMaxPicturePixels) * 4 + 1024 * 1024;

// A file within the picture rule loads whatever follows or precedes its pixels (a colour profile,
// trailing data); only the headers and the pixel rows the header announces are read, so a file's
// size never makes the loader take more than the largest allowed picture needs.
TEST(PictureFileReading, BmpFilesLoadWhateverTheirSizeAndReadOnlyTheirPixels) {
    constexpr int kSide = 4096;  // 4096 x 4096: the most pixels the rule allows
    // At 32 bits a row needs no padding, so the pixels take exactly 64 MiB. The braces make the
    // product 64 bits wide from the first factor.
    constexpr std::uintmax_t kRows = std::uintmax_t{kSide} * kSide * 4;
    constexpr std::uintmax_t kProfile = 3 * 1024 * 1024;
    struct Case {
        const char* name;
        std::uint32_t infoSize;
        int height;
        std::uintmax_t gap;       // bytes between the headers and the pixels (a V5 colour profile)
        std::intmax_t trailing;   // bytes after the pixels; negative: the pixels are that much short
        bool loads;
    };
    const Case cases[] = {
        {"exactly the pixel rows", 40, kSide, 0, 0, true},
        {"trailing data past the former limit", 40, kSide, 0, 1024 * 1024 + 1, true},
        {"V5 header with a 3 MiB colour profile", 124, kSide, kProfile, 0, true},
        {"one byte short", 40, kSide, 0, -1, false},
        {"one row more than the rule allows", 40, kSide + 1, 0, 0, false},
    };
    TempDir dir;
    const auto path = dir / "p.bmp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without pixels MakeBmp returns just the headers, so head.size() is where the gap, or
        // else the pixel data, begins.
        Bytes head = MakeBmp(BmpLayout().Info(c.infoSize).Size(kSide, c.height).Bits(32));
        const std::uintmax_t pixelOffset = head.size() + c.gap;
        // The pixel offset at byte 10 is rewritten in little-endian order to include the gap. For
        // a 138-byte head and 3 MiB of profile it is 0x30008A, stored as 8A 00 30 00.
        for (int i = 0; i < 4; ++i) head[10 + i] = static_cast<std::uint8_t>(pixelOffset >> (8 * i));
        WriteBytes(path, head);
        const std::uintmax_t rows = kRows / kSide * static_cast<std::uintmax_t>(c.height);
        // A trailing value of -1 becomes the largest unsigned number, and the sum wraps round to
        // one byte less, which unsigned arithmetic guarantees.
        std::filesystem::resize_file(path, pixelOffset + rows + static_cast<std::uintmax_t>(c.trailing));
        // The filler is not zero, so a loader that took pixels from the gap would return visibly
        // wrong colours instead of black.
        if (c.gap > 0) WriteAt(path, head.size(), Bytes(c.gap, 0xAB));
        // The first pixel of the file (bottom left) red, the last one (top right) blue.
        WriteAt(path, pixelOffset, {0, 0, 0xFF, 0});
        // Skipped for the short file, because writing its last pixel would extend it to full
        // length again and undo the case.
        if (c.trailing >= 0) WriteAt(path, pixelOffset + rows - 4, {0xFF, 0, 0, 0});
        if (c.gap > 0 || c.trailing > 0) {
            EXPECT_GT(std::filesystem::file_size(path), kFormerFileLimit);
        }
        Bitmap b;
        ASSERT_EQ(LoadBmpFile(path, b), c.loads);
        if (!c.loads) {
            EXPECT_TRUE(b.Empty());
            continue;
        }
        ASSERT_EQ(b.width, kSide);
        ASSERT_EQ(b.height, kSide);
        EXPECT_EQ(b.Pixel(0, kSide - 1), kRed);
        EXPECT_EQ(b.Pixel(kSide - 1, 0), kBlue);
        // The neighbour was not written and reads as zeros, so a shift by one pixel would be
        // noticed here.
        EXPECT_EQ(b.Pixel(1, kSide - 1), kBlack);
    }
}

// Run-length pictures as encoders write them: runs that cover each row's padding (ImageMagick's
// writer does) and runs of a single pixel make a stream longer than two bytes a pixel. Read from a
// file it must come out as it does from memory, to its last row. Each case is 5 x 40: even rows are
// one-pixel runs over the whole padded row, odd rows one absolute run over it; padding pixels use
// the last palette entry, which must never show.
TEST(PictureFileReading, RunLengthStreamsWithPaddingRunsAndSinglePixelRunsReadWholeFromTheFile) {
    constexpr int kWidth = 5, kHeight = 40;
    const std::vector<Color> colors = {kBlack, kRed, kGreen, kBlue, kWhite};
    const auto index = [](int x, int fileRow) { return 1 + (x + fileRow) % 3; };
    struct Case {
        const char* name;
        std::uint32_t compression;
        int bits;
        int paddedWidth;  // pixels a row holds with its padding
    };
    const Case cases[] = {{"8 bit run-length", 1, 8, 8}, {"4 bit run-length", 2, 4, 8}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto value = [&](int x, int row) { return x < kWidth ? index(x, row) : 4; };
        Bytes stream;
        for (int row = 0; row < kHeight; ++row) {
            if (row % 2 == 0) {
                for (int x = 0; x < c.paddedWidth; ++x) {
                    stream.push_back(1);
                    stream.push_back(static_cast<std::uint8_t>(c.bits == 8 ? value(x, row) : value(x, row) << 4));
                }
            } else {
                stream.push_back(0);
                stream.push_back(static_cast<std::uint8_t>(c.paddedWidth));
                Bytes run;
                for (int x = 0; x < c.paddedWidth; ++x) {
                    if (c.bits == 8) {
                        run.push_back(static_cast<std::uint8_t>(value(x, row)));
                    } else if (x % 2 == 0) {
                        run.push_back(static_cast<std::uint8_t>(value(x, row) << 4));
                    } else {
                        run.back() = static_cast<std::uint8_t>(run.back() | value(x, row));
                    }
                }
                if (run.size() % 2 == 1) run.push_back(0);
                stream.insert(stream.end(), run.begin(), run.end());
            }
            stream.push_back(0);
            stream.push_back(0);  // end of line
        }
        stream.push_back(0);
        stream.push_back(1);  // end of picture
        // Longer than two bytes a pixel plus the row and picture ends.
        ASSERT_GT(stream.size(), std::size_t{2} * kWidth * kHeight + 2 * kHeight + 2);
        const Bytes file = MakeBmp(BmpLayout().Size(kWidth, kHeight).Bits(c.bits).Compression(c.compression)
                                       .ColorsUsed(5).Extra(Palette({kBlack, kRed, kGreen, kBlue, kWhite})).Pixels(stream));
        std::vector<Color> expected;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) expected.push_back(colors[static_cast<std::size_t>(index(x, kHeight - 1 - y))]);

        Bitmap fromMemory, fromFile;
        ASSERT_TRUE(DecodeBmp(file.data(), file.size(), fromMemory));
        const auto path = dir / "rle.bmp";
        WriteBytes(path, file);
        ASSERT_TRUE(LoadBmpFile(path, fromFile));
        EXPECT_EQ(PixelsOf(fromMemory), expected);
        EXPECT_EQ(PixelsOf(fromFile), expected);
        Bitmap skin;
        ASSERT_TRUE(LoadSkinPicture(path, skin));
        EXPECT_EQ(PixelsOf(skin), expected);
    }
}

// The JPEG decoder reads the file itself and takes only what it needs: marker data it does not use
// (3 MiB of colour profile) is passed over, and bytes after the end of the picture are never read,
// however many there are; a file cut short is still refused, and so is a picture beyond the rule.
TEST(PictureFileReading, JpegFilesAreReadOnlyAsFarAsTheDecoderNeeds) {
    const Bitmap picture = Gradient(64, 48, false);
    const Bytes plain = EncodeJpeg(picture, false);
    // The colour profile as APP2 segments of 60000 bytes after the SOI marker.
    Bytes withProfile(plain.begin(), plain.begin() + 2);
    // A segment's length field has 16 bits, so the profile must be split. 53 segments of 60004
    // bytes, marker and length included, make 3180212 bytes, just over 3 MiB.
    for (int i = 0; i < 53; ++i) {
        const std::size_t length = 60000;
        // The stored length counts its own two bytes but not the marker: 60002, or 0xEA62, high
        // byte first.
        withProfile.insert(withProfile.end(), {0xFF, 0xE2, static_cast<std::uint8_t>((length + 2) >> 8),
                                               static_cast<std::uint8_t>((length + 2) & 0xFF)});
        withProfile.insert(withProfile.end(), length, static_cast<std::uint8_t>(0x30 + i % 10));
    }
    withProfile.insert(withProfile.end(), plain.begin() + 2, plain.end());
    ASSERT_GT(withProfile.size(), 3u * 1024 * 1024);
    Bitmap expected;
    // The picture decoded from memory is the reference. The scan data is the same in each loadable
    // file, so the results must match exactly, without the tolerance a comparison with the
    // original would need.
    ASSERT_TRUE(DecodeJpeg(plain.data(), plain.size(), expected));
    struct Case {
        const char* name;
        Bytes file;
        std::uintmax_t size;  // grown to this with trailing zeros (0: as it is)
        bool loads;
    };
    // Growing a file puts zeros after its end marker, which must change nothing. The cut file
    // loses its last third, inside the scan, and the wide one shows that trailing data does not
    // get round the size rule.
    const Case cases[] = {
        {"as written", plain, 0, true},
        {"at the former limit", plain, kFormerFileLimit, true},
        {"just past the former limit, with a colour profile", withProfile, kFormerFileLimit + 1, true},
        {"far larger than any picture", withProfile, kFormerFileLimit * 4, true},
        {"cut short", Bytes(plain.begin(), plain.end() - plain.size() / 3), 0, false},
        {"too wide, with trailing data", EncodeJpeg(Gradient(16385, 2, false), false, 50), kFormerFileLimit + 1, false},
    };
    TempDir dir;
    const auto path = dir / "p.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.file);
        if (c.size > 0) std::filesystem::resize_file(path, c.size);
        Bitmap b;
        ASSERT_EQ(LoadJpegFile(path, b), c.loads);
        if (c.loads) {
            EXPECT_EQ(b.pixels, expected.pixels);
        } else {
            EXPECT_TRUE(b.Empty());
        }
        // A skin keeps the file until its window is shown: a small file as its bytes, a large one
        // by its path; either way it decodes to the same picture later.
        SkinPictureFile kept;
        // Reading succeeds even for the files that do not decode, since the content is judged
        // later by DecodeSkinPicture.
        ASSERT_TRUE(ReadSkinPicture(path, kept));
        EXPECT_EQ(kept.bytes.empty(), std::filesystem::file_size(path) > kKeptPictureBytes);
        Bitmap later;
        // A picture kept by path is read from disk again at this point, so the file must still be
        // there and unchanged; the next round overwrites it.
        ASSERT_EQ(DecodeSkinPicture(kept, later), c.loads);
        if (c.loads) {
            EXPECT_EQ(later.pixels, expected.pixels);
        }
    }
    EXPECT_FALSE(LoadJpegFile(dir / "missing.jpg", expected));
}

}  // namespace
}  // namespace talvaron
