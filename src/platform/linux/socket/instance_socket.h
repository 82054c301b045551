// The POSIX half of the link between copies of the program on one desktop: the record a copy
// sends to another's window over a local socket, connecting to such a socket, and the process
// behind a window, waited for through a process descriptor (or by looking, where there is none)
// and ended.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/instance_link.h"

namespace talvaron {

// One message on the wire.
struct Record {
    std::uint32_t magic;
    std::uint32_t msg;
    std::uint64_t first;   // the message's two values
    std::int64_t second;
};
constexpr std::uint32_t kRecordMagic = 0x54564C4E;

// The last error of a link call (an errno value), for LastErrorText.
int& LastInstanceError();

// A connected socket to the window listening at path; -1 (and the error kept) when nobody listens
// there.
int ConnectTo(const std::string& path);

// The process with that id, to wait for and end.
std::unique_ptr<ProcessHandle> OpenProcessById(pid_t pid);

}  // namespace talvaron
