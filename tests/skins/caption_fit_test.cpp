// Every language text that the program writes into an item of the delivered skins fits that item in
// all four languages: measured with the caption font (size in points, the language's character
// set) inside the rectangle the skin draws the caption in, it is no wider than the rectangle, and a
// word-wrapped message is no taller. A caption that does not fit is cut off with "..." on screen.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/battery_notice.h"
#include "app/language_tables.h"
#include "platform/text.h"
#include "platform/text_draw.h"
#include "skin/skin.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

// A language text, optionally followed by a number as the profile tabs and colour labels show it.
struct Text {
    int index;
    int number = -1;
};

std::u16string Compose(LanguageTable t, const Text& text) {
    std::u16string s(LanguageTextOf(t, text.index));
    if (text.number >= 0) {
        for (const char c : std::to_string(text.number)) s += static_cast<char16_t>(c);
    }
    return s;
}

enum Align { kLeft = -1, kCentre = 0, kRight = 1 };

struct Caption {
    const char* file;
    std::string item;
    std::vector<Text> texts;
    Align align;
    int pointSize;
    bool wordWrap = false;
    int leftInset = 0;  // the owner moves the text rectangle's left edge this far right
};

std::vector<Text> Texts(std::initializer_list<int> indices) {
    std::vector<Text> v;
    for (const int i : indices) v.push_back({i});
    return v;
}

std::vector<Caption> Captions() {
    std::vector<Caption> c;
    const auto add = [&c](const char* file, const std::string& item, std::vector<Text> texts, Align align, int size,
                          bool wrap = false, int inset = 0) { c.push_back({file, item, std::move(texts), align, size, wrap, inset}); };

    // Main window: language item, action buttons, page tabs and profile tabs.
    const char* main = "skin_config.ini";
    add(main, "Language", Texts({77}), kLeft, 8);
    const std::pair<const char*, int> tenPoint[] = {{"BUTTON_OK", 85}, {"BUTTON_CANCEL", 86}, {"BUTTON_APPLY", 87},
                                                    {"Save", 81},      {"Load", 82},          {"Reset", 83},
                                                    {"Reset All", 84}, {"Button Page", 78},   {"DPI Page", 79}};
    for (const auto& [item, index] : tenPoint) add(main, item, Texts({index}), kCentre, 10);
    for (int n = 1; n <= 5; ++n) add(main, "Profile" + std::to_string(n), {{80, n}}, kCentre, 8);

    // Button page: labels, and on each button's item every function name that can be assigned to it.
    const char* buttons = "skin_button_control.ini";
    const std::pair<const char*, int> labels[] = {
        {"ReportRateCaption", 92}, {"ScrollSpeedCaption", 90}, {"DoubleClickSpeedCaption", 88},
        {"EnhancePointCaption", 91}, {"PointSpeedCaption", 89}, {"DPIModeCaption", 93},
        {"Lower Power", 110}, {"Moderate Power", 111}, {"High Power", 112}};
    for (const auto& [item, index] : labels) add(buttons, item, Texts({index}), kLeft, 8);
    std::vector<Text> functions = Texts({13, 14, 15, 16, 19, 20, 21, 4, 56, 57, 58, 59, 60, 62, 63, 64, 107});
    for (int i = 22; i <= 32; ++i) functions.push_back({i});  // multimedia and DPI functions
    for (int i = 36; i <= 53; ++i) functions.push_back({i});  // editing shortcuts and window commands
    for (int n = 1; n <= 13; ++n) add(buttons, "Btn" + std::to_string(n), functions, kLeft, 8, false, 22);

    // DPI and lighting page.
    const char* dpi = "skin_dpi_control.ini";
    add(dpi, "DPIModeCaption", Texts({93}), kRight, 8);
    add(dpi, "BrightnessCaption", Texts({96}), kRight, 8);
    add(dpi, "BreathingCaption", Texts({97}), kRight, 8);
    add(dpi, "BreathLighFuncCaption", Texts({98}), kLeft, 8);
    add(dpi, "DPIColorCaption", Texts({94, 95}), kRight, 8);
    for (int n = 1; n <= 5; ++n) add(dpi, "DPIColorMode" + std::to_string(n), {{80, n}, {93, n}}, kCentre, 8);

    // Both message boxes: titles, messages (word-wrapped), the second line and the buttons.
    for (const char* box : {"skin_message.ini", "skin_message_hint.ini"}) {
        add(box, "Caption Title", Texts({61, 100, 102}), kCentre, 14);
        add(box, "Caption Message", Texts({99, 101, 103, 105, 106}), kLeft, 12, true);
        add(box, "Caption Message1", Texts({104}), kCentre, 10);
    }
    add("skin_message.ini", "BUTTON_OK", Texts({85}), kCentre, 10);
    add("skin_message.ini", "BUTTON_CANCEL", Texts({86}), kCentre, 10);
    add("skin_message_hint.ini", "BUTTON_OK1", Texts({85}), kCentre, 10);
    return c;
}

