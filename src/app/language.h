// The active language table: which of the four built-in tables the program shows its texts from.
#pragma once

#include <cstdint>
#include <string>

#include "app/language_tables.h"

namespace talvaron {

class LanguageState {
public:
    // Chooses the table from the user's language and the stored code.
    void Select(std::uint16_t userLanguageId, std::int32_t storedCode) {
        table_ = SelectLanguageTableFor(userLanguageId, storedCode);
        selected_ = true;
    }
    bool Selected() const { return selected_; }
    LanguageTable Table() const { return table_; }
    // The entry of the active table; empty when none is active or the index is outside it.
    std::u16string Text(int index) const {
        if (!selected_) return {};
        return std::u16string(LanguageTextOf(table_, index));
    }
    int Charset() const { return LanguageCharsetOf(selected_ ? table_ : LanguageTable::English); }

private:
    LanguageTable table_ = LanguageTable::English;
    bool selected_ = false;
};

}  // namespace talvaron
