// What a screen reader reads of a shown popup menu (a window of class #32768), the way Windows'
// own menu support in oleacc reads it: the menu behind the window (MN_GETHMENU), and per entry
// its kind and state (GetMenuItemInfo: MFS_CHECKED, MFS_GRAYED, a submenu, a separator) and its
// name: for an owner-drawn entry the text of the MSAAMENUINFO its item data begins with, read
// from the menu's process (an owner-drawn entry without one has no name for the reader), else the
// menu string. Used by msaa-tree.exe and by the backend's menu tests.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <cstring>
#include <string>
#include <vector>

namespace msaamenu {

struct Entry {
    std::wstring name;
    bool checked = false, disabled = false, separator = false, submenu = false;
    bool ownerDrawn = false;
    bool namedByMsaaInfo = false;  // the name came from the entry's MSAAMENUINFO
};

// Reads `size` bytes at `at` of the process that owns `window` (this process included).
inline bool ReadOf(HWND window, ULONG_PTR at, void* out, SIZE_T size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == GetCurrentProcessId()) {
        // Plain memory here; ReadProcessMemory on this process would do the same.
        std::memcpy(out, reinterpret_cast<const void*>(at), size);
        return true;
    }
    HANDLE process = OpenProcess(PROCESS_VM_READ, FALSE, pid);
    if (!process) return false;
    SIZE_T got = 0;
    const bool ok = ReadProcessMemory(process, reinterpret_cast<LPCVOID>(at), out, size, &got) && got == size;
    CloseHandle(process);
    return ok;
}

// The entries of the menu the window shows. False with `problem` set when the system gives no
// menu for the window or cannot count its entries.
inline bool ReadEntries(HWND menuWindow, std::vector<Entry>& entries, std::wstring& problem) {
    entries.clear();
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(menuWindow, MN_GETHMENU, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer) || !answer) {
        problem = L"MN_GETHMENU gave no menu";
        return false;
    }
    HMENU menu = reinterpret_cast<HMENU>(answer);
    SetLastError(0);
    const int count = GetMenuItemCount(menu);
    if (count < 0) {
        problem = L"GetMenuItemCount of the window's menu answered -1 (last error " + std::to_wstring(GetLastError()) + L")";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_DATA | MIIM_SUBMENU;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii)) {
            problem = L"GetMenuItemInfo failed for entry " + std::to_wstring(i);
            return false;
        }
        Entry e;
        e.checked = (mii.fState & MFS_CHECKED) != 0;
        e.disabled = (mii.fState & MFS_GRAYED) != 0;
        e.separator = (mii.fType & MFT_SEPARATOR) != 0;
        e.submenu = mii.hSubMenu != nullptr;
        e.ownerDrawn = (mii.fType & MFT_OWNERDRAW) != 0;
        if (e.ownerDrawn) {
            MSAAMENUINFO info{};
            if (mii.dwItemData && ReadOf(menuWindow, mii.dwItemData, &info, sizeof info) &&
                info.dwMSAASignature == MSAA_MENU_SIG && info.cchWText < 4096) {
                e.namedByMsaaInfo = true;
                e.name.resize(info.cchWText);
                if (info.cchWText &&
                    !ReadOf(menuWindow, reinterpret_cast<ULONG_PTR>(info.pszWText), e.name.data(), info.cchWText * sizeof(wchar_t)))
                    e.name.clear();
            }
        } else if (!e.separator) {
            wchar_t text[512] = {};
            const int n = GetMenuStringW(menu, static_cast<UINT>(i), text, 512, MF_BYPOSITION);
            e.name.assign(text, static_cast<std::size_t>(n > 0 ? n : 0));
        }
        entries.push_back(std::move(e));
    }
    return true;
}

// The shown popup menu windows, the first opened first.
inline std::vector<HWND> ShownMenus() {
    std::vector<HWND> found;
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, L"#32768", nullptr)) != nullptr)
        if (IsWindowVisible(w)) found.insert(found.begin(), w);
    return found;
}

}  // namespace msaamenu
