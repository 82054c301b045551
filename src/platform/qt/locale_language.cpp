/*
 * Picks the locale name from the environment and, separately, maps such a name to a number by
 * exact, case-sensitive comparison.
 */
#include "platform/qt/locale_language.h"

#include <cstdlib>

namespace talvaron {

std::uint16_t LanguageIdOfLocale(std::string_view locale) {
    // Language and territory only: "zh_TW.UTF-8@variant" -> "zh_TW".
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    const std::string_view language = name.substr(0, name.find('_'));
    // For "ru" there is no underscore, and substr(3) on two characters would throw.
    const std::string_view territory = name.size() > language.size() ? name.substr(language.size() + 1) : "";
    if (language == "zh") {
        if (territory == "CN") return 0x0804;
        if (territory == "TW") return 0x0404;
        if (territory == "HK") return 0x0C04;
    }
    if (language == "ru") return 0x0419;
    // "zh" with another territory or none, such as "zh_SG", also ends here.
    return 0x0409;
}

std::string MessagesLocale() {
    // A variable set but empty is passed over like an unset one.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) return value;
    return "C";
}

}  // namespace talvaron
