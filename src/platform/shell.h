// Services of the system that the program uses here and there: the user's language, opening a
// document or address with the shell, the system's plain message box, debugger output, the window
// message filter, and bringing a window to the user.
#pragma once

#include <cstdint>
#include <string>

namespace talvaron {

class Desktop;
class Form;

// The user's default language identifier (primary language in the low 10 bits).
std::uint16_t UserDefaultLanguageId(Desktop& desktop);
// Opens a file, folder or address with its associated program ("open", shown normally).
bool ShellOpen(Desktop& desktop, const std::u16string& target);
// The system's plain modal message box with an OK button, titled with the application title.
void ShowPlainMessage(Desktop& desktop, const std::u16string& text);
// One line for an attached debugger.
void DebugOutput(Desktop& desktop, const std::u16string& line);

// Whether this program's windows take `message` from programs of lower rights (another copy
// started with fewer privileges): kMessageFilterAdd lets it through, kMessageFilterRemove stops
// it again. False when the system keeps no such filter (then nothing happens).
inline constexpr int kMessageFilterAdd = 1;
inline constexpr int kMessageFilterRemove = 2;
bool AcceptMessageFromLowerRights(Desktop& desktop, unsigned message, int flag);

// Makes the window the foreground window, shown (restored when minimised). True when it is the
// foreground window afterwards.
bool BringToFront(Form& form);

}  // namespace talvaron
