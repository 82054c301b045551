// window-texts.exe TITLE: prints, in UTF-8, one line ("kind<TAB>text") per text the visible windows whose title
// contains TITLE show: the title itself, the text of every visible control, and the items of tree
// views (the installer's component list), so that the end-to-end tests can read what another
// program's window says. Exit status 1 when no such window is found.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

void Line(const std::wstring& kind, const std::wstring& text) {
    // One line per text: the line breaks of a text become spaces.
    std::string s = Utf8(kind) + "\t";
    for (const char c : Utf8(text))
        if (c != '\r') s += c == '\n' ? ' ' : c;
    s += "\n";
    std::fwrite(s.data(), 1, s.size(), stdout);
}

std::wstring TextOf(HWND wnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(wnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(wnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 2000, &got);
    text.resize(got);
    return text;
}

std::wstring ClassOf(HWND wnd) {
    wchar_t name[256] = {};
    GetClassNameW(wnd, name, 256);
    return name;
}

// The tree view lives in another process: its items are asked for through memory of that process.
void TreeItems(HWND tree) {
    DWORD pid = 0;
    GetWindowThreadProcessId(tree, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return;
    constexpr int kChars = 512;
    auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, sizeof(TVITEMW) + kChars * sizeof(wchar_t),
                                                     MEM_COMMIT, PAGE_READWRITE));
    if (remote) {
        std::vector<HTREEITEM> pending;
        auto next = [&](UINT how, HTREEITEM from) {
            DWORD_PTR item = 0;
            SendMessageTimeoutW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(from), SMTO_ABORTIFHUNG, 2000, &item);
            return reinterpret_cast<HTREEITEM>(item);
        };
        for (HTREEITEM i = next(TVGN_ROOT, nullptr); i; i = next(TVGN_NEXT, i)) pending.push_back(i);
        while (!pending.empty()) {
            HTREEITEM item = pending.front();
            pending.erase(pending.begin());
            TVITEMW tv{};
            tv.mask = TVIF_TEXT | TVIF_HANDLE;
            tv.hItem = item;
            tv.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(TVITEMW));
            tv.cchTextMax = kChars;
            SIZE_T done = 0;
            wchar_t text[kChars] = {};
            DWORD_PTR ok = 0;
            if (WriteProcessMemory(process, remote, &tv, sizeof tv, &done) &&
                SendMessageTimeoutW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 2000, &ok) && ok &&
                ReadProcessMemory(process, remote + sizeof(TVITEMW), text, sizeof text - sizeof(wchar_t), &done))
                Line(L"item", text);
            for (HTREEITEM c = next(TVGN_CHILD, item); c; c = next(TVGN_NEXT, c)) pending.push_back(c);
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
}

BOOL CALLBACK EachChild(HWND wnd, LPARAM) {
    if (!IsWindowVisible(wnd)) return TRUE;
    const std::wstring cls = ClassOf(wnd);
    if (cls == WC_TREEVIEWW)
        TreeItems(wnd);
    else if (std::wstring text = TextOf(wnd); !text.empty())
        Line(cls, text);
    return TRUE;
}

struct Search {
    std::wstring title;
    int found = 0;
};

BOOL CALLBACK EachTop(HWND wnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    if (!IsWindowVisible(wnd)) return TRUE;
    const std::wstring title = TextOf(wnd);
    if (title.find(search->title) == std::wstring::npos) return TRUE;
    ++search->found;
    Line(L"title", title);
    EnumChildWindows(wnd, EachChild, 0);
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: window-texts.exe TITLE\n", stderr);
        return 2;
    }
    Search search{argv[1]};
    EnumWindows(EachTop, reinterpret_cast<LPARAM>(&search));
    std::fflush(stdout);
    return search.found ? 0 : 1;
}
