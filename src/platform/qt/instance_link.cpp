// What links copies of the program on Linux: files in the user's runtime folder
// ($XDG_RUNTIME_DIR, which only the user can enter). A named marker is a lock file that every copy
// holds a shared lock on; whoever could take it alone made it. A findable window is a local
// socket named after its class and title; a message is one small record written to it, read by
// the owner's message loop. The process behind a window is the socket's peer, and only a process
// of the same user is opened; it is waited for through a process descriptor.
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/instance_link.h"
#include "platform/os.h"
#include "platform/qt/instance_paths.h"
#include "platform/text.h"

namespace talvaron {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kWaitObject0 = 0x0;
constexpr std::uint32_t kWaitTimeout = 0x102;
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;

// One message on the wire.
struct Record {
    std::uint32_t magic;
    std::uint32_t msg;
    std::uint64_t wParam;
    std::int64_t lParam;
};
constexpr std::uint32_t kRecordMagic = 0x54564C4E;

int g_lastError = 0;

// The socket paths of windows found so far, by the reference handed out for them.
std::map<WindowRef, std::string>& FoundWindows() {
    static std::map<WindowRef, std::string> found;
    return found;
}

// A connected socket to the window at path; -1 (and the error kept) when nobody listens there.
int ConnectTo(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr.sun_path)) {
        g_lastError = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        g_lastError = errno;
        return -1;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        g_lastError = errno;
        close(fd);
        return -1;
    }
    return fd;
}

int ConnectToRef(WindowRef window) {
    auto it = FoundWindows().find(window);
    return it == FoundWindows().end() ? -1 : ConnectTo(it->second);
}

class PosixProcess : public ProcessHandle {
public:
    explicit PosixProcess(pid_t pid) : pid_(pid) {
        pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    }
    ~PosixProcess() override {
        if (pidfd_ >= 0) close(pidfd_);
    }

    WaitResult Wait(std::int64_t ms, std::uint32_t& raw) override {
        if (pidfd_ >= 0) {
            pollfd p{pidfd_, POLLIN, 0};
            const int n = poll(&p, 1, static_cast<int>(ms));
            if (n > 0) {
                raw = kWaitObject0;
                return WaitResult::Signalled;
            }
            if (n == 0) {
                raw = kWaitTimeout;
                return WaitResult::Timeout;
            }
            g_lastError = errno;
            raw = kWaitFailed;
            return WaitResult::Failed;
        }
        // Without process descriptors: look every 20 ms, sleeping in between.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (kill(pid_, 0) != 0 && errno == ESRCH) {
                raw = kWaitObject0;
                return WaitResult::Signalled;
            }
            if (std::chrono::steady_clock::now() >= end) {
                raw = kWaitTimeout;
                return WaitResult::Timeout;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    bool Terminate(int) override {
        if (pidfd_ >= 0) return syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) == 0;
        return kill(pid_, SIGKILL) == 0;
    }

    fs::path ExecutablePath() override {
        std::error_code ec;
        fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid_) + "/exe", ec);
        return ec ? fs::path() : exe;
    }

private:
    pid_t pid_;
    int pidfd_ = -1;
};

}  // namespace

// ---- named marker

struct NamedMarker::Impl {
    int fd = -1;
};

NamedMarker::NamedMarker(Desktop& desktop, std::u16string name)
    : desktop_(desktop), name_(std::move(name)), impl_(std::make_unique<Impl>()) {}

NamedMarker::~NamedMarker() {
    if (impl_->fd >= 0) close(impl_->fd);  // releases the lock
}

std::unique_ptr<NamedMarker> NamedMarker::Create(Desktop& desktop, const std::u16string& name, MarkerResult& result) {
    result = MarkerResult::Failed;
    const fs::path path = InstanceFilePath(name, ".lock");
    if (path.empty()) {
        g_lastError = errno;
        return nullptr;
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        g_lastError = errno;
        return nullptr;
    }
    // Alone on it: this copy made the marker. Then every holder keeps a shared lock.
    result = flock(fd, LOCK_EX | LOCK_NB) == 0 ? MarkerResult::Created : MarkerResult::AlreadyExists;
    flock(fd, LOCK_SH);
    std::unique_ptr<NamedMarker> marker(new NamedMarker(desktop, name));
    marker->impl_->fd = fd;
    return marker;
}

