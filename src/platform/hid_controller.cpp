// The HID controller over software devices and the system's devices from the backend's
// HidSystemSource (hidraw nodes on Linux, SetupAPI and hid.dll on Windows). The same code runs in
// every backend; only the source differs.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/hid_system_source.h"
#include "platform/hid.h"

namespace talvaron {

namespace {

// Lists the system's nodes on a thread of its own and hands each listing to onListed there.
// Requests that come while a listing runs are all answered by one listing after it; a request
// with a delay waits that long unless an earlier one is due first.
class NodeLister {
public:
    using Clock = std::chrono::steady_clock;

    NodeLister(HidSystemSource& source, std::function<void(std::vector<HidSystemNode>)> onListed)
        : source_(source), onListed_(std::move(onListed)), thread_([this] { Loop(); }) {}
    ~NodeLister() { Stop(); }
    NodeLister(const NodeLister&) = delete;
    NodeLister& operator=(const NodeLister&) = delete;

    void Request(std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
        std::lock_guard lock(mutex_);
        Clock::time_point at = Clock::now() + delay;
        if (!due_ || at < *due_) due_ = at;
        wake_.notify_all();
    }

    // Ends the thread after the listing under way; later requests do nothing.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            wake_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || due_; });
            if (stop_) return;
            if (Clock::now() < *due_) {
                wake_.wait_until(lock, *due_);  // woken early by stop or an earlier request
                continue;
            }
            due_.reset();
            lock.unlock();
            onListed_(source_.ListNodes());
            lock.lock();
        }
    }

    HidSystemSource& source_;
    std::function<void(std::vector<HidSystemNode>)> onListed_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Clock::time_point> due_;
    bool stop_ = false;
    std::thread thread_;  // last: starts once the rest is there
};

class VirtualBackend : public HidDeviceBackend {
public:
    explicit VirtualBackend(VirtualHidDevice& device) : device_(&device) {}
    bool Open(std::string& error) override { return device_ && device_->CanOpen(error); }
    void Close() override {}
    HidWriteResult Write(std::span<const std::uint8_t> report) override {
        return device_ ? device_->OutputReport(report) : HidWriteResult::Failed;
    }
    void Forget() { device_ = nullptr; }

private:
    VirtualHidDevice* device_;
};

}  // namespace

HidDevice::HidDevice(HidIdentity identity, std::unique_ptr<HidDeviceBackend> backend)
    : identity_(std::move(identity)), backend_(std::move(backend)) {}

HidDevice::~HidDevice() {
    if (backend_ && open_) backend_->Close();
}

bool HidDevice::GetValueCaps(HidReportType type, std::vector<HidValueCap>& caps) const {
    caps.clear();
    if (!identity_.ValueCapsAvailable) return false;
    const auto& list = type == HidReportType::Input ? identity_.InputValueCaps : identity_.OutputValueCaps;
    caps.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min(list.size(), kHidMaxValueCaps)));
    return true;
}

HidWriteResult HidDevice::Write(std::span<const std::uint8_t> report) {
    if (!pluggedIn_ || !checkedOut_ || !open_ || !backend_ || report.empty()) return HidWriteResult::Failed;
    return backend_->Write(report);
}

struct HidDeviceController::Impl : std::enable_shared_from_this<Impl> {
    explicit Impl(Application& a, HidDeviceController& o) : app(a), owner(o) {}

    Application& app;
    HidDeviceController& owner;
    std::vector<HidDevicePtr> devices;  // present devices, list order
    std::map<std::uint64_t, VirtualHidDevice*> virtuals;
    std::uint64_t nextSource = 1;
    std::string lastError;

    struct SystemNode {
        std::uint64_t source = 0;
        HidSystemNode info;
        std::shared_ptr<HidSystemConnection> connection;  // open while one of its collections is claimed
        int users = 0;
    };
    std::unique_ptr<HidSystemSource> system;  // set by EnableSystemDevices
    std::map<std::string, SystemNode> nodes;  // by node key

    void NotifyArrival(const HidDevicePtr& dev) {
        std::weak_ptr<Impl> weak = weak_from_this();
        app.Post([weak, dev] {
            auto self = weak.lock();
            if (self && dev->pluggedIn_ && self->owner.OnArrival) self->owner.OnArrival(*dev);
        });
    }

