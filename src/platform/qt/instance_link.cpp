// What links copies of the program on Linux: files in the user's runtime folder
// ($XDG_RUNTIME_DIR, which only the user can enter). A named marker is a lock file that every copy
// holds a shared lock on; whoever could take it alone made it. A findable window is a local
// socket named after its class and title; a message is one small record written to it, read by
// the owner's message loop without ever waiting for it, and only from a process of the same user.
// The process behind a window is the socket's peer, and only a process of the same user is
// opened; it is waited for through a process descriptor.
#include <QSocketNotifier>
#include <QTimer>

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
#include <list>
#include <map>
#include <thread>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/instance_link.h"
#include "platform/os.h"
#include "platform/linux/socket/instance_paths.h"
#include "platform/linux/socket/instance_socket.h"
#include "platform/text.h"

namespace talvaron {

namespace fs = std::filesystem;

namespace {

// The socket paths of windows found so far, by the reference handed out for them.
std::map<WindowRef, std::string>& FoundWindows() {
    static std::map<WindowRef, std::string> found;
    return found;
}

int ConnectToRef(WindowRef window) {
    auto it = FoundWindows().find(window);
    return it == FoundWindows().end() ? -1 : ConnectTo(it->second);
}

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
        LastInstanceError() = errno;
        return nullptr;
    }
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        LastInstanceError() = errno;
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

namespace {

// A connection accepted but whose record has not all arrived yet. Its bytes are read as they come,
// on the loop's own notice; a connection that keeps silent is dropped after a while.
struct PendingConnection {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    Record record{};
    std::size_t got = 0;
    std::chrono::steady_clock::time_point since;
};

// Silent connections are dropped after this long, and at most this many wait at once.
constexpr auto kSilentConnectionLimit = std::chrono::milliseconds(1000);
constexpr std::size_t kMaxPendingConnections = 8;

}  // namespace

struct FindableWindow::Impl {
    int fd = -1;
    std::string path;
    std::unique_ptr<QSocketNotifier> notifier;
    Handler handler;
    Application* app = nullptr;
    std::list<PendingConnection> pending;
    QTimer silenceTimer;  // runs only while a connection waits

    ~Impl() {
        while (!pending.empty()) Drop(pending.begin());
    }

    void Drop(std::list<PendingConnection>::iterator it) {
        // The notifier may be the one whose signal is being delivered: it goes when the loop is back.
        it->notifier->setEnabled(false);
        it->notifier.release()->deleteLater();
        close(it->fd);
        pending.erase(it);
        if (pending.empty()) silenceTimer.stop();
    }

    void Accept() {
        const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) return;
        // The socket's folder admits nobody else already; a peer of another user is dropped all the same.
        if (!PeerRunsAs(client, getuid())) {
            close(client);
            return;
        }
        if (pending.size() >= kMaxPendingConnections) Drop(pending.begin());
        pending.push_back(PendingConnection{.fd = client, .notifier = nullptr, .since = std::chrono::steady_clock::now()});
        auto it = std::prev(pending.end());
        it->notifier = std::make_unique<QSocketNotifier>(client, QSocketNotifier::Read);
        QObject::connect(it->notifier.get(), &QSocketNotifier::activated, [this, it] { Read(it); });
        if (!silenceTimer.isActive()) silenceTimer.start();
        Read(it);  // a sender usually has written its record already
    }

    // A sender writes its record at once and closes; one that only looked the window up closes
    // without writing.
    void Read(std::list<PendingConnection>::iterator it) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(&it->record);
        for (;;) {
            const ssize_t n = read(it->fd, bytes + it->got, sizeof(Record) - it->got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // more to come
            if (n > 0) {
                it->got += static_cast<std::size_t>(n);
                if (it->got < sizeof(Record)) continue;
            }
            break;
        }
        const Record r = it->record;
        const bool whole = it->got == sizeof(Record);
        Drop(it);
        if (!whole || r.magic != kRecordMagic) return;
        // On the owner's loop, after Qt's dispatch (see application.cpp).
        if (auto h = handler)
            app->Post([h, r] { h(r.msg, static_cast<std::uintptr_t>(r.first), static_cast<std::intptr_t>(r.second)); });
    }

    void DropSilent() {
        const auto now = std::chrono::steady_clock::now();
        while (!pending.empty() && now - pending.front().since >= kSilentConnectionLimit) Drop(pending.begin());
    }
};

FindableWindow::FindableWindow(Desktop& desktop, std::u16string className, std::u16string title, Handler handler)
    : desktop_(desktop), impl_(std::make_unique<Impl>()) {
    impl_->handler = std::move(handler);
    impl_->app = &desktop.App();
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
    impl_->silenceTimer.setInterval(static_cast<int>(kSilentConnectionLimit.count() / 4));
    QObject::connect(&impl_->silenceTimer, &QTimer::timeout, [impl = impl_.get()] { impl->DropSilent(); });
    impl_->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(impl_->notifier.get(), &QSocketNotifier::activated, [impl = impl_.get()] { impl->Accept(); });
}

FindableWindow::~FindableWindow() {
    impl_->notifier.reset();
    if (impl_->fd >= 0) {
        close(impl_->fd);
        unlink(impl_->path.c_str());
    }
}

WindowRef FindProgramWindow(Desktop&, const std::u16string& className, const std::u16string& title) {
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
    if (!ok) LastInstanceError() = errno;
    close(fd);
    return ok;
}

std::unique_ptr<ProcessHandle> ProcessHandle::OpenOwnerOf(Desktop&, WindowRef window) {
    const int fd = ConnectToRef(window);
    if (fd < 0) return nullptr;
    ucred peer{};
    socklen_t size = sizeof(peer);
    const bool known = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    if (!known) LastInstanceError() = errno;
    close(fd);
    // Only a copy run by the same user.
    if (!known || peer.pid <= 0 || peer.uid != getuid()) return nullptr;
    return OpenProcessById(peer.pid);
}

fs::path CurrentExecutablePath(Desktop&) { return os::ExecutablePath(); }

std::u16string LastErrorText(Desktop&) { return Utf8ToUtf16(std::strerror(LastInstanceError())); }

}  // namespace talvaron
