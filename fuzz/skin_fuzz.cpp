// A skin from any description and any picture: the description is read, its state pictures,
// mask and control pictures all name the one fuzzed picture file, the controls are configured
// the way the program's windows do it (push buttons, radio groups, check boxes, colour swatches,
// spins, sliders, gauges, static pictures, captions, picture buttons, colours, linked areas), and
// the skin is drawn and driven by mouse events and the leave timer, moved between screen
// densities, given another character set, and hidden and shown again.
//
// Input: two bytes (little-endian) giving the description's length, two giving the picture's,
// one byte of flags (bit 0: the picture is a JPEG file, otherwise a BMP file; bit 1: the skin
// has no window; bit 2: its pictures are decoded when it is shown; bit 3: the slider thumb is a
// small picture of its own, as skin sets have, instead of the fuzzed one), then the description,
// the picture, and the bytes that choose the configuration and the mouse events. Pictures above
// 128 x 128 pixels are skipped to keep each run short (the decoders' own fuzz targets take the
// large ones). A skin with a window gets its mouse events through its picture control, as the
// desktop hands them over, with the window in the foreground or not and the cursor where the
// event is.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "fuzz_support.h"
#include "platform/application.h"
#include "skin/picture_io.h"
#include "skin/skin.h"

namespace fs = std::filesystem;
using namespace talvaron;