    // The device is gone: it leaves the list now; its removal is notified by a posted message.
    void Remove(const HidDevicePtr& dev) {
        dev->pluggedIn_ = false;
        if (dev->open_ && dev->backend_) dev->backend_->Close();
        dev->open_ = false;
        devices.erase(std::remove(devices.begin(), devices.end(), dev), devices.end());
        std::weak_ptr<Impl> weak = weak_from_this();
        app.Post([weak, dev] {
            auto self = weak.lock();
            if (self && self->owner.OnDeviceUnplug) self->owner.OnDeviceUnplug(*dev);
        });
    }

    void Deliver(HidDevice& dev, const std::uint8_t* report, std::size_t size, bool withId) {
        if (!dev.pluggedIn_ || !dev.checkedOut_ || !owner.OnDeviceData) return;
        if (withId) {
            if (size == 0) return;
            owner.OnDeviceData(dev, report[0], report + 1, size - 1);
        } else {
            owner.OnDeviceData(dev, 0, report, size);
        }
    }

    void DeliverSystem(std::uint64_t source, const std::vector<std::uint8_t>& report) {
        auto it = std::find_if(nodes.begin(), nodes.end(), [&](const auto& kv) { return kv.second.source == source; });
        if (it == nodes.end() || report.empty()) return;
        bool withIds = it->second.info.UsesReportIds;
        std::uint8_t id = withIds ? report[0] : 0;
        const auto& collections = it->second.info.Collections;
        // The collection that owns this input report; without report ids, the first claimed one.
        for (const HidDevicePtr& dev : devices) {
            if (dev->source_ != source || !dev->checkedOut_) continue;
            bool owns = !withIds;
            if (withIds && dev->collection_ < collections.size()) {
                const auto& ids = collections[dev->collection_].InputReportIds;
                owns = std::find(ids.begin(), ids.end(), id) != ids.end();
            }
            if (!owns) continue;
            HidDevicePtr keep = dev;
            Deliver(*keep, report.data(), report.size(), withIds);
            return;
        }
    }

    // While a present node cannot be read, it is listed again after this long, doubled each time.
    static constexpr std::chrono::milliseconds kFirstUnreadRetry{250};
    static constexpr std::chrono::milliseconds kLongestUnreadRetry{4000};
    std::chrono::milliseconds unreadRetry = kFirstUnreadRetry;
    std::unique_ptr<NodeLister> lister;  // set with `system`; stopped before it goes

    void Refresh() {
        if (system) Apply(system->ListNodes());
    }

    // A listing of the system's nodes, taken now or a moment ago on the listing thread.
    void Apply(std::vector<HidSystemNode> now) {
        if (!system) return;
        bool unread = false;
        // Removals first, then arrivals, each in list order. A node present but unreadable for
        // now is neither: it stays as it was and is listed again soon.
        for (auto it = nodes.begin(); it != nodes.end();) {
            auto found = std::find_if(now.begin(), now.end(), [&](const HidSystemNode& n) {
                return n.IdentityRead ? n.SameDevice(it->second.info) : n.Key == it->first;
            });
            if (found != now.end()) {
                ++it;
                continue;
            }
            it = DropNode(it);
        }
        for (HidSystemNode& info : now) {
            if (!info.IdentityRead) {
                unread = true;
                continue;
            }
            if (nodes.count(info.Key)) continue;
            SystemNode sn;
            sn.source = nextSource++;
            sn.info = std::move(info);
            std::string key = sn.info.Key;
            nodes.emplace(key, std::move(sn));
            AddNodeDevices(nodes[key]);
        }
        if (!unread) {
            unreadRetry = kFirstUnreadRetry;
        } else if (lister) {
            lister->Request(unreadRetry);
            unreadRetry = std::min(unreadRetry * 2, kLongestUnreadRetry);
        }
    }

    // An opened node failed (unplugged, perhaps plugged in again already): its devices leave
    // with their dead handle, and a fresh listing brings the node back if it is there.
    void NodeFailed(std::uint64_t source) {
        auto it = std::find_if(nodes.begin(), nodes.end(), [&](const auto& kv) { return kv.second.source == source; });
        if (it == nodes.end()) return;
        DropNode(it);
        if (lister) lister->Request();
    }

    std::map<std::string, SystemNode>::iterator DropNode(std::map<std::string, SystemNode>::iterator it) {
        std::vector<HidDevicePtr> gone;
        for (const HidDevicePtr& d : devices)
            if (d->source_ == it->second.source) gone.push_back(d);
        for (const HidDevicePtr& d : gone) Remove(d);
        return nodes.erase(it);
    }

    // Stops following the system's devices: the listing thread first, then the source's watcher.
    void StopSystem() {
        if (lister) lister->Stop();
        system.reset();
        lister.reset();
    }

    void AddNodeDevices(SystemNode& sn);
};

