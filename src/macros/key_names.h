// Keyboard events as key numbers: what the macro recorder and the key fields make of a key the
// user presses (the key numbering itself is in records/key_numbers.h).
#pragma once

#include <cstdint>
#include <string>

#include "records/key_numbers.h"

namespace talvaron {

// Result of translating a keyboard event: the key's name and number (empty and 0 when the key
// is not one the program knows; callers ignore such keys).
struct KeyName {
    std::u16string name;
    std::uint8_t keyNumber = kNoKey;
};

// Translates a virtual-key code and the extended-key flag of a keyboard event. Numeric-pad Enter
// is 0x0D with the extended flag; the numeric-pad keys that Windows reports as navigation keys
// while Num Lock is off (not extended) are taken as the numeric-pad keys. For every key number
// with a name, KeyNameOf(VirtualKeyOf(key)) gives that key number and name back.
KeyName KeyNameOf(std::uint32_t virtualKey, bool extended);

}  // namespace talvaron
