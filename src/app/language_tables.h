// The four interface languages: their text tables (kTextCount entries each, the same meaning at the same
// index, named by TextId), the choice of a table from the Windows user language and the stored language code, and
// the character set each language's captions are drawn with.
//
// Entry 0 of every table is the table's name in Chinese and is never shown; kTextLanguageName is
// the language's own name, as the language menu and the main window's "Language" item show it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "records/text_ids.h"

namespace talvaron {

inline constexpr int kLanguageTextCount = kTextCount;

enum class LanguageTable : int { English, SimplifiedChinese, TraditionalChinese, Russian };

inline constexpr std::array<LanguageTable, 4> kLanguageTables = {
    LanguageTable::English, LanguageTable::SimplifiedChinese, LanguageTable::TraditionalChinese, LanguageTable::Russian};

// The table's entry; empty for an index below 0 or not below kLanguageTextCount.
std::u16string_view LanguageTextOf(LanguageTable t, int index);

// The table for a Windows user default language id (primary language in the low 10 bits, the
// sublanguage above) and the language code stored in config.ini. Chinese with sublanguage 1, 3, 4
// or 5 reads Traditional Chinese, other Chinese Simplified; Russian reads Russian; every other
// language English. A stored code of 0, 1, 2 or 5 overrides the system language; any other code
// (-1 when none is stored) follows it.
LanguageTable SelectLanguageTableFor(std::uint16_t userLangId, std::int32_t storedCode);

// The Windows character set of the table's captions: 1 (default) for English, 134 (GB2312) for
// Simplified Chinese, 136 (Big5) for Traditional Chinese, 204 (Cyrillic) for Russian.
int LanguageCharsetOf(LanguageTable t);

// The code stored in config.ini and carried by the language menu item: 0, 1, 2 and 5 (Russian is 5,
// not 3).
std::int32_t LanguageCodeOf(LanguageTable t);

}  // namespace talvaron
