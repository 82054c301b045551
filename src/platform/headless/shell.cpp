// System services on the in-memory desktop: values come from the desktop model, and what the
// program asks for is reported there as it happens.
#include "platform/shell.h"

#include "platform/form.h"
#include "platform/headless/desktop_model.h"
#include "platform/text.h"

namespace talvaron {

// Answers system queries from model fields and turns requests such as opening a target into report
// lines, without touching the real system. BringToFront instead works on the form and its desktop.
std::uint16_t UserDefaultLanguageId(Desktop& desktop) { return ModelOf(desktop).UserLanguageId; }

bool ShellOpen(Desktop& desktop, const std::u16string& target) {
    ModelOf(desktop).Report("shell open: " + Utf16ToUtf8(target));
    return true;
}

void ShowPlainMessage(Desktop& desktop, const std::u16string& text) {
    DesktopModel& model = ModelOf(desktop);
    model.Report("message box: " + Utf16ToUtf8(text));
    // Called after the report, so the line is already recorded when the callback runs.
    if (model.OnPlainMessage) model.OnPlainMessage(text);
}

void DebugOutput(Desktop& desktop, const std::u16string& line) {
    ModelOf(desktop).Report("debug: " + Utf16ToUtf8(line));
}

bool AcceptMessageFromLowerRights(Desktop& desktop, unsigned message, int flag) {
    DesktopModel& model = ModelOf(desktop);
    if (!model.HasMessageFilter) return false;
    // Any flag other than kMessageFilterAdd is recorded as a removal; adding message 74 gives "add
    // 74".
    model.FilterChanges.push_back(std::string(flag == kMessageFilterAdd ? "add " : "remove ") + std::to_string(message));
    return true;
}

bool BringToFront(Form& form) {
    Desktop& desktop = form.GetDesktop();
    if (desktop.IsForeground(form) && form.Visible() && !form.Minimized()) return true;
    form.Restore();
    form.Show();
    desktop.SetForeground(&form);
    // Asks the desktop again, so the result reflects what happened, not what was requested.
    return desktop.IsForeground(form);
}

}  // namespace talvaron
