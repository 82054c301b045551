// msaa-tree.exe TITLE [--press NAME]: what a screen reader reads of another program's windows,
// through MSAA as a reader asks for it: AccessibleObjectFromWindow on the client area of each
// visible top-level window whose title contains TITLE (front first), then AccessibleChildren, and
// for the object and each child its role, name, state and value (children that are objects of
// their own are read in turn). With --press, the default action of the first child named NAME is
// done afterwards. Prints in UTF-8:
//   window<TAB><title><TAB><width>x<height>
//   object<TAB>0x<HRESULT of AccessibleObjectFromWindow>
//   <depth><TAB><role><TAB><name><TAB><states, comma-separated><TAB><value>   (one line per element)
//   pressed<TAB>0x<HRESULT of accDoDefaultAction>                           (with --press)
//
// msaa-tree.exe --menus: the shown popup menus, per menu window first what
// AccessibleObjectFromWindow answers for it (and the tree, when it gives one), then its entries
// as Windows' menu support reads them (msaa_menu.h):
//   menu<TAB><n><TAB>0x<HRESULT>
//   <depth><TAB>...                                  (the tree, as above)
//   entry<TAB><name><TAB><states><TAB><how named: msaa-menu-info, string, none>
//   entries<TAB>unreadable<TAB><what the system answered>
//
// msaa-tree.exe --events MS: for MS milliseconds, the accessibility events of the other
// processes as a reader hears them (an out-of-context WinEvent hook, then AccessibleObjectFromEvent):
//   event<TAB><focus, state, name or value><TAB><name of the element><TAB><its value>
//
// Exit status: 0 when the trees were read (and the press done), 1 when no such window is shown,
// 3 when none of them gave an accessible object (the HRESULT lines say what the system answered),
// 4 when the press failed or no child has that name, 5 when no menu is shown or one could not be
// read (--menus), 6 when no event hook could be set (--events).
#include <windows.h>
#include <oleacc.h>

#include "e2e/msaa_menu.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* w, int n) {
    if (n <= 0) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, n, s.data(), size, nullptr, nullptr);
    return s;
}

// A text of the reader's: line breaks and tabs become spaces, so that each element is one line.
std::string Field(BSTR text) {
    std::string s;
    for (const char c : Utf8(text, text ? static_cast<int>(SysStringLen(text)) : 0))
        s += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    return s;
}

std::string RoleText(const VARIANT& role) {
    if (role.vt == VT_BSTR) return Field(role.bstrVal);
    if (role.vt != VT_I4) return "?";
    wchar_t text[128] = {};
    const UINT n = GetRoleTextW(static_cast<DWORD>(role.lVal), text, 128);
    return n ? Utf8(text, static_cast<int>(n)) : "role " + std::to_string(role.lVal);
}

std::string StateText(const VARIANT& state) {
    if (state.vt != VT_I4) return {};
    std::string out;
    for (DWORD bit = 1; bit != 0 && bit <= STATE_SYSTEM_VALID; bit <<= 1) {
        if (!(static_cast<DWORD>(state.lVal) & bit)) continue;
        wchar_t text[128] = {};
        const UINT n = GetStateTextW(bit, text, 128);
        if (!out.empty()) out += ",";
        out += n ? Utf8(text, static_cast<int>(n)) : "0x" + std::to_string(bit);
    }
    return out;
}

void Line(int depth, const std::string& role, const std::string& name, const std::string& states,
          const std::string& value) {
    const std::string s = std::to_string(depth) + "\t" + role + "\t" + name + "\t" + states + "\t" + value + "\n";
    std::fwrite(s.data(), 1, s.size(), stdout);
}

// One element: `child` is CHILDID_SELF for the object itself, or a simple child's id.
void PrintElement(IAccessible* acc, LONG child, int depth) {
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_I4;
    id.lVal = child;
    BSTR name = nullptr, value = nullptr;
    VARIANT role, state;
    VariantInit(&role);
    VariantInit(&state);
    acc->get_accName(id, &name);
    acc->get_accRole(id, &role);
    acc->get_accState(id, &state);
    acc->get_accValue(id, &value);
    Line(depth, RoleText(role), Field(name), StateText(state), Field(value));
    SysFreeString(name);
    SysFreeString(value);
    VariantClear(&role);
    VariantClear(&state);
}