// Where the skin draws an item's caption: its text rectangle, less the 4-pixel margin on the side
// it is aligned to.
PixelRect CaptionRect(const TSkinButton& b, const Caption& c) {
    PixelRect r{b.TextRect.left + c.leftInset, b.TextRect.top, b.TextRect.right, b.TextRect.bottom};
    if (c.align == kLeft) r.left += 4;
    if (c.align == kRight) r.right -= 4;
    return r;
}

const char* LanguageName(LanguageTable t) {
    switch (t) {
    case LanguageTable::English: return "English";
    case LanguageTable::SimplifiedChinese: return "Simplified Chinese";
    case LanguageTable::TraditionalChinese: return "Traditional Chinese";
    case LanguageTable::Russian: return "Russian";
    }
    return "?";
}

TEST(CaptionFit, EveryLanguageTextFitsItsItem) {
    std::map<std::string, std::unique_ptr<TSkin>> skins;
    for (const Caption& c : Captions()) {
        auto& skin = skins[c.file];
        if (!skin) skin = std::make_unique<TSkin>(test::SourceDir() / "skins", c.file, SkinOptions{});
        const TSkinButton* b = skin->FindButton(c.item);
        if (b == nullptr) {
            ADD_FAILURE() << c.file << ": no item " << c.item;
            continue;
        }
        const PixelRect room = CaptionRect(*b, c);
        const std::uint32_t align = c.align == kLeft ? kTextLeft : c.align == kRight ? kTextRight : kTextCenter;
        const std::uint32_t flags =
            c.wordWrap ? kTextWordBreak | kTextEditControl | align : kTextSingleLine | kTextNoPrefix | align;
        for (const LanguageTable t : kLanguageTables) {
            TextFont font;
            font.pointSize = c.pointSize;
            font.charset = LanguageCharsetOf(t);
            for (const Text& text : c.texts) {
                const std::u16string s = Compose(t, text);
                const PixelRect used = MeasureText(s, room, flags, font);
                const std::string where = std::string(c.file) + ": " + c.item + ", " + LanguageName(t) + " \"" +
                                          Utf16ToUtf8(s) + "\"";
                EXPECT_LE(used.Width(), room.Width()) << where << " is too wide";
                EXPECT_LE(used.Height(), room.Height()) << where << " is too tall";
            }
        }
    }
}

// The tray's texts are cut by the system, not drawn by the skins: the tooltip holds 127
// characters, a balloon's title 63 and its text 255. The longest level is "100 %".
TEST(CaptionFit, TrayTextsFitTheSystemsLimits) {
    const std::u16string title = u"Talvaron Wireless Gaming Mouse";
    for (const LanguageTable t : kLanguageTables) {
        SCOPED_TRACE(LanguageName(t));
        const std::u16string charging(LanguageTextOf(t, kTextCharging)), charged(LanguageTextOf(t, kTextCharged));
        for (const BatteryView view : {BatteryView{true, false, -1}, BatteryView{false, true, 100}, BatteryView{false, false, 100}}) {
            const std::u16string line = BatteryLine(view, charging, charged);
            EXPECT_FALSE(line.empty());
            EXPECT_LE(title.size() + 1 + line.size(), 127u) << Utf16ToUtf8(line);
        }
        const std::u16string pattern(LanguageTextOf(t, kTextBatteryLow));
        EXPECT_NE(pattern.find(u"%s"), std::u16string::npos) << "the level has its place in the text";
        const std::u16string message = LowBatteryMessage(pattern, 100);
        EXPECT_LE(message.size(), 255u) << Utf16ToUtf8(message);
        EXPECT_LE(title.size(), 63u);
    }
}

}  // namespace
}  // namespace talvaron
