// System services on Windows.
#include <windows.h>
#include <shellapi.h>

#include <filesystem>

#include "platform/form.h"
#include "platform/shell.h"
#include "platform/win32/win32_window.h"

namespace talvaron {

std::uint16_t UserDefaultLanguageId(Desktop&) { return GetUserDefaultLangID(); }

bool ShellOpen(Desktop&, const std::u16string& target) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", Wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

// Titled with the application's title: the executable's name without its extension. Owned by
// the program's window (see DialogOwnerWindow), if one shows, so that it stays in front of it.
void ShowPlainMessage(Desktop&, const std::u16string& text) {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring title = std::filesystem::path(path).stem().wstring();
    HWND owner = DialogOwnerWindow();
    MessageBoxW(owner, Wide(text).c_str(), title.c_str(), MB_OK | (owner ? 0 : MB_TASKMODAL));
}

void DebugOutput(Desktop&, const std::u16string& line) { OutputDebugStringW(Wide(line).c_str()); }

bool AcceptMessageFromLowerRights(Desktop&, unsigned message, int flag) {
    using FilterFn = BOOL(WINAPI*)(UINT, DWORD);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto change = user32 ? reinterpret_cast<FilterFn>(
                               reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilter")))
                         : nullptr;
    if (!change) return false;
    // kMessageFilterAdd and kMessageFilterRemove are the system's MSGFLT_ADD and MSGFLT_REMOVE.
    return change(message, static_cast<DWORD>(flag)) != FALSE;
}

bool BringToFront(Form& form) {
    form.Restore();
    form.Show();
    return ForceForeground(WindowOf(form));
}

}  // namespace talvaron