namespace {

fuzz::Scratch scratch("skin_fuzz");

constexpr int kMaxPixels = 128 * 128;

std::u16string SomeText(FuzzedDataProvider& in) {
    std::u16string text;
    const std::size_t units = in.ConsumeIntegralInRange<std::size_t>(0, 24);
    for (std::size_t i = 0; i < units && in.remaining_bytes() > 0; ++i) {
        // Mostly printable text, sometimes any unit (line breaks, surrogates).
        const std::uint8_t b = in.ConsumeIntegral<std::uint8_t>();
        text += b < 0xF0 ? static_cast<char16_t>(0x20 + b % 0x5F) : static_cast<char16_t>(in.ConsumeIntegral<std::uint16_t>());
    }
    return text;
}

PixelRect SomeRect(FuzzedDataProvider& in) {
    PixelRect r;
    r.left = in.ConsumeIntegral<int>();
    r.top = in.ConsumeIntegral<int>();
    r.right = in.ConsumeIntegral<int>();
    r.bottom = in.ConsumeIntegral<int>();
    return r;
}

// A rectangle in and around a small picture, as the program's windows cut their buttons' pictures.
PixelRect SmallRect(FuzzedDataProvider& in) {
    PixelRect r;
    r.left = in.ConsumeIntegralInRange<int>(-4, 130);
    r.top = in.ConsumeIntegralInRange<int>(-4, 130);
    r.right = r.left + in.ConsumeIntegralInRange<int>(0, 64);
    r.bottom = r.top + in.ConsumeIntegralInRange<int>(0, 64);
    return r;
}

// The name of one of the skin's controls, or now and then one it has not.
std::string SomeName(const TSkin& skin, FuzzedDataProvider& in) {
    std::vector<std::string> names;
    for (const TSkinButton& b : skin.Controls()) names.push_back(b.Name);
    const std::size_t pick = in.ConsumeIntegralInRange<std::size_t>(0, names.size());
    return pick < names.size() ? names[pick] : "none";
}

// One control configured as one of the program's windows would.
void Configure(TSkin& skin, const std::string& name, FuzzedDataProvider& in, const fs::path& folder,
               const std::string& picture) {
    switch (in.ConsumeIntegralInRange<int>(0, 15)) {
    case 0:
        // A push button, or what the windows do to several controls at once and to the window.
        switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: break;
        case 1: skin.SetRadioGroups({name, SomeName(skin, in)}, in.ConsumeIntegralInRange<int>(0, 3)); break;
        case 2: skin.SetButtonsEnabled({name, SomeName(skin, in)}, in.ConsumeBool()); break;
        case 3: {
            const bool checked = in.ConsumeBool();
            const std::string other = SomeName(skin, in);
            skin.SetButtonsChecked({name, other}, checked);
            // Each takes the mark, but for a radio button that another of its group took after it;
            // a radio button is unchecked only by checking another of its group.
            const TSkinButton* b = skin.FindButton(name);
            const TSkinButton* o = skin.FindButton(other);
            FUZZ_CHECK(b);
            if (checked && (b->Group < 0 || !o || o == b || o->Group != b->Group)) FUZZ_CHECK(skin.IsButtonChecked(name));
            if (!checked && b->Group < 0 && (!o || o->Group != b->Group || o == b)) FUZZ_CHECK(!skin.IsButtonChecked(name));
            break;
        }
        case 4: skin.SetButtonActive(name, in.ConsumeBool()); break;
        case 5: {
            const TSkinButton* b = skin.FindButton(name);
            FUZZ_CHECK(b && b->Name == name);
            skin.Redraw(name);
            break;
        }
        case 6: skin.ShowOnTop(); break;
        case 7:
            // The state pictures the tools show: each of the window's size when there is one.
            for (SkinState state : {SkinState::Normal, SkinState::Over, SkinState::Down, SkinState::Disable}) {
                const std::optional<Bitmap>& p = skin.StatePicture(state);
                const std::optional<Bitmap>& normal = skin.StatePicture(SkinState::Normal);
                if (p && normal) FUZZ_CHECK(p->width == normal->width && p->height == normal->height);
            }
            break;
        }
        break;
    case 1: skin.SetRadioGroup(name, in.ConsumeIntegralInRange<int>(-1, 3)); break;  // -1: a check box
    case 2: skin.SetButtonChecked(name, in.ConsumeBool()); break;
    case 3:
        skin.SetColorSwatch(name);
        skin.SetSwatchColor(name, in.ConsumeIntegral<Color>());
        break;
    case 4: {
        const int min = in.ConsumeIntegral<int>(), max = in.ConsumeIntegral<int>(), value = in.ConsumeIntegral<int>();
        skin.SetupSpin(name, {.min = min, .max = max, .value = value, .showNumber = in.ConsumeBool(), .text = SomeText(in)});
        break;
    }
    case 5: {
        const int min = in.ConsumeIntegral<int>(), max = in.ConsumeIntegral<int>(), value = in.ConsumeIntegral<int>();
        skin.SetupSlider(name, min, max, value, in.ConsumeBool());
        break;
    }
    case 6: {
        const int min = in.ConsumeIntegral<int>(), max = in.ConsumeIntegral<int>(), value = in.ConsumeIntegral<int>();
        const int threshold = in.ConsumeIntegral<int>();
        const bool showText = in.ConsumeBool();
        skin.SetupGauge(name, {.min = min, .max = max, .value = value, .threshold = threshold, .showText = showText, .reversed = in.ConsumeBool()});
        break;
    }
    case 7:
        skin.SetStatic(name);
        skin.ShowStaticPicture(name, folder, in.ConsumeBool() ? picture : "missing.bmp");
        break;
    case 8: {
        const std::u16string text = SomeText(in);
        const int align = in.ConsumeIntegralInRange<int>(-1, 1), fontSize = in.ConsumeIntegralInRange<int>(-2, 40);
        const std::int64_t color = in.ConsumeIntegralInRange<std::int64_t>(-1, 0xFFFFFF);
        const bool disable = in.ConsumeBool(), wordWrap = in.ConsumeBool();
        skin.SetTextStyle(name, {.text = text, .align = align, .fontSize = fontSize, .color = color, .disable = disable, .wordWrap = wordWrap, .textRect = in.ConsumeBool() ? SomeRect(in) : PixelRect{}});
        break;
    }
    case 9:
        skin.SetButtonPictures(name, ButtonPictureFiles{.folder = folder, .normal = std::string(picture), .over = std::string(picture), .down = std::string(picture), .rect = in.ConsumeBool() ? SmallRect(in) : SomeRect(in), .mask = std::string(in.ConsumeBool() ? picture : "")});
        break;
    case 10: skin.SetButtonEnabled(name, in.ConsumeBool()); break;
    case 11: skin.SetButtonText(name, SomeText(in)); break;
    case 12: {
        const Color text = in.ConsumeIntegral<Color>(), base = in.ConsumeIntegral<Color>();
        skin.SetButtonColors(name, text, base, in.ConsumeBool());
        break;
    }
    case 13: skin.SetGaugeThreshold(name, in.ConsumeIntegral<int>()); break;
    case 14: skin.LinkExtraArea(name, SomeName(skin, in)); break;
    case 15: skin.UncheckAll({name, SomeName(skin, in)}); break;
    }
}

