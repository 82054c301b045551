// The program's skinned message box, as the pages and dialogs ask for it: the skin file
// ("skin_message.ini" with OK and Cancel, "skin_message_hint.ini" with OK only), the message,
// the title (empty: the language's "Warning!") and a second line; 1 (kModalOk) when the user
// chose OK.
#pragma once

#include <functional>
#include <string>

namespace talvaron {

using SkinMessageBox = std::function<int(const std::string& skinFile, const std::u16string& message,
                                         const std::u16string& title, const std::u16string& secondLine)>;

}  // namespace talvaron
