// The fixed function records of the button menu: what each menu entry stores in a button's slot.
// The factory profile's buttons are made from the same records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/records.h"
#include "records/text_ids.h"

namespace talvaron {

struct FunctionTemplate {
    std::string_view menuItem;        // name of the menu entry, e.g. "Copy"
    TextId caption;                   // the entry's caption
    std::u16string_view englishName;  // English text of the record's name index
    ButtonFunction function;          // byte 3 (button index) is 0 in every template
};

inline constexpr std::size_t kFunctionTemplateCount = 46;
extern const std::array<FunctionTemplate, kFunctionTemplateCount> FunctionTemplates;

// The template of a menu entry, or nullptr for a name without one (submenus, unknown names).
const FunctionTemplate* FindFunctionTemplate(std::string_view menuItem);

// The English display name of a function's name index ("Click", "Copy", "Macro", ...); empty for
// an index no function uses.
std::u16string_view EnglishFunctionName(std::uint8_t nameIndex);

// Language indices with a meaning of their own elsewhere in the program.
inline constexpr std::uint8_t kNameIndexClick = kTextClick;
inline constexpr std::uint8_t kNameIndexMacro = kTextMacro;

}  // namespace talvaron