// The bytes from which FuzzedDataProvider gives back the values put, in the order put: it takes
// its numbers from the end of the input backwards, each little-endian, reduced into its range.
class ProviderBytes {
public:
    // A value of the range [min, max] as ConsumeIntegralInRange<int>(min, max) reads it.
    ProviderBytes& Int(long long value, long long min, long long max) {
        const auto offset = static_cast<std::uint64_t>(value - min), range = static_cast<std::uint64_t>(max - min);
        fuzz::Bytes bytes;
        for (int shift = 0; shift < 64 && (range >> shift) > 0; shift += 8) bytes.push_back(static_cast<std::uint8_t>(offset >> shift));
        bytes_.insert(bytes_.begin(), bytes.begin(), bytes.end());
        return *this;
    }
    ProviderBytes& AnyInt(int value) { return Int(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()); }
    ProviderBytes& Bool(bool value) { return Int(value ? 1 : 0, 0, 255); }
    ProviderBytes& Byte(std::uint8_t value) { return Int(value, 0, 255); }
    ProviderBytes& Color32(Color value) { return Int(value, 0, 0xFFFFFFFFll); }
    const fuzz::Bytes& Bytes() const { return bytes_; }

private:
    fuzz::Bytes bytes_;
};

fuzz::Bytes SkinInput(const std::string& ini, const fuzz::Bytes& picture, std::uint8_t flags, const fuzz::Bytes& rest) {
    fuzz::Bytes seed = {static_cast<std::uint8_t>(ini.size() & 0xFF), static_cast<std::uint8_t>(ini.size() >> 8),
                        static_cast<std::uint8_t>(picture.size() & 0xFF), static_cast<std::uint8_t>(picture.size() >> 8), flags};
    seed.insert(seed.end(), ini.begin(), ini.end());
    seed.insert(seed.end(), picture.begin(), picture.end());
    seed.insert(seed.end(), rest.begin(), rest.end());
    return seed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SeedMode([](const fs::path& folder) {
        // Small skins in the style of the skin set: every kind of entry on a 64 x 40 picture, small
        // enough for the kept corpus (a seed above its size limit is never kept).
        const std::string ini =
            "[SCREEN]\r\nMask=p.bmp\r\nNormal=p.bmp\r\nOver=p.bmp\r\nDown=p.bmp\r\nDisable=p.bmp\r\n"
            "StartPosi=240,150\r\n[BUTTONPOS]\r\n1=Caption Title,4,2,40,8\r\n2=BUTTON_EXIT,50,2,10,10\r\n"
            "3=Spin,4,12,20,10\r\n4=Slider,28,12,30,24,39,22,14,7,30,33,48,33\r\n5=Gauge,4,24,20,6\r\n"
            "6=Swatch,4,32,6,6\r\n7=Radio A,14,32,6,6\r\n8=Radio B,24,32,6,6\r\n";
        Bitmap picture(64, 40, MakeColor(30, 60, 90));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; x += 7) picture.SetPixel(x, y, MakeColor(255, 255, 255));
        const fs::path bmp = folder / "picture.bmp";
        SaveBmpFile(bmp, picture);
        const fuzz::Bytes pictureBytes = fuzz::ReadBytesFrom(bmp);
        fs::remove(bmp);
        for (std::uint8_t configuration = 0; configuration < 12; ++configuration) {
            fuzz::Bytes seed = {static_cast<std::uint8_t>(ini.size() & 0xFF), static_cast<std::uint8_t>(ini.size() >> 8),
                                static_cast<std::uint8_t>(pictureBytes.size() & 0xFF),
                                static_cast<std::uint8_t>(pictureBytes.size() >> 8), 0};
            seed.insert(seed.end(), ini.begin(), ini.end());
            seed.insert(seed.end(), pictureBytes.begin(), pictureBytes.end());
            for (int i = 0; i < 8; ++i) seed.insert(seed.end(), {configuration, 7, 200, 3, 1, 9, 100, 100});
            for (int i = 0; i < 16; ++i) seed.insert(seed.end(), {static_cast<std::uint8_t>(i * 6), 20, 1, 1});
            fuzz::WriteBytesTo(folder / ("skin" + std::to_string(configuration)), seed);
            seed[4] = 4;  // the same, its pictures decoded when shown
            fuzz::WriteBytesTo(folder / ("skin-on-show" + std::to_string(configuration)), seed);
        }

        // Sliders on an arc (a quarter turn short of a circle, from lower left to lower right) and
        // on a whole ring, a straight one, a button with pictures of its own and their mask, a
        // check box, a spin field and bare surface to drag the window by; with a thumb of its own.
        // The mouse presses on each slider's track, drags along it and lets go, clicks the check
        // box and the spin's arrows, and drags the window, at two densities.
        const std::string shapes =
            "[SCREEN]\r\nMask=p.bmp\r\nNormal=p.bmp\r\nOver=p.bmp\r\nDown=p.bmp\r\nDisable=p.bmp\r\n[BUTTONPOS]\r\n"
            "1=Arc,2,2,30,30,17,17,14,6,8,28,26,28\r\n2=Ring,34,2,28,28,48,16,13,5\r\n3=Bar,2,34,30,10\r\n"
            "4=Own,34,34,14,8\r\n5=Check,50,34,6,6\r\n6=Spin,50,40,12,8\r\n";
        Bitmap small(64, 48, MakeColor(90, 60, 30));
        for (int y = 0; y < 48; y += 3)
            for (int x = 0; x < 64; ++x) small.SetPixel(x, y, MakeColor(255, 255, 255));
        SaveBmpFile(bmp, small);
        const fuzz::Bytes smallBytes = fuzz::ReadBytesFrom(bmp);
        fs::remove(bmp);
        for (int variant = 0; variant < 4; ++variant) {
            const bool reversed = variant & 1, dpi = variant & 2;
            ProviderBytes p;
            p.Byte(0);  // the character set
            for (int slider = 0; slider < 3; ++slider)
                p.Int(5, 0, 15).AnyInt(0).AnyInt(100).AnyInt(slider * 30 + 10).Bool(reversed);
            // Its own pictures cut from the picture at (4, 4), their mask too.
            p.Int(9, 0, 15).Bool(true).Int(4, -4, 130).Int(4, -4, 130).Int(14, 0, 64).Int(8, 0, 64).Bool(true);
            p.Int(1, 0, 15).Int(-1, -1, 3);  // a check box
            p.Int(4, 0, 15).AnyInt(0).AnyInt(9).AnyInt(4).Bool(true).Int(0, 0, 24);
            p.Color32(0xFFFFFF);
            struct Event {
                int x, y;
                std::uint8_t how;
            };
            std::vector<Event> events;
            // The arc: pressed at its start, dragged round to its end, let go; then a click on the track.
            for (int a = 0; a <= 300; a += 30) {
                const double r = (a + 135) * 3.14159265358979 / 180;
                events.push_back({17 + static_cast<int>(10 * std::cos(r)), 17 + static_cast<int>(10 * std::sin(r)), 3});
            }
            events.push_back({26, 28, 1});
            events.push_back({8, 10, 3});
            events.push_back({8, 10, 1});
            // The ring: round it once, pressed.
            for (int a = 0; a < 360; a += 45) {
                const double r = a * 3.14159265358979 / 180;
                events.push_back({48 + static_cast<int>(9 * std::cos(r)), 16 + static_cast<int>(9 * std::sin(r)), 3});
            }
            events.push_back({48, 25, 1});
            // The bar: on the thumb, dragged, let go; a click on the track.
            for (int x = 4; x < 32; x += 4) events.push_back({x, 38, 3});
            events.push_back({30, 38, 1});
            events.push_back({28, 38, 3});
            events.push_back({28, 38, 1});
            // Over the own pictures, pressed, released; the check box twice; the spin's arrows.
            events.insert(events.end(), {{40, 38, 1}, {40, 38, 3}, {40, 38, 1}, {52, 36, 3}, {52, 36, 1}, {52, 36, 3},
                                         {52, 36, 1}, {60, 41, 3}, {60, 41, 1}, {60, 46, 3}, {60, 46, 1}});
            // The bare surface: pressed and dragged, the window follows; then the pointer leaves.
            events.insert(events.end(), {{33, 46, 3}, {40, 47, 3}, {45, 47, 3}, {45, 47, 1}, {200, 200, 5}});
            for (std::size_t i = 0; i < events.size(); ++i) {
                std::uint8_t how = events[i].how;
                if (dpi && i == events.size() / 2) how |= 0x40;
                p.Int(events[i].x, -8, 263).Int(events[i].y, -8, 263).Byte(how);
                if (how & 0x40) p.Int(3, 0, 3);
            }
            const std::uint8_t flags = 8 | (variant == 3 ? 4 : 0);
            // The reversed ones with the arc the other way round: from lower right (about 50 degrees,
            // below the start of the first quarter the fill is drawn by) to lower left.
            std::string description = shapes;
            if (reversed) description.replace(description.find("8,28,26,28"), 10, "26,28,8,28");
            fuzz::WriteBytesTo(folder / ("shapes" + std::to_string(variant)), SkinInput(description, smallBytes, flags, p.Bytes()));
            fuzz::WriteBytesTo(folder / ("shapes-windowless" + std::to_string(variant)),
                               SkinInput(description, smallBytes, flags | 2, p.Bytes()));
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    std::size_t iniLength = data[0] | (data[1] << 8), pictureLength = data[2] | (data[3] << 8);
    const std::uint8_t flags = data[4];
    iniLength = std::min(iniLength, size - 5);
    pictureLength = std::min(pictureLength, size - 5 - iniLength);
    const std::uint8_t* ini = data + 5;
    const std::uint8_t* picture = ini + iniLength;
    FuzzedDataProvider in(picture + pictureLength, size - 5 - iniLength - pictureLength);

    const bool jpeg = flags & 1;
    Bitmap probe;
    const bool decodes = jpeg ? DecodeJpeg(picture, pictureLength, probe) : DecodeBmp(picture, pictureLength, probe);
    if (decodes && static_cast<long long>(probe.width) * probe.height > kMaxPixels) return 0;

    const fs::path& folder = scratch.Fresh();
    const std::string pictureName = jpeg ? "p.jpg" : "p.bmp";
    fuzz::WriteBytesTo(folder / "skin.ini", std::span(ini, iniLength));
    fuzz::WriteBytesTo(folder / pictureName, std::span(picture, pictureLength));
    if (flags & 8) {
        // A thumb of 7 x 9 pixels: a dark arrow on the key colour (the middle of its left column).
        Bitmap thumb(7, 9, MakeColor(255, 0, 255));
        for (int y = 1; y < 8; ++y)
            for (int x = 1; x < 6; ++x)
                if (std::abs(x - 3) <= (y + 1) / 2) thumb.SetPixel(x, y, MakeColor(20, 20, 20));
        SaveBmpFile(folder / std::string(kThumbPictureName), thumb);
    } else if (!jpeg) {
        fuzz::WriteBytesTo(folder / std::string(kThumbPictureName), std::span(picture, pictureLength));
    }

    Application app{ClockKind::Virtual};
    Desktop desktop{app};
    Form form{desktop};
    Image image{form};
    const bool windowless = flags & 2;
    int clicks = 0;
    // Bit 2: the pictures are decoded when the window shows, as the program's own windows do (the
    // skin then keeps its files, lets the pictures go when hidden and decodes them again).
    TSkin skin(folder, "skin.ini",
               SkinOptions{.ownerForm = windowless ? nullptr : &form,
                           .pictureControl = windowless ? nullptr : &image,
                           .onClick = [&clicks](TSkin&, TSkinButton&) { ++clicks; },
                           .charset = in.ConsumeIntegralInRange<int>(0, 255),
                           .pictures = (flags & 4) ? SkinPictures::OnShow : SkinPictures::Now});
    if (flags & 4) skin.Restore();
    std::vector<std::string> names;
    for (const TSkinButton& b : skin.Controls()) names.push_back(b.Name);
    for (const std::string& name : names) {
        if (in.remaining_bytes() == 0) break;
        Configure(skin, name, in, folder, pictureName);
    }
    skin.ApplyWindowRegion(in.ConsumeIntegral<Color>());
    skin.RedrawAll();

    // Mouse events over and around the picture, now and then a value set or the leave timer.
    for (int n = 0; n < 64 && in.remaining_bytes() > 0; ++n) {
        const int x = in.ConsumeIntegralInRange<int>(-8, 263), y = in.ConsumeIntegralInRange<int>(-8, 263);
        const std::uint8_t how = in.ConsumeIntegral<std::uint8_t>();
        if (windowless) {
            skin.MouseEvent(x, y, how & 1, how & 2);
        } else {
            // As the desktop hands it over: the cursor there, the window in front or not.
            desktop.SetForeground(how & 1 ? &form : nullptr);
            desktop.WarpCursor(form.Left() + image.Left() + x, form.Top() + image.Top() + y);
            image.OnMouseMove(image, MouseButton::Left, x, y, how & 2);
        }
        if (how & 4) skin.LeaveTimerTick();
        if ((how & 0x18) && !names.empty()) {
            const std::string& name = names[in.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1)];
            const int value = in.ConsumeIntegral<int>();
            if (how & 8) skin.SetSpinValue(name, value, u"");
            if (how & 16) skin.SetSliderValue(name, value);
            if ((how & 0x18) == 0x18) skin.SetGaugeValue(name, value);
        }
        if (how & 0x20) skin.ReleaseHover();
        // The window moved to a screen of another density, or hidden to the tray and shown again.
        if (how & 0x40) skin.SetDpi(std::array{96, 120, 144, 192}[in.ConsumeIntegralInRange<std::size_t>(0, 3)]);
        if ((how & 0x41) == 0x41) skin.SetCharset(in.ConsumeIntegralInRange<int>(0, 255), in.ConsumeBool());
        if (how & 0x80) {
            skin.Release();
            skin.Restore();
        }
        // What the window shows is the composite, though only the drawn areas were handed over.
        if (!windowless && !skin.PresentPending())
            FUZZ_CHECK(image.Picture().pixels == skin.CompositePicture().pixels);
    }
    skin.Present(true);
    return 0;
}
