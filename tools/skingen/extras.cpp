// The pieces of the set that are not windows: battery pictures, slider thumb, tray icons, the
// factory settings file and the help page.
#include "extras.h"

#include <cmath>

#include "encode.h"
#include "skinset.h"

namespace skingen {

namespace {

// Battery level picture: `bars` of 6 lit (0..6), or -1 for "no reading".
Canvas BatteryPicture(const Canvas& mainNormal, int bars) {
    // The gauge's area is cut from the rendered main window, so the picture carries the window's
    // own background and fits in without a visible edge. The coordinates below count from this
    // picture's corner, not the window's.
    const IntRect r = BatteryImageRect();
    Canvas c(r.w, r.h);
    c.Blit(mainNormal, IntRect{r.x, r.y, r.w, r.h}, 0, 0);
    const float bx = 5, by = 4, bw = 31, bh = 14;
    // Grey without a reading, red for 0 and 1 bars, light grey from 2 bars up.
    const Rgb shell = bars < 0 ? Hex(0x6a6d76) : (bars <= 1 ? pal::kRedBright : Hex(0xc9cbd2));
    c.Fill(Outline(RoundRect(bx, by, bw, bh, 3), 1.5f), shell);
    c.Fill(RoundRect(bx + bw + 0.5f, by + 4, 3, bh - 8, 1), shell);
    if (bars < 0) {
        // Three dots at x = 14, 20.5 and 27, centred in the body, which spans 5 to 36. They take
        // the place of the cells, so this case returns early.
        for (int i = 0; i < 3; ++i) c.Fill(Circle(bx + 9 + i * 6.5f, by + bh / 2, 1.4f), Hex(0x6a6d76));
        return c;
    }
    // One bar is red, two are amber, three to six are green. With 0 bars no cell passes the test
    // below, so this colour goes unused.
    const Rgb lit = bars <= 1 ? pal::kRedBright : (bars <= 2 ? Hex(0xf0a030) : pal::kGreen);
    for (int i = 0; i < 6; ++i) {
        // Cells are 4.3 apart and 3.4 wide, leaving gaps of 0.9. The first starts at x = 8 and the
        // last ends at 32.9, just over 3 short of the body's end at 36; a change to one of these
        // numbers has to keep the sum inside the shell.
        const Shape cell = RoundRect(bx + 3 + i * 4.3f, by + 3, 3.4f, bh - 6, 0.8f);
        c.Fill(cell, i < bars ? lit : Hex(0x1c1d21));
    }
    // The glow falls outside the body's outline, so it can be added last without tinting the
    // cells.
    if (bars <= 1) c.Glow(RoundRect(bx, by, bw, bh, 3), 4, pal::kRed, 0.35f);
    return c;
}

// Round knob on the key colour magenta; edge pixels are blended against a dark track.
Canvas ThumbPicture() {
    const int s = kThumbSize;
    const Rgb key = Hex(0xff00ff), dark = Hex(0x16171a);
    Canvas knob(s, s, dark);
    // The radius stays 1.5 short of the half size, which leaves a rim around the knob for the soft
    // shadow.
    const float c0 = s / 2.0f, r = s / 2.0f - 1.5f;
    // The shadow goes down before the knob, whose fill then hides everything but its fringe.
    knob.Shadow(Circle(c0, c0 + 0.5f, r), Pt{0, 0.5f}, 1.2f, Hex(0), 0.8f);
    knob.Fill(Circle(c0, c0, r), Radial(c0 - 3, c0 - 4, r * 2.2f, Hex(0xf4f4f6), Hex(0x7a7d86)));
    knob.Fill(Outline(Circle(c0, c0, r), 1), Hex(0x0c0c0e), 0.9f);
    knob.Fill(Circle(c0, c0, 3), pal::kRed);
    // The knob is not drawn straight onto magenta: a half-covered edge pixel would mix with it, no
    // longer equal the key colour and show up as a pink fringe. So whole pixels are copied over an
    // untouched key background.
    Canvas out(s, s, key);
    // The copy limit r + 0.5 equals c0 - 1, while the pixel centres of column 0 lie at least c0 -
    // 0.5 from the middle, so that column stays key colour at every size. The same holds for the
    // other three borders.
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            // Pixels at least half covered by the knob; the rest (column 0 included) is key colour.
            if (std::hypot(x + 0.5f - c0, y + 0.5f - c0) < r + 0.5f) out.Set(x, y, knob.Get(x, y));
        }
    return out;
}

// One tray icon image: drawn twice, over black and over white, to recover straight alpha.
IconImage TrayIcon(int size, bool plugged) {
    // Runs once per background, and the alpha recovery below compares the two results. Whatever is
    // drawn here must therefore come out the same both times and not depend on what the canvas
    // already holds.
    auto draw = [&](Canvas& c) {
        // The artwork is laid out on a 32-unit grid: at 16 pixels k is 0.5, at 48 it is 1.5.
        const float k = size / 32.0f;
        const Shape body = Polygon(SmoothClosed({Pt{16 * k, 2 * k}, Pt{25 * k, 6 * k}, Pt{27 * k, 18 * k}, Pt{24 * k, 28 * k},
                                                 Pt{16 * k, 31 * k}, Pt{8 * k, 28 * k}, Pt{5 * k, 18 * k}, Pt{7 * k, 6 * k}},
                                                10));
        const Rgb top = plugged ? Hex(0x4a4d55) : Hex(0x55575c), bottom = plugged ? Hex(0x141518) : Hex(0x2a2b2e);
        c.Fill(body, VGradient(0, top, size, bottom));
        // The lower limits keep thin lines visible in small icons. At 16 pixels the outline would
        // be 0.5 wide and is held at 1; the capsule below would have a radius of 0.45 and is held
        // at 0.6.
        c.Fill(Outline(body, std::max(1.0f, k)), plugged ? pal::kRedBright : Hex(0x8a8c92));
        c.Fill(Capsule(Pt{16 * k, 4 * k}, Pt{16 * k, 13 * k}, std::max(0.6f, 0.9f * k)), Hex(0x050506));
        c.Fill(RoundRect(14.5f * k, 6 * k, 3 * k, 6 * k, 1.5f * k), plugged ? pal::kRedBright : Hex(0x8a8c92));
        if (plugged) {
            c.Fill(Capsule(Pt{16 * k, 19 * k}, Pt{16 * k, 25 * k}, std::max(0.7f, 1.1f * k)), pal::kRedBright);
        } else {
            // A red stroke across: the receiver is not connected.
            c.Fill(Capsule(Pt{5 * k, 28 * k}, Pt{27 * k, 5 * k}, std::max(1.0f, 2.0f * k)), Hex(0x000000), 0.7f);
            // Narrower than the dark stroke under it: at 32 pixels the radii are 1.4 and 2, so a
            // 0.6 pixel dark edge separates the red from the body on either side.
            c.Fill(Capsule(Pt{5 * k, 28 * k}, Pt{27 * k, 5 * k}, std::max(0.8f, 1.4f * k)), pal::kRedBright);
        }
    };
    Canvas black(size, size, Hex(0x000000)), white(size, size, Hex(0xffffff));
    draw(black);
    draw(white);
    IconImage im;
    im.size = size;
    im.bgra.resize(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Rgb b = black.Get(x, y), w = white.Get(x, y);
            // Over black a pixel keeps alpha * colour; over white it gains (1 - alpha) * 255 in
            // each channel. The averaged difference therefore gives alpha. A half-covered red of
            // 224 reads 112 over black and 239.5 over white; the difference is 127.5 per channel,
            // so alpha is 0.5.
            float a = 1 - ((w.r - b.r) + (w.g - b.g) + (w.b - b.b)) / (3 * 255.0f);
            // Rounding in the float sums can push the result slightly outside 0 to 1.
            a = a < 0 ? 0 : (a > 1 ? 1 : a);
            const std::size_t i = (static_cast<std::size_t>(y) * size + x) * 4;
            // The value over black is already multiplied by alpha; dividing undoes that, as
            // IconImage wants straight colour: 112 / 0.5 gives 224. The result is clamped and
            // rounded to a byte.
            auto ch = [&](float v) {
                const float s = a > 0 ? v / a : 0;
                return static_cast<std::uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : std::floor(s + 0.5f)));
            };
            const std::uint8_t alpha = static_cast<std::uint8_t>(std::floor(a * 255 + 0.5f));
            // An alpha under half a level rounds to 0. The colour is then cleared as well, and
            // WriteIco sets the mask bit for that pixel.
            im.bgra[i] = alpha ? ch(b.b) : 0;
            im.bgra[i + 1] = alpha ? ch(b.g) : 0;
            im.bgra[i + 2] = alpha ? ch(b.r) : 0;
            im.bgra[i + 3] = alpha;
        }
    return im;
}