// The child to press: its object and id, found while the tree is printed.
const wchar_t* g_pressName = nullptr;
IAccessible* g_pressObject = nullptr;
LONG g_pressChild = 0;

void NoteForPress(IAccessible* acc, LONG child) {
    if (!g_pressName || g_pressObject) return;
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_I4;
    id.lVal = child;
    BSTR name = nullptr;
    if (SUCCEEDED(acc->get_accName(id, &name)) && name && wcscmp(name, g_pressName) == 0) {
        g_pressObject = acc;
        acc->AddRef();
        g_pressChild = child;
    }
    SysFreeString(name);
}

void PrintTree(IAccessible* acc, int depth) {
    PrintElement(acc, CHILDID_SELF, depth);
    if (depth > 8) return;
    long count = 0;
    if (FAILED(acc->get_accChildCount(&count)) || count <= 0) return;
    std::vector<VARIANT> kids(static_cast<std::size_t>(count));
    LONG got = 0;
    if (FAILED(AccessibleChildren(acc, 0, count, kids.data(), &got))) return;
    for (LONG i = 0; i < got; ++i) {
        VARIANT& kid = kids[static_cast<std::size_t>(i)];
        if (kid.vt == VT_I4) {
            PrintElement(acc, kid.lVal, depth + 1);
            NoteForPress(acc, kid.lVal);
        } else if (kid.vt == VT_DISPATCH && kid.pdispVal) {
            IAccessible* sub = nullptr;
            if (SUCCEEDED(kid.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&sub)))) {
                PrintTree(sub, depth + 1);
                sub->Release();
            }
        }
        VariantClear(&kid);
    }
}

struct Search {
    const wchar_t* title;
    std::vector<HWND> found;  // front first
};

BOOL CALLBACK Visit(HWND wnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    if (!IsWindowVisible(wnd)) return TRUE;
    wchar_t text[512] = {};
    GetWindowTextW(wnd, text, 512);
    if (wcsstr(text, search->title)) search->found.push_back(wnd);
    return TRUE;
}

// The shown menus: 0 when each was read, 5 when none shows or one could not be read.
int PrintMenus() {
    const std::vector<HWND> menus = msaamenu::ShownMenus();
    if (menus.empty()) {
        std::fputs("msaa-tree: no menu is shown\n", stderr);
        return 5;
    }
    int status = 0;
    for (std::size_t n = 0; n < menus.size(); ++n) {
        IAccessible* acc = nullptr;
        const HRESULT hr = AccessibleObjectFromWindow(menus[n], static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                      reinterpret_cast<void**>(&acc));
        std::printf("menu\t%zu\t0x%08lx\n", n, static_cast<unsigned long>(hr));
        if (SUCCEEDED(hr) && acc) {
            PrintTree(acc, 0);
            acc->Release();
        }
        std::vector<msaamenu::Entry> entries;
        std::wstring problem;
        if (!msaamenu::ReadEntries(menus[n], entries, problem)) {
            std::printf("entries\tunreadable\t%s\n", Utf8(problem.data(), static_cast<int>(problem.size())).c_str());
            status = 5;
            continue;
        }
        for (const msaamenu::Entry& e : entries) {
            std::string states;
            auto add = [&](bool on, const char* what) {
                if (!on) return;
                if (!states.empty()) states += ",";
                states += what;
            };
            add(e.separator, "separator");
            add(e.checked, "checked");
            add(e.disabled, "unavailable");
            add(e.submenu, "has popup");
            const char* how = e.namedByMsaaInfo ? "msaa-menu-info" : (e.ownerDrawn || e.separator) ? "none" : "string";
            std::printf("entry\t%s\t%s\t%s\n", Utf8(e.name.data(), static_cast<int>(e.name.size())).c_str(), states.c_str(), how);
        }
    }
    std::fflush(stdout);
    return status;
}

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    const char* kind = event == EVENT_OBJECT_FOCUS         ? "focus"
                       : event == EVENT_OBJECT_STATECHANGE ? "state"
                       : event == EVENT_OBJECT_NAMECHANGE  ? "name"
                       : event == EVENT_OBJECT_VALUECHANGE ? "value"
                                                           : nullptr;
    if (!kind) return;
    IAccessible* acc = nullptr;
    VARIANT id;
    VariantInit(&id);
    std::string name = "?", value;
    if (SUCCEEDED(AccessibleObjectFromEvent(window, static_cast<DWORD>(object), static_cast<DWORD>(child), &acc, &id)) && acc) {
        BSTR text = nullptr;
        if (SUCCEEDED(acc->get_accName(id, &text))) name = Field(text);
        SysFreeString(text);
        text = nullptr;
        if (acc->get_accValue(id, &text) == S_OK) value = Field(text);
        SysFreeString(text);
        acc->Release();
    }
    VariantClear(&id);
    std::printf("event\t%s\t%s\t%s\n", kind, name.c_str(), value.c_str());
    std::fflush(stdout);
}

