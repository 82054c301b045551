/*
 * Checks the label that ButtonText produces for a button slot. Factory functions give their names,
 * key combinations give modifier words joined with the key name, macros give their stored name,
 * and single keys give the key's name. Slots are built in memory from function templates,
 * including ones with impossible counts or unterminated names, so that the limits on reading are
 * covered too.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "device/button_text.h"
#include "device/device_profile.h"
#include "device/function_templates.h"

namespace talvaron {
namespace {

constexpr std::uint8_t kA = 0x01, kF5 = 0x49, kCtrl = 0x7F, kShift = 0x81, kAlt = 0x83, kWin = 0x85;

// A key-combination slot as the combination dialog stores it.
ButtonSlot Combination(bool none, std::initializer_list<int> modifiers,
                       std::initializer_list<std::pair<std::uint8_t, bool>> events) {
    ButtonSlot s{};
    s.Function = FindFunctionTemplate("HotKey")->function;
    // The first name byte is the "none" switch of a combination. When it is 1, the label leaves
    // out the modifiers even if some are set.
    s.Name[0] = none ? 1 : 0;
    for (int m : modifiers) s.SetModifier(static_cast<std::size_t>(m), true);
    for (auto [k, press] : events) {
        // EventCount doubles as the write index, so it must be raised after both the key and its
        // press bit are stored.
        s.Function.Events[s.Function.EventCount] = k;
        s.Function.SetPress(s.Function.EventCount, press);
        ++s.Function.EventCount;
    }
    return s;
}

TEST(ButtonText, FactoryButtonsShowTheirFunctionNames) {
    const char16_t* names[13] = {u"Click", u"Right Click", u"Middle Button", u"DPI -", u"DPI +",
                                 u"ALT", u"CTRL", u"SHIFT", u"HOME", u"Fire Key",
                                 u"Backward", u"Forward", u"DPI cycle"};
    const DeviceProfile p = FactoryProfile(0);
    for (int j = 0; j < 13; ++j) EXPECT_EQ(ButtonText(p.Buttons[j]), names[j]) << j;
}

TEST(ButtonText, CombinationsJoinModifierWordsAndKeyName) {
    struct Case {
        const char* what;
        ButtonSlot slot;
        std::u16string text;
    };
    // Modifiers 0 to 3 read Ctrl, Shift, Alt and Win. In the first case two are on, so the key is
    // event 2, which is A. The "none f5" case has Shift set but suppressed, so its key is event 0.
    const Case cases[] = {
        {"ctrl shift a",
         Combination(false, {0, 1},
                     {{kCtrl, true}, {kShift, true}, {kA, true}, {kA, false}, {kShift, false}, {kCtrl, false}}),
         u"Ctrl+Shift+A"},
        {"none f5", Combination(true, {1}, {{kF5, true}, {kF5, false}}), u"F5"},
        {"alt win only",
         Combination(false, {2, 3}, {{kAlt, true}, {kWin, true}, {kWin, false}, {kAlt, false}}), u"Alt+Win"},
        {"no events", Combination(false, {0}, {}), u"Ctrl"},
        {"nothing", Combination(false, {}, {}), u""},
        {"mouse button key has no name", Combination(true, {}, {{0x87, true}, {0x87, false}}), u""},
    };
    for (const Case& c : cases) EXPECT_EQ(ButtonText(c.slot), c.text) << c.what;
}

TEST(ButtonText, HandMadeSlotsNeverReadPastTheRecord) {
    // Event count 255 with every switch on: the key would be event 4 of at most 40.
    ButtonSlot s = Combination(false, {0, 1, 2, 3}, {});
    s.Function.EventCount = 255;
    // All 40 places hold A, so the four modifiers followed by event 4 must give the label below.
    std::fill(std::begin(s.Function.Events), std::end(s.Function.Events), kA);
    EXPECT_EQ(CombinationKeyOf(s), kA);
    EXPECT_EQ(ButtonText(s), u"Ctrl+Shift+Alt+Win+A");

    // A macro name without any terminating zero shows its first 15 units.
    ButtonSlot m{};
    m.Function = FindFunctionTemplate("MacroManagement")->function;
    // Two bytes of 0x41 form one 16-bit unit, 0x4141.
    std::fill(std::begin(m.Name), std::end(m.Name), std::uint8_t{0x41});
    EXPECT_EQ(ButtonText(m), std::u16string(15, u'\x4141'));
}

TEST(ButtonText, SingleKeysMacrosAndOtherFunctions) {
    ButtonSlot key{};
    key.Function.Category = kCategoryKey | 0x30;  // only the low four bits count
    key.Function.SingleKey = kF5;
    EXPECT_EQ(ButtonText(key), u"F5");
    key.Function.SingleKey = 0;
    EXPECT_EQ(ButtonText(key), u"");

    ButtonSlot macro{};
    macro.Function = FindFunctionTemplate("MacroManagement")->function;
    macro.SetMacroName(u"Combo attack");
    EXPECT_EQ(ButtonText(macro), u"Combo attack");

    ButtonSlot other{};
    other.Function = FindFunctionTemplate("KeyDisable")->function;
    EXPECT_EQ(ButtonText(other), u"Disable");
    other.Function = FindFunctionTemplate("Copy")->function;
    EXPECT_EQ(ButtonText(other), u"Copy");
    // Index 99 has no built-in name, so the label is empty unless the caller passes a lookup
    // function.
    other.Function.NameIndex = 99;
    EXPECT_EQ(ButtonText(other), u"");
    // The lookup receives the index itself: 99 % 10 is 9, hence "#9".
    EXPECT_EQ(ButtonText(other, [](int i) { return u"#" + std::u16string(1, char16_t(u'0' + i % 10)); }), u"#9");
}

}  // namespace
}  // namespace talvaron