namespace {

// One top-level collection of an opened system node. The node is opened by the first claimed
// collection and closed with the last.
class SystemCollectionBackend : public HidDeviceBackend {
public:
    SystemCollectionBackend(std::weak_ptr<HidDeviceController::Impl> impl, std::string nodeKey)
        : impl_(std::move(impl)), nodeKey_(std::move(nodeKey)) {}
    bool Open(std::string& error) override;
    void Close() override;
    // The connection stays while its write runs, even when the device is released meanwhile (a
    // write may run the program's messages while the device takes its time, and a removal among
    // them releases it).
    HidWriteResult Write(std::span<const std::uint8_t> report) override;

private:
    std::weak_ptr<HidDeviceController::Impl> impl_;
    std::string nodeKey_;
    std::shared_ptr<HidSystemConnection> connection_;
    bool writing_ = false;
};

}  // namespace

void HidDeviceController::Impl::AddNodeDevices(SystemNode& sn) {
    const auto& collections = sn.info.Collections;
    for (std::size_t k = 0; k < collections.size(); ++k) {
        HidIdentity id;
        id.VendorID = sn.info.VendorID;
        id.ProductID = sn.info.ProductID;
        id.Caps = collections[k].Caps;
        id.InputValueCaps = collections[k].InputValueCaps;
        id.OutputValueCaps = collections[k].OutputValueCaps;
        id.ValueCapsAvailable = sn.info.DescriptorOk;
        id.Name = sn.info.Path;
        if (collections.size() > 1) {
            id.Name += '#';  // appended apart: "#" + to_string trips GCC 12's false -Wrestrict under MinGW
            id.Name += std::to_string(k);
        }
        auto dev = std::make_shared<HidDevice>(std::move(id),
                                               std::make_unique<SystemCollectionBackend>(weak_from_this(), sn.info.Key));
        dev->source_ = sn.source;
        dev->collection_ = k;
        devices.push_back(dev);
        NotifyArrival(dev);
    }
}

bool SystemCollectionBackend::Open(std::string& error) {
    auto impl = impl_.lock();
    if (!impl || !impl->system) return false;
    auto it = impl->nodes.find(nodeKey_);
    if (it == impl->nodes.end()) return false;
    auto& sn = it->second;
    if (!sn.connection) {
        std::weak_ptr<HidDeviceController::Impl> weak = impl_;
        std::uint64_t source = sn.source;
        Application* app = &impl->app;
        // The reader thread only posts; everything else happens on the user-interface thread.
        auto onReport = [weak, source, app](std::vector<std::uint8_t> report) {
            app->Post([weak, source, report = std::move(report)] {
                if (auto self = weak.lock()) self->DeliverSystem(source, report);
            });
        };
        auto onGone = [weak, source, app] {
            app->Post([weak, source] {
                if (auto self = weak.lock()) self->NodeFailed(source);
            });
        };
        std::unique_ptr<HidSystemConnection> connection = impl->system->Open(sn.info, onReport, onGone, error);
        if (!connection) return false;
        sn.connection = std::move(connection);
    }
    ++sn.users;
    connection_ = sn.connection;
    return true;
}

// A write that would hold the user-interface thread runs on a helper thread while the loop goes on:
// the windows keep painting and taking input (the device link's callers keep a second command from
// starting meanwhile; one that starts anyway is refused).
HidWriteResult SystemCollectionBackend::Write(std::span<const std::uint8_t> report) {
    std::shared_ptr<HidSystemConnection> connection = connection_;
    if (!connection) return HidWriteResult::Failed;
    auto impl = impl_.lock();
    if (!impl || !connection->WriteBlocks() || impl->app.Clock() != ClockKind::Real) return connection->Write(report);
    if (writing_) return HidWriteResult::Failed;
    writing_ = true;
    struct Job {
        std::vector<std::uint8_t> report;
        std::atomic<bool> done{false};
        HidWriteResult result = HidWriteResult::Failed;
    };
    auto job = std::make_shared<Job>();
    job->report.assign(report.begin(), report.end());
    Application& app = impl->app;
    std::thread writer([job, connection, &app] {
        job->result = connection->Write(job->report);
        job->done = true;
        app.Post([] {});  // wakes the waiting loop
    });
    while (!job->done && !app.Terminated()) {
        if (!app.HandleMessage()) break;
    }
    writer.join();
    writing_ = false;
    return job->result;
}

// The last user's release destroys the connection, which closes the node.
void SystemCollectionBackend::Close() {
    if (!connection_) return;
    auto impl = impl_.lock();
    if (impl) {
        auto it = impl->nodes.find(nodeKey_);
        if (it != impl->nodes.end() && it->second.connection == connection_ && --it->second.users <= 0) {
            it->second.users = 0;
            it->second.connection.reset();
        }
    }
    connection_.reset();
}

