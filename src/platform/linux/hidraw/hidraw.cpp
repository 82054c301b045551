#include "platform/linux/hidraw/hidraw.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/files.h"
#include "platform/linux/hidraw/hidraw_descriptor.h"
#include "version/version.h"

namespace talvaron::hidraw {

namespace {

// "hidraw12" -> 12; other names sort last.
long NodeNumber(const std::string& name) {
    if (name.rfind("hidraw", 0) != 0 || name.size() == 6 || name.size() > 15) return -1;
    long v = 0;
    for (std::size_t i = 6; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        v = v * 10 + (name[i] - '0');
    }
    return v;
}

std::set<std::string> NodeNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (NodeNumber(n) >= 0) names.insert(n);
    }
    return names;
}

void ClosePipe(int (&p)[2]) {
    for (int& fd : p) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void Signal(int fd) {
    if (fd < 0) return;
    char c = 1;
    [[maybe_unused]] ssize_t r = ::write(fd, &c, 1);
}

}  // namespace

std::string OpenErrorText(const std::filesystem::path& path, int error) {
    std::string text = "cannot open " + path.string() + ": " + std::strerror(error);
    if (error == EACCES || error == EPERM) {
        text += "; the udev rule " + std::string(build::kUdevRulePath) +
                " (in the talvaron package) gives the user at the seat access to the receiver; once it is "
                "installed, run: " + std::string(build::kUdevReloadCommand) + " (or replug the receiver)";
    }
    return text;
}

std::vector<HidSystemNode> ListNodes(const HidSystemPaths& paths) {
    std::vector<HidSystemNode> nodes;
    for (const std::string& name : NodeNames(paths.ClassFolder)) {
        HidSystemNode node;
        node.Key = name;
        node.Path = (paths.DeviceFolder / name).string();
        std::filesystem::path dev = paths.ClassFolder / name / "device";
        std::string uevent;
        if (!ReadWholeFile(dev / "uevent", uevent, 64 * 1024)) continue;
        if (!ParseUeventHidId(uevent, node.Bus, node.VendorID, node.ProductID)) continue;
        if (!ReadWholeFile(dev / "report_descriptor", node.Descriptor, 64 * 1024)) continue;
        DescriptorInfo parsed;
        node.DescriptorOk = ParseReportDescriptor(node.Descriptor.data(), node.Descriptor.size(), parsed);
        node.UsesReportIds = parsed.UsesReportIds;
        node.Collections = std::move(parsed.Collections);
        nodes.push_back(std::move(node));
    }
    std::stable_sort(nodes.begin(), nodes.end(), [](const HidSystemNode& a, const HidSystemNode& b) {
        return NodeNumber(a.Key) < NodeNumber(b.Key);
    });
    return nodes;
}

Node::~Node() { Close(); }

bool Node::Open(const std::filesystem::path& path, HidSystemSource::ReportHandler onReport,
                HidSystemSource::GoneHandler onGone, std::string& error) {
    Close();
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) {
        error = OpenErrorText(path, errno);
        return false;
    }
    if (::pipe2(stop_, O_CLOEXEC) != 0) {
        error = "cannot create a pipe: " + std::string(std::strerror(errno));
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    onReport_ = std::move(onReport);
    onGone_ = std::move(onGone);
    reader_ = std::thread([this] { ReadLoop(); });
    return true;
}

void Node::ReadLoop() {
    std::vector<std::uint8_t> buffer(4096);
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN) {
            ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n > 0) {
                if (onReport_) onReport_(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n));
                continue;
            }
            if (n == 0) return;  // not a device node: nothing more will come
            if (errno == EINTR || errno == EAGAIN) continue;
            break;
        }
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) break;
    }
    if (onGone_) onGone_();
}

HidWriteResult Node::Write(std::span<const std::uint8_t> report) {
    if (fd_ < 0 || report.empty()) return HidWriteResult::Failed;
    ssize_t n;
    do {
        n = ::write(fd_, report.data(), report.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return errno == ETIMEDOUT ? HidWriteResult::TimedOut : HidWriteResult::Failed;
    return static_cast<std::size_t>(n) == report.size() ? HidWriteResult::Written : HidWriteResult::Failed;
}

void Node::Close() {
    if (reader_.joinable()) {
        Signal(stop_[1]);
        reader_.join();
    }
    ClosePipe(stop_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

Watcher::~Watcher() { Stop(); }

bool Watcher::Start(const std::filesystem::path& deviceFolder, std::function<void()> onChange) {
    Stop();
    folder_ = deviceFolder;
    onChange_ = std::move(onChange);
    if (::pipe2(stop_, O_CLOEXEC) != 0) return false;
    inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotify_ >= 0 &&
        ::inotify_add_watch(inotify_, folder_.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB) < 0) {
        ::close(inotify_);
        inotify_ = -1;
    }
    thread_ = std::thread([this] { Loop(); });
    return true;
}

void Watcher::Loop() {
    std::set<std::string> known = NodeNames(folder_);
    bool pending = false;
    std::vector<char> buffer(8192);
    for (;;) {
        pollfd fds[2] = {{stop_[0], POLLIN, 0}, {inotify_, POLLIN, 0}};
        // With inotify: sleep until something happens, then let a burst of events settle for a
        // quarter of a second (udev sets the node's permissions just after creating it).
        // Without: look once a second.
        int timeout = inotify_ < 0 ? 1000 : (pending ? 250 : -1);
        int r = ::poll(fds, inotify_ < 0 ? 1 : 2, timeout);
        if (r < 0 && errno != EINTR) return;
        if (r > 0 && fds[0].revents) return;
        if (r > 0 && inotify_ >= 0 && (fds[1].revents & POLLIN)) {
            ssize_t n = ::read(inotify_, buffer.data(), buffer.size());
            for (ssize_t off = 0; n > 0 && off + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                inotify_event ev;
                std::memcpy(&ev, buffer.data() + off, sizeof ev);
                std::string name;
                if (ev.len > 0 && off + static_cast<ssize_t>(sizeof ev + ev.len) <= n)
                    name.assign(buffer.data() + off + sizeof ev, strnlen(buffer.data() + off + sizeof ev, ev.len));
                if (name.rfind("hidraw", 0) == 0) pending = true;
                off += static_cast<ssize_t>(sizeof ev + ev.len);
            }
            continue;
        }
        if (r == 0) {
            if (inotify_ < 0) {
                std::set<std::string> now = NodeNames(folder_);
                if (now != known) {
                    known = std::move(now);
                    if (onChange_) onChange_();
                }
            } else if (pending) {
                pending = false;
                if (onChange_) onChange_();
            }
        }
    }
}

void Watcher::Stop() {
    if (thread_.joinable()) {
        Signal(stop_[1]);
        thread_.join();
    }
    ClosePipe(stop_);
    if (inotify_ >= 0) ::close(inotify_);
    inotify_ = -1;
}

}  // namespace talvaron::hidraw