// The events for `ms` milliseconds; the hook's calls come through this thread's messages.
int PrintEvents(DWORD ms) {
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_VALUECHANGE, nullptr, OnEvent, 0, 0,
                                         WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (!hook) {
        std::fputs("msaa-tree: SetWinEventHook failed\n", stderr);
        return 6;
    }
    std::printf("listening\n");
    std::fflush(stdout);
    const ULONGLONG end = GetTickCount64() + ms;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    UnhookWinEvent(hook);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && wcscmp(argv[1], L"--menus") == 0) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const int status = PrintMenus();
        CoUninitialize();
        return status;
    }
    if (argc == 3 && wcscmp(argv[1], L"--events") == 0) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const int status = PrintEvents(static_cast<DWORD>(_wtoi(argv[2])));
        CoUninitialize();
        return status;
    }
    if (argc != 2 && !(argc == 4 && wcscmp(argv[2], L"--press") == 0)) {
        std::fputs("usage: msaa-tree TITLE [--press NAME] | msaa-tree --menus | msaa-tree --events MS\n", stderr);
        return 2;
    }
    if (argc == 4) g_pressName = argv[3];
    Search search{argv[1], {}};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    if (search.found.empty()) {
        std::fputs("msaa-tree: no visible window with that title\n", stderr);
        return 1;
    }
    // A reader is a COM client: the object comes over from the window's process by marshalling.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool anyObject = false;
    for (HWND window : search.found) {
        wchar_t title[512] = {};
        const int n = GetWindowTextW(window, title, 512);
        RECT r{};
        GetWindowRect(window, &r);
        std::printf("window\t%s\t%ldx%ld\n", Utf8(title, n).c_str(), r.right - r.left, r.bottom - r.top);
        IAccessible* acc = nullptr;
        const HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                      reinterpret_cast<void**>(&acc));
        std::printf("object\t0x%08lx\n", static_cast<unsigned long>(hr));
        if (FAILED(hr) || !acc) continue;
        anyObject = true;
        PrintTree(acc, 0);
        acc->Release();
    }
    std::fflush(stdout);
    if (!anyObject) {
        if (g_pressObject) g_pressObject->Release();
        CoUninitialize();
        return 3;
    }
    int status = 0;
    if (g_pressName) {
        if (!g_pressObject) {
            std::fputs("msaa-tree: no child of that name to press\n", stderr);
            status = 4;
        } else {
            VARIANT id;
            VariantInit(&id);
            id.vt = VT_I4;
            id.lVal = g_pressChild;
            const HRESULT pressed = g_pressObject->accDoDefaultAction(id);
            std::printf("pressed\t0x%08lx\n", static_cast<unsigned long>(pressed));
            if (FAILED(pressed)) status = 4;
            g_pressObject->Release();
        }
    }
    CoUninitialize();
    return status;
}
