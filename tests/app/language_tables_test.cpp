// The language tables: choice of a table from the Windows language and the stored code, complete
// tables, the texts other parts of the program rely on, and the edges of the index range.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "app/language_tables.h"

namespace talvaron {
namespace {

// Pins what table selection and text lookup give for known inputs: which table a Windows language
// id and a stored code lead to, the code and charset of each table, and the texts themselves. The
// tests share no state, so they can run in any order. Checks that loop over kLanguageTables cover
// a table as soon as it is listed there, while the expected rows and the lists of translated
// tables are written out by hand and need an entry of their own.
struct SelectionCase {
    const char* what;
    std::uint16_t userLangId;
    // Signed, because -1 is among the codes that leave the choice to the system language.
    std::int32_t storedCode;
    LanguageTable expected;
};

TEST(LanguageSelection, FollowsTheSystemLanguageUnlessACodeIsStored) {
    using enum LanguageTable;
    // The low ten bits of an id are the primary language, the six above them the sublanguage:
    // 0x0C04 is primary 0x004 with sublanguage 3, and 0x1804 the same primary with 6. For Chinese,
    // sublanguages 1, 3, 4 and 5 expect the Traditional table, and 0, 2 and 6 the Simplified one.
    // Stored codes 0, 1, 2 and 5 win over the id; -1, 3, 4 and 99 name no table, so the id
    // decides.
    const SelectionCase cases[] = {
        {"zh-HK", 0x0C04, -1, TraditionalChinese},
        {"zh-CN", 0x0804, -1, SimplifiedChinese},
        {"zh-TW", 0x0404, -1, TraditionalChinese},
        {"zh-SG", 0x1004, -1, TraditionalChinese},
        {"zh-MO", 0x1404, -1, TraditionalChinese},
        {"zh neutral", 0x0004, -1, SimplifiedChinese},
        {"zh sublanguage 6", 0x1804, -1, SimplifiedChinese},
        {"de-DE", 0x0407, -1, English},
        {"en-US", 0x0409, -1, English},
        {"ru-RU", 0x0419, -1, Russian},
        {"ru-MD", 0x0819, -1, Russian},
        // The primary language is ten bits wide: 0x0204 is primary 0x204, not Chinese.
        {"primary 0x204", 0x0204, -1, English},
        {"stored 5 over zh-CN", 0x0804, 5, Russian},
        {"stored 5 over de-DE", 0x0407, 5, Russian},
        {"stored 0 over ru-RU", 0x0419, 0, English},
        {"stored 1 over zh-TW", 0x0404, 1, SimplifiedChinese},
        {"stored 2 over en-US", 0x0409, 2, TraditionalChinese},
        {"stored 3 follows zh-HK", 0x0C04, 3, TraditionalChinese},
        {"stored 3 follows de-DE", 0x0407, 3, English},
        {"stored -1 follows ru-RU", 0x0419, -1, Russian},
        {"stored 4 follows zh-CN", 0x0804, 4, SimplifiedChinese},
        {"stored 99 follows ru-RU", 0x0419, 99, Russian},
    };
    for (const SelectionCase& c : cases)
        EXPECT_EQ(SelectLanguageTableFor(c.userLangId, c.storedCode), c.expected) << c.what;
}

TEST(LanguageSelection, CodesAndCharsetsOfEachTable) {
    struct Row {
        LanguageTable table;
        std::int32_t code;
        int charset;
    };
    // The codes have a hole, 3 and 4 belonging to no table, so a code can't serve as a position in
    // a list of tables.
    const Row rows[] = {{LanguageTable::English, 0, 1},
                        {LanguageTable::SimplifiedChinese, 1, 134},
                        {LanguageTable::TraditionalChinese, 2, 136},
                        {LanguageTable::Russian, 5, 204}};
    for (const Row& r : rows) {
        EXPECT_EQ(LanguageCodeOf(r.table), r.code);
        EXPECT_EQ(LanguageCharsetOf(r.table), r.charset);
        // The stored code of a table selects that table again, whatever the system language.
        EXPECT_EQ(SelectLanguageTableFor(0x0419, LanguageCodeOf(r.table)), r.table);
        // A second system language is needed: under 0x0419 the Russian row would pass even if the
        // stored code were ignored, and under 0x0804 the Simplified Chinese row would.
        EXPECT_EQ(SelectLanguageTableFor(0x0804, LanguageCodeOf(r.table)), r.table);
    }
}

TEST(LanguageTexts, EveryTableIsCompleteAndItsOwn) {
    // Views compare by their characters, so equal names collide even when each table stores its
    // own. The set copies no text, so the names must outlive the call that returns them.
    std::set<std::u16string_view> names;
    for (const LanguageTable t : kLanguageTables) {
        SCOPED_TRACE(static_cast<int>(t));
        for (int i = 0; i < kLanguageTextCount; ++i) EXPECT_FALSE(LanguageTextOf(t, i).empty()) << "index " << i;
        // No table is a copy of another: each has its own name at index 0 and 77.
        EXPECT_TRUE(names.insert(LanguageTextOf(t, 0)).second);
        // This goes into the same set as index 0, so the two names of one table must differ as
        // well, as 英文 and English do.
        EXPECT_TRUE(names.insert(LanguageTextOf(t, kTextLanguageName)).second);
    }
    // The translations are translations: the item captions differ from the English ones.
    for (const LanguageTable t : {LanguageTable::SimplifiedChinese, LanguageTable::TraditionalChinese, LanguageTable::Russian})
        for (const int i : std::initializer_list<TextId>{kTextTrayControlPanel, kTextTrayExit, kTextClick, kTextCopy, kTextGeneralPage, kTextSaveAs, kTextCancel, kTextApply, kTextDoubleClickSpeed, kTextPollingRateCaption, kTextLastClickNotice, kTextResetProfileQuestion, kTextLowPower, kTextCharging, kTextCharged, kTextBatteryLow, kTextNotConnected, kTextNoTrayHost})
            EXPECT_NE(LanguageTextOf(t, i), LanguageTextOf(LanguageTable::English, i)) << static_cast<int>(t) << " index " << i;
    // Simplified and Traditional Chinese are written differently, not one text for both.
    for (const int i : std::initializer_list<TextId>{kTextTrayExit, kTextMacro, kTextSave, kTextGeneralPage, kTextProfile, kTextSaveAs, kTextResetProfileQuestion})
        EXPECT_NE(LanguageTextOf(LanguageTable::SimplifiedChinese, i), LanguageTextOf(LanguageTable::TraditionalChinese, i))
            << "index " << i;
}

TEST(LanguageTexts, FixedEntries) {
    struct Row {
        LanguageTable table;
        int index;
        std::u16string_view text;
    };
    // Plain numbers pin each text to its position: an entry slipped into a table would shift the
    // later ones and fail here, though the table would still be complete. The match is exact, down
    // to the full-width exclamation mark in the Simplified warning and the ASCII one in the
    // Traditional.
    const Row rows[] = {
        {LanguageTable::English, 0, u"英文"},
        {LanguageTable::English, 13, u"Click"},
        {LanguageTable::English, 61, u"Warning!"},
        {LanguageTable::English, 77, u"English"},
        {LanguageTable::English, 80, u"Profile"},
        {LanguageTable::English, 99, u"At least one key must be \"click.\""},
        {LanguageTable::English, 112, u"High Power"},
        {LanguageTable::SimplifiedChinese, 0, u"简体中文"},
        {LanguageTable::SimplifiedChinese, 61, u"警告！"},
        {LanguageTable::SimplifiedChinese, 77, u"中文(简体)"},
        {LanguageTable::TraditionalChinese, 0, u"繁體中文"},
        {LanguageTable::TraditionalChinese, 61, u"警告!"},
        {LanguageTable::TraditionalChinese, 77, u"中文(繁體)"},
        {LanguageTable::Russian, 0, u"俄文"},
        {LanguageTable::Russian, 61, u"Внимание!"},
        {LanguageTable::Russian, 77, u"Russian"},
    };
    for (const Row& r : rows) EXPECT_EQ(LanguageTextOf(r.table, r.index), r.text) << static_cast<int>(r.table) << " index " << r.index;
}

TEST(LanguageTexts, IndexOutsideTheTableGivesAnEmptyText) {
    // The last valid index is kLanguageTextCount - 1, so the count itself must already give an
    // empty text. The lowest int is written as a subtraction because 0x80000000 would be unsigned
    // and not fit the list of ints.
    for (const LanguageTable t : kLanguageTables)
        for (const int i : {-1, -1000, kLanguageTextCount, kLanguageTextCount + 1, 0x7FFFFFFF, -0x7FFFFFFF - 1})
            EXPECT_TRUE(LanguageTextOf(t, i).empty()) << static_cast<int>(t) << " index " << i;
}

}  // namespace
}  // namespace talvaron