// ---- findable window

struct FindableWindow::Impl {
    int fd = -1;
    std::string path;
    std::unique_ptr<QSocketNotifier> notifier;
    Handler handler;
};

FindableWindow::FindableWindow(Desktop& desktop, std::u16string className, std::u16string title, Handler handler)
    : desktop_(desktop), impl_(std::make_unique<Impl>()) {
    impl_->handler = std::move(handler);
    impl_->path = InstanceFilePath(className + u"\n" + title, ".sock").string();
    if (impl_->path.empty()) return;
    // A socket left by a copy that ended without removing it is taken over.
    if (const int probe = ConnectTo(impl_->path); probe >= 0) {
        close(probe);
        return;
    }
    unlink(impl_->path.c_str());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (impl_->path.size() >= sizeof(addr.sun_path)) return;
    std::memcpy(addr.sun_path, impl_->path.c_str(), impl_->path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return;
    }
    impl_->fd = fd;
    ref_ = static_cast<WindowRef>(getpid()) << 16 | static_cast<WindowRef>(fd);
    impl_->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [impl = impl_.get(), &app = desktop.App()] {
        const int client = accept4(impl->fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        // A sender writes its record at once; one that only looked the window up writes nothing.
        Record r{};
        pollfd p{client, POLLIN, 0};
        const bool got = poll(&p, 1, 500) > 0 && read(client, &r, sizeof(r)) == static_cast<ssize_t>(sizeof(r));
        close(client);
        if (!got || r.magic != kRecordMagic) return;
        // On the owner's loop, after Qt's dispatch (see application.cpp).
        if (auto handler = impl->handler)
            app.Post([handler, r] { handler(r.msg, static_cast<std::uintptr_t>(r.wParam), static_cast<std::intptr_t>(r.lParam)); });
    });
}

FindableWindow::~FindableWindow() {
    impl_->notifier.reset();
    if (impl_->fd >= 0) {
        close(impl_->fd);
        unlink(impl_->path.c_str());
    }
}

WindowRef FindWindowByClass(Desktop&, const std::u16string& className, const std::u16string& title) {
    const fs::path path = InstanceFilePath(className + u"\n" + title, ".sock");
    if (path.empty()) return 0;
    const int fd = ConnectTo(path.string());
    if (fd < 0) return 0;
    close(fd);
    static WindowRef next = 0x10010;
    const WindowRef ref = next++;
    FoundWindows()[ref] = path.string();
    return ref;
}

bool SendNotifyMessage(Desktop&, WindowRef window, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    const int fd = ConnectToRef(window);
    if (fd < 0) return false;
    const Record r{kRecordMagic, msg, wParam, lParam};
    const bool ok = write(fd, &r, sizeof(r)) == static_cast<ssize_t>(sizeof(r));
    if (!ok) g_lastError = errno;
    close(fd);
    return ok;
}

std::unique_ptr<ProcessHandle> ProcessHandle::OpenOwnerOf(Desktop&, WindowRef window) {
    const int fd = ConnectToRef(window);
    if (fd < 0) return nullptr;
    ucred peer{};
    socklen_t size = sizeof(peer);
    const bool known = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    if (!known) g_lastError = errno;
    close(fd);
    // Only a copy run by the same user.
    if (!known || peer.pid <= 0 || peer.uid != getuid()) return nullptr;
    return std::make_unique<PosixProcess>(peer.pid);
}

fs::path CurrentExecutablePath(Desktop&) { return os::ExecutablePath(); }

std::u16string LastErrorText(Desktop&) { return Utf8ToUtf16(std::strerror(g_lastError)); }

}  // namespace talvaron