HidDeviceController::HidDeviceController(Application& app) : impl_(std::make_shared<Impl>(app, *this)) {}

HidDeviceController::~HidDeviceController() {
    impl_->StopSystem();
    for (const HidDevicePtr& d : impl_->devices) {
        if (d->open_ && d->backend_) d->backend_->Close();
        d->open_ = false;
        d->pluggedIn_ = false;
        if (auto* vb = dynamic_cast<VirtualBackend*>(d->backend_.get())) vb->Forget();
    }
}

void HidDeviceController::Enumerate() {
    std::vector<HidDevicePtr> snapshot = impl_->devices;
    for (const HidDevicePtr& d : snapshot) {
        if (!d->pluggedIn_) continue;
        if (!OnEnumerate || !OnEnumerate(*d)) break;
    }
}

HidDevicePtr HidDeviceController::CheckOutByCallback(const std::function<bool(HidDevice&)>& predicate) {
    impl_->lastError.clear();
    std::vector<HidDevicePtr> snapshot = impl_->devices;
    for (const HidDevicePtr& d : snapshot) {
        if (!d->pluggedIn_ || d->checkedOut_ || !predicate || !predicate(*d)) continue;
        std::string error;
        if (!d->backend_ || !d->backend_->Open(error)) {
            impl_->lastError = error.empty() ? "cannot open " + d->Name() : error;
            continue;
        }
        d->open_ = true;
        d->checkedOut_ = true;
        return d;
    }
    return nullptr;
}

void HidDeviceController::CheckIn(HidDevicePtr& device) {
    if (!device) return;
    if (device->open_ && device->backend_) device->backend_->Close();
    device->open_ = false;
    device->checkedOut_ = false;
    device.reset();
}

std::vector<HidDevicePtr> HidDeviceController::Devices() const { return impl_->devices; }

const std::string& HidDeviceController::LastError() const { return impl_->lastError; }

std::uint64_t HidDeviceController::AttachVirtualDevice(VirtualHidDevice& device) {
    std::uint64_t id = impl_->nextSource++;
    auto dev = std::make_shared<HidDevice>(device.Identity(), std::make_unique<VirtualBackend>(device));
    dev->source_ = id;
    impl_->virtuals[id] = &device;
    impl_->devices.push_back(dev);
    impl_->NotifyArrival(dev);
    return id;
}

void HidDeviceController::DetachVirtualDevice(std::uint64_t id) {
    if (!impl_->virtuals.erase(id)) return;
    std::vector<HidDevicePtr> gone;
    for (const HidDevicePtr& d : impl_->devices)
        if (d->source_ == id) gone.push_back(d);
    for (const HidDevicePtr& d : gone) {
        if (auto* vb = dynamic_cast<VirtualBackend*>(d->backend_.get())) vb->Forget();
        impl_->Remove(d);
    }
}

void HidDeviceController::SendVirtualInput(std::uint64_t id, std::vector<std::uint8_t> report) {
    std::weak_ptr<Impl> weak = impl_;
    impl_->app.Post([weak, id, report = std::move(report)] {
        auto self = weak.lock();
        if (!self) return;
        for (const HidDevicePtr& d : self->devices) {
            if (d->source_ != id) continue;
            HidDevicePtr keep = d;  // the handler may remove it from the list
            self->Deliver(*keep, report.data(), report.size(), true);
            return;
        }
    });
}

bool HidDeviceController::EnableSystemDevices(const HidSystemPaths& paths) {
    return EnableSystemDevices(MakeHidSystemSource(paths));
}

bool HidDeviceController::EnableSystemDevices(std::unique_ptr<HidSystemSource> source) {
    if (!source) return false;
    impl_->StopSystem();
    impl_->system = std::move(source);
    std::weak_ptr<Impl> weak = impl_;
    Application* app = &impl_->app;
    impl_->lister = std::make_unique<NodeLister>(*impl_->system, [weak, app](std::vector<HidSystemNode> now) {
        app->Post([weak, now = std::move(now)]() mutable {
            if (auto self = weak.lock()) self->Apply(std::move(now));
        });
    });
    impl_->Refresh();
    NodeLister* lister = impl_->lister.get();  // outlives the watcher: see StopSystem
    impl_->system->Watch([lister] { lister->Request(); });
    return true;
}

void HidDeviceController::RefreshSystemDevices() { impl_->Refresh(); }

}  // namespace talvaron
