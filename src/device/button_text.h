// The text the button page shows for a button slot.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "records/records.h"

namespace talvaron {

// Looks up a function's display name by its name index (the language table's text).
using FunctionNameLookup = std::function<std::u16string(int nameIndex)>;

// The key a combination slot presses between its modifiers, or 0 (none, or a key without a
// name). With the "None" switch on it is event 0; otherwise event m, m being the number of
// modifier switches on; a slot of modifiers only (2m events) has none.
std::uint8_t CombinationKeyOf(const ButtonSlot& slot);

// Combination slot: the switched-on modifier words and the key's name joined by "+",
// e.g. "Ctrl+Shift+A".
std::u16string CombinationText(const ButtonSlot& slot);
// Single-key slot: the key's name, or empty.
std::u16string SingleKeyText(const ButtonSlot& slot);
// Macro slot: the macro's name (at most 15 units).
std::u16string MacroText(const ButtonSlot& slot);

// What the button page shows: the combination, key or macro text for those categories, else the
// function's display name. Without a lookup the English names are used.
std::u16string ButtonText(const ButtonSlot& slot, const FunctionNameLookup& nameOf = {});

}  // namespace talvaron
