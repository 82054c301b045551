// The wait that keeps the program's loop running, as the HID writes use it. The loop belongs to the
// application of the thread, which hands its wait over when it is made; a thread without one (a
// program on the in-memory desktop's loop) waits serving only the sent messages.
#include "platform/win32/sent_message_wait.h"

#include <utility>

namespace talvaron {

namespace {

struct LiveWait {
    const void* owner = nullptr;
    std::function<DWORD(HANDLE, DWORD)> wait;
};
thread_local LiveWait tlsLiveWait;

}  // namespace

void SetLiveWait(const void* owner, std::function<DWORD(HANDLE, DWORD)> wait) {
    if (wait) {
        if (!tlsLiveWait.owner) tlsLiveWait = {owner, std::move(wait)};
    } else if (tlsLiveWait.owner == owner) {
        tlsLiveWait = {};
    }
}

DWORD WaitKeepingUiLive(HANDLE event, DWORD ms) {
    if (!tlsLiveWait.wait) return WaitServingSentMessages(event, ms);
    return tlsLiveWait.wait(event, ms);
}

}  // namespace talvaron
