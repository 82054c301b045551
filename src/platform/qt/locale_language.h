// The user's language on Linux: the locale of messages (LC_ALL, then LC_MESSAGES, then LANG, as
// the C library takes them) turned into the language identifier the program's tables use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvaron {

// "zh_CN.UTF-8" -> 0x0804, zh_TW -> 0x0404, zh_HK -> 0x0C04, ru -> 0x0419, anything else 0x0409.
std::uint16_t LanguageIdOfLocale(std::string_view locale);
// The locale name the environment gives for messages ("C" when none is set).
std::string MessagesLocale();

}  // namespace talvaron
