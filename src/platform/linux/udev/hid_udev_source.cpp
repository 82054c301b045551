// The Linux program's system HID devices: hidraw nodes (linux/), with their coming and going
// reported by udev, which tells once the node is ready to open (its permissions set by the udev
// rules). A receiver whose node exists but cannot be opened for lack of rights is reported: a
// debug line, and once a message that names the udev rule the program's package installs, in a box
// that leaves the program running.
#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>

#include <libudev.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/hid_system_source.h"
#include "platform/linux/hidraw/hidraw.h"
#include "platform/linux/udev/hid_access.h"
#include "platform/qt/qt_backend.h"

namespace talvaron {

std::string NoAccessMessage(const std::string& path, const std::string& reason) {
    return "The receiver at " + path + " cannot be opened: " + reason + ".\n\nThe udev rule " + std::string(kUdevRulePath) +
           " gives the user at the desktop access to it. Install the program's package (or copy the rule there), "
           "then plug the receiver in again.";
}

namespace {

// Shows the message once per node, after the current call has returned.
void ReportNoAccess(const std::string& path, const std::string& reason) {
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::fprintf(stderr, "cannot open %s: %s (udev rule %s)\n", path.c_str(), reason.c_str(), kUdevRulePath);
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!reported.insert(path).second) return;
    }
    const QString text = QString::fromStdString(NoAccessMessage(path, reason));
    // A box that stops nothing: it shows, and the program goes on (its tray, the retries when the
    // receiver comes again, a later copy's requests) while the user reads it.
    QMetaObject::invokeMethod(
        qApp,
        [text] {
            auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("talvaron"), text, QMessageBox::Ok, DialogParent());
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::NonModal);
            box->show();
        },
        Qt::QueuedConnection);
}

// Calls onChange after udev announced a hidraw node added or removed, on a thread of its own.
class UdevWatcher {
public:
    ~UdevWatcher() { Stop(); }
    bool Start(std::function<void()> onChange) {
        udev_ = udev_new();
        if (!udev_) return false;
        monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
        if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
            udev_monitor_enable_receiving(monitor_) < 0 || pipe2(stop_, O_CLOEXEC) != 0) {
            Stop();
            return false;
        }
        thread_ = std::thread([this, onChange = std::move(onChange)] {
            pollfd fds[2] = {{udev_monitor_get_fd(monitor_), POLLIN, 0}, {stop_[0], POLLIN, 0}};
            for (;;) {
                if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
                if (fds[1].revents) return;
                if (!(fds[0].revents & POLLIN)) continue;
                if (udev_device* d = udev_monitor_receive_device(monitor_)) {
                    udev_device_unref(d);
                    onChange();
                }
            }
        });
        return true;
    }
    void Stop() {
        if (thread_.joinable()) {
            const char stop = 1;
            (void)!write(stop_[1], &stop, 1);
            thread_.join();
        }
        for (int& fd : stop_)
            if (fd >= 0) close(std::exchange(fd, -1));
        if (monitor_) monitor_ = udev_monitor_unref(monitor_);
        if (udev_) udev_ = udev_unref(udev_);
    }

private:
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

class UdevHidrawSource : public HidSystemSource {
public:
    UdevHidrawSource(HidSystemPaths paths, bool systemPaths) : paths_(std::move(paths)), systemPaths_(systemPaths) {}

    std::vector<HidSystemNode> ListNodes() override { return hidraw::ListNodes(paths_); }

    std::unique_ptr<HidSystemConnection> Open(const HidSystemNode& node, ReportHandler onReport, GoneHandler onGone,
                                              std::string& error) override {
        auto opened = std::make_unique<hidraw::Node>();
        if (opened->Open(node.Path, std::move(onReport), std::move(onGone), error)) return opened;
        if (access(node.Path.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
            ReportNoAccess(node.Path, std::strerror(errno));
        return nullptr;
    }

    // udev on the system's own folders; the folder watcher elsewhere (and where udev fails).
    void Watch(std::function<void()> onChange) override {
        if (systemPaths_ && udev_.Start(onChange)) return;
        folder_.Start(paths_.DeviceFolder, std::move(onChange));
    }

private:
    HidSystemPaths paths_;
    bool systemPaths_;
    UdevWatcher udev_;
    hidraw::Watcher folder_;
};

}  // namespace

std::unique_ptr<HidSystemSource> MakeHidSystemSource(const HidSystemPaths& paths) {
    HidSystemPaths where = paths;
    const bool system = where.ClassFolder.empty() && where.DeviceFolder.empty();
    if (where.ClassFolder.empty()) where.ClassFolder = "/sys/class/hidraw";
    if (where.DeviceFolder.empty()) where.DeviceFolder = "/dev";
    std::error_code ec;
    if (!std::filesystem::is_directory(where.ClassFolder, ec)) return nullptr;
    return std::make_unique<UdevHidrawSource>(std::move(where), system);
}

}  // namespace talvaron
