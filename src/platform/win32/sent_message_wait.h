// The waits of the user-interface thread. WaitServingSentMessages keeps answering what other
// threads and the system send it (the calls of a low-level keyboard hook among them, which Windows
// silently removes when the thread keeps them waiting), while running none of its posted messages,
// timers or input: the waiting code is not entered again. WaitKeepingUiLive runs everything.
// Only files of src/platform/win32 include this.
#pragma once

#include <windows.h>

#include <functional>

namespace talvaron {

// Waits up to ms for the event (or, with none, simply ms). WAIT_OBJECT_0 when the event was set,
// WAIT_TIMEOUT when the time ran out, WAIT_FAILED when the system could not wait.
inline DWORD WaitServingSentMessages(HANDLE event, DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    const DWORD handles = event ? 1 : 0;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= end ? 0 : static_cast<DWORD>(end - now);
        const DWORD result = MsgWaitForMultipleObjectsEx(handles, event ? &event : nullptr, left, QS_SENDMESSAGE, 0);
        if (event && result == WAIT_OBJECT_0) return WAIT_OBJECT_0;
        if (result == WAIT_OBJECT_0 + handles) {
            // Delivers the sent messages (and hook calls) waiting for this thread; nothing else.
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        if (result == WAIT_FAILED) return WAIT_FAILED;
        return WAIT_TIMEOUT;
    }
}

// Waits up to ms for the event (or, with none, simply ms) with the program's loop running: its
// windows paint and take input, posted work, timers and the keyboard hook run as in the main loop.
// The waiting code may be entered again from what runs, so its callers guard against that. Without
// an application on this thread it is WaitServingSentMessages. Results as there.
DWORD WaitKeepingUiLive(HANDLE event, DWORD ms);
// The application whose loop WaitKeepingUiLive runs on this thread: the first one made on it gives
// its wait (owner names it); the same owner with no wait takes it back.
void SetLiveWait(const void* owner, std::function<DWORD(HANDLE, DWORD)> wait);

}  // namespace talvaron
