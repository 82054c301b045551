// A wait of the user-interface thread that keeps answering what other threads and the system send
// it (the calls of a low-level keyboard hook among them, which Windows silently removes when the
// thread keeps them waiting), while running none of its posted messages, timers or input: the
// waiting code is not entered again. Only files of src/platform/win32 include this.
#pragma once

#include <windows.h>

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

}  // namespace talvaron