// Written out byte for byte, line breaks included. The page declares UTF-8, so text beyond ASCII
// must be stored that way here, and a closing parenthesis directly followed by a double quote
// would end the literal early.
const char* kHelpPage = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Talvaron Wireless Gaming Mouse - Help</title>
<style>
body { background: #141518; color: #d8d9de; font: 15px/1.5 "Segoe UI", Tahoma, sans-serif; margin: 0; }
main { max-width: 760px; margin: 0 auto; padding: 24px 28px 48px; }
h1 { color: #fff; font-size: 24px; border-bottom: 2px solid #e0202e; padding-bottom: 8px; }
h2 { color: #ff4150; font-size: 18px; margin-top: 28px; }
dt { color: #fff; font-weight: bold; margin-top: 8px; }
dd { margin: 2px 0 0 18px; }
.note { background: #22242a; border-left: 3px solid #e0202e; padding: 8px 12px; }
</style>
</head>
<body>
<main>
<h1>Talvaron Wireless Gaming Mouse</h1>
<p>The program lives in the notification area next to the clock. Its icon shows a red mouse
when the receiver is plugged in and a crossed-out mouse when it is not. Double-click the icon,
or right-click it and choose <em>Control panel</em>, to open the settings window. The window
can only be opened while the receiver is connected.</p>

<p class="note">Nothing you change reaches the mouse until you press <strong>OK</strong> or
<strong>Apply</strong>. <strong>Cancel</strong> (or the close button) hides the window and
forgets the changes.</p>

<h2>The window</h2>
<dl>
<dt>Top bar</dt>
<dd>The battery gauge shows the mouse's charge (a question mark until the mouse has reported
it). The language button switches the language of the program. The buttons on the right show
this help, minimise the window and hide it. Drag the window by any empty spot.</dd>
<dt>Profile 1 to Profile 5</dt>
<dd>Five complete sets of settings. Pick a profile to edit it; pressing OK or Apply makes the
profile you see the one the mouse uses.</dd>
<dt>Save As, Load File</dt>
<dd>Store the profile you see in a file, or read one back. A loaded profile is sent to the
mouse with the next OK or Apply.</dd>
<dt>Restore, Restore All</dt>
<dd>Return the profile you see, or all five, to the factory settings and send them to the
mouse at once. You are asked first; save your profile beforehand if you may want it back.</dd>
</dl>

<h2>General page</h2>
<dl>
<dt>Buttons 1 to 13</dt>
<dd>The numbers match the picture of the mouse: point at a button in the list to see it lit
on the mouse. Click it to choose what the button does: clicks, keys, shortcuts for editing and
windows, media keys, DPI switching, the fire key, a key combination or a recorded macro. At
least one button must always keep the normal click.</dd>
<dt>Polling rate</dt>
<dd>How often the mouse reports to the computer: 125, 250, 500 or 1000 times a second. Higher
rates feel smoother; lower rates save battery.</dd>
<dt>Pointer speed, precision, double-click speed, scrolling</dt>
<dd>The Windows mouse settings that belong to this profile. They are set in Windows when you
press OK or Apply.</dd>
</dl>

<h2>DPI / Light page</h2>
<dl>
<dt>DPI levels</dt>
<dd>Six sensitivity levels. Tick a level to let the mouse's DPI buttons use it, choose its
sensitivity with the arrows, and pick the active level with its button. Click a colour to
change it.</dd>
<dt>DPI indicator</dt>
<dd>When ticked, the mouse lights in the colour of the active DPI level; otherwise it lights
in the profile's colour.</dd>
<dt>Light</dt>
<dd>Steady or breathing light, its brightness (the dial) and the breathing speed.</dd>
</dl>

<h2>Key combinations and macros</h2>
<p>Choose <em>Combo Key</em> for a button, click the key field, press the key and tick the
modifier keys to add. Choose <em>Macro Manager</em> to create a macro (<em>New</em>, type a
name, Enter), select it, press <em>Start Recording</em>, type the keys, and press the same
button again to stop. OK assigns the selected macro to the button.</p>
</main>
</body>
</html>
)";

}  // namespace

// The folder must already exist. The main window is rendered once and serves as background for all
// eight battery pictures.
bool WriteExtras(const std::filesystem::path& folder) {
    // The writer call stands left of `&& ok` throughout, so a failed file does not stop the later
    // ones from being written, yet the failure is still returned.
    bool ok = true;
    const Canvas mainNormal = RenderState(MainWindow(), State::Normal);
    ok = WriteBmp24(folder / "BatteryStateNone.bmp", BatteryPicture(mainNormal, -1)) && ok;
    for (int i = 0; i <= 6; ++i)
        ok = WriteBmp24(folder / ("BatteryState" + std::to_string(i) + ".bmp"), BatteryPicture(mainNormal, i)) && ok;
    // The slider thumb is stored under the name scroll_arrow_down.bmp.
    ok = WriteBmp24(folder / "scroll_arrow_down.bmp", ThumbPicture()) && ok;
    // Two icon files, one per receiver state, each holding the same four sizes. Every size is
    // drawn afresh rather than scaled, so the minimum line widths take effect.
    for (bool plugged : {true, false}) {
        std::vector<IconImage> images;
        for (int s : {16, 24, 32, 48}) images.push_back(TrayIcon(s, plugged));
        ok = WriteIco(folder / (plugged ? "Icon.ico" : "IconUnplug.ico"), images) && ok;
    }
    // Line ends are spelled out as \r\n because WriteTextFile does no conversion. The Help entry
    // names the page written below, so the two paths must change together.
    ok = WriteTextFile(folder / "config-set.ini",
                       "[Setting]\r\n"
                       "VID=25A7\r\n"
                       "PID=FA61\r\n"
                       "CurrentProfile=0\r\n"
                       "WWW=\r\n"
                       "Help=help\\index.html\r\n"
                       "Language=-1\r\n"
                       "DPI Indicator=0\r\n"
                       "BatteryMaxVol=420\r\n"
                       "BatteryMinVol=300\r\n"
                       "BatteryDetectPercent=50\r\n"
                       "BatteryValidMin=0\r\n"
                       "BatteryValidMax=249\r\n"
                       "LowBatteryPercent=15\r\n") &&
         ok;
    // Opening a file for writing does not create its folder, so this has to come first.
    std::filesystem::create_directories(folder / "help");
    ok = WriteTextFile(folder / "help" / "index.html", kHelpPage) && ok;
    return ok;
}

bool WriteMouseViews(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "MouseImage");
    bool ok = true;
    // Picture 0 shows the mouse with nothing lit, as no button has that number; pictures 1 to 13
    // each light the button of the same number.
    for (int n = 0; n <= 13; ++n) {
        Canvas c(kMouseViewWidth, kMouseViewHeight);
        DrawMouseView(c, 0, 0, n, false);
        ok = WriteJpeg(folder / "MouseImage" / ("MouseImage" + std::to_string(n) + ".jpg"), c, 90) && ok;
    }
    return ok;
}

}  // namespace skingen
