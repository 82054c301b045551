// The HID controller over software devices and, on Linux, hidraw nodes.
#include <algorithm>
#include <map>

#include "platform/hid.h"

#if defined(__linux__)
#include "platform/linux/hidraw.h"
#endif

namespace talvaron {

namespace {

// Passes writes on to a software device it does not own. After Forget the pointer is null and
// writes fail, so a HidDevice still held by a caller cannot reach a detached device.
class VirtualBackend : public HidDeviceBackend {
public:
    explicit VirtualBackend(VirtualHidDevice& device) : device_(&device) {}
    bool Open(std::string&) override { return true; }
    void Close() override {}
    bool Write(const std::uint8_t* data, std::size_t size, std::size_t& written) override {
        written = 0;
        return device_ && device_->OutputReport(data, size, written);
    }
    void Forget() { device_ = nullptr; }

private:
    VirtualHidDevice* device_;
};

}  // namespace

HidDevice::HidDevice(HidIdentity identity, std::unique_ptr<HidDeviceBackend> backend)
    : identity_(std::move(identity)), backend_(std::move(backend)) {}

HidDevice::~HidDevice() {
    // A device dropped without CheckIn still closes its backend here.
    if (backend_ && open_) backend_->Close();
}

std::uint32_t HidDevice::GetValueCaps(HidReportType type, std::vector<HidValueCap>& caps) const {
    // Emptied first, so a failed call leaves no entries from an earlier one.
    caps.clear();
    if (!identity_.ValueCapsAvailable) return HIDP_STATUS_INVALID_PREPARSED_DATA;
    const auto& list = type == HidReportType::Input ? identity_.InputValueCaps : identity_.OutputValueCaps;
    // Cut to kHidMaxValueCaps; a longer list still reports success.
    caps.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min(list.size(), kHidMaxValueCaps)));
    return HIDP_STATUS_SUCCESS;
}

bool HidDevice::WriteFile(const std::uint8_t* data, std::size_t size, std::size_t& written) {
    written = 0;
    // The device must be present, claimed and open. A refused write reports 0 bytes, as written is
    // cleared before the test.
    if (!pluggedIn_ || !checkedOut_ || !open_ || !backend_ || !data) return false;
    return backend_->Write(data, size, written);
}

// Owned through a shared pointer so that posted messages can hold a weak one: a message that runs
// after the controller is gone finds nothing to lock and does nothing.
struct HidDeviceController::Impl : std::enable_shared_from_this<Impl> {
    explicit Impl(Application& a, HidDeviceController& o) : app(a), owner(o) {}

    Application& app;
    HidDeviceController& owner;
    std::vector<HidDevicePtr> devices;  // present devices, list order
    std::map<std::uint64_t, VirtualHidDevice*> virtuals;
    // Software devices and system nodes draw from the same counter and numbers are not reused, so
    // a late message for a removed device cannot match a newer one.
    std::uint64_t nextSource = 1;
    std::string lastError;

#if defined(__linux__)
    // One node can carry several collections, each listed as its own device. They share the opened
    // node, and users counts those that are claimed.
    struct SystemNode {
        std::uint64_t source = 0;
        hidraw::NodeInfo info;
        std::shared_ptr<hidraw::Node> node;  // opened while one of its collections is claimed
        int users = 0;
    };
    bool systemEnabled = false;
    HidSystemPaths paths;
    std::map<std::string, SystemNode> nodes;  // by node name
    hidraw::Watcher watcher;
#endif

    void NotifyArrival(const HidDevicePtr& dev) {
        std::weak_ptr<Impl> weak = weak_from_this();
        // Posted, so code that adds devices finishes before the handler sees them. The message
        // keeps the device alive.
        app.Post([weak, dev] {
            auto self = weak.lock();
            // Tested again because the device may have left before the message ran. OnArrival is
            // then skipped, while the unplug message is still sent.
            if (self && dev->pluggedIn_ && self->owner.OnArrival) self->owner.OnArrival(*dev);
        });
    }

    // The device is gone: it leaves the list now; its removal is notified by a posted message.
    void Remove(const HidDevicePtr& dev) {
        // The caller must pass a pointer that is not an element of devices itself, because the
        // erase below would change it while it is still needed. The callers here walk their own
        // list of leaving devices.
        dev->pluggedIn_ = false;
        if (dev->open_ && dev->backend_) dev->backend_->Close();
        dev->open_ = false;
        devices.erase(std::remove(devices.begin(), devices.end(), dev), devices.end());
        std::weak_ptr<Impl> weak = weak_from_this();
        // The message holds the device, so the handler gets a live object that is already closed
        // and off the list.
        app.Post([weak, dev] {
            auto self = weak.lock();
            if (self && self->owner.OnDeviceUnplug) self->owner.OnDeviceUnplug(*dev);
        });
    }

    void Deliver(HidDevice& dev, const std::uint8_t* report, std::size_t size, bool withId) {
        if (!dev.pluggedIn_ || !dev.checkedOut_ || !owner.OnDeviceData) return;
        if (withId) {
            if (size == 0) return;
            // The first byte is the report id and is split off: {2, 16, 32} arrives as id 2 with
            // the two bytes 16 and 32. Without ids the whole report goes on under id 0.
            owner.OnDeviceData(dev, report[0], report + 1, size - 1);
        } else {
            owner.OnDeviceData(dev, 0, report, size);
        }
    }

#if defined(__linux__)
    void DeliverSystem(std::uint64_t source, const std::vector<std::uint8_t>& report) {
        auto it = std::find_if(nodes.begin(), nodes.end(), [&](const auto& kv) { return kv.second.source == source; });
        // The node may have gone between the posting of the report and now; the report is then
        // dropped.
        if (it == nodes.end() || report.empty()) return;
        bool withIds = it->second.info.Parsed.UsesReportIds;
        std::uint8_t id = withIds ? report[0] : 0;
        const auto& collections = it->second.info.Parsed.Collections;
        // The collection that owns this input report; without report ids, the first claimed one.
        for (const HidDevicePtr& dev : devices) {
            if (dev->source_ != source || !dev->checkedOut_) continue;
            bool owns = !withIds;
            // With report ids, the collection that lists the id gets the report. If that one is
            // not claimed, the report reaches nobody.
            if (withIds && dev->collection_ < collections.size()) {
                const auto& ids = collections[dev->collection_].InputReportIds;
                owns = std::find(ids.begin(), ids.end(), id) != ids.end();
            }
            if (!owns) continue;
            // The handler may change devices, which would invalidate both dev and the loop. Hence
            // the extra reference here and the return straight after delivery.
            HidDevicePtr keep = dev;
            Deliver(*keep, report.data(), report.size(), withIds);
            return;
        }
    }

    static bool SameNode(const hidraw::NodeInfo& a, const hidraw::NodeInfo& b) {
        // The name alone is not enough, as a node name can be given to another device. Different
        // ids, bus or descriptor count as one device leaving and another arriving.
        return a.VendorID == b.VendorID && a.ProductID == b.ProductID && a.Bus == b.Bus && a.Descriptor == b.Descriptor;
    }

    void Refresh() {
        if (!systemEnabled) return;
        std::vector<hidraw::NodeInfo> now = hidraw::ListNodes(paths);
        // Removals first, then arrivals, each in list order.
        for (auto it = nodes.begin(); it != nodes.end();) {
            auto found = std::find_if(now.begin(), now.end(), [&](const hidraw::NodeInfo& n) {
                return n.NodeName == it->first && SameNode(n, it->second.info);
            });
            if (found != now.end()) {
                ++it;
                continue;
            }
            // Collected first, because Remove erases from devices and would break a loop over it.
            std::vector<HidDevicePtr> gone;
            for (const HidDevicePtr& d : devices)
                if (d->source_ == it->second.source) gone.push_back(d);
            for (const HidDevicePtr& d : gone) Remove(d);
            it = nodes.erase(it);
        }
        for (hidraw::NodeInfo& info : now) {
            if (nodes.count(info.NodeName)) continue;
            SystemNode sn;
            sn.source = nextSource++;
            sn.info = info;
            std::string name = info.NodeName;
            nodes.emplace(name, std::move(sn));
            // Passes the stored entry, which stays at its address in the map while others come and
            // go.
            AddNodeDevices(nodes[name]);
        }
    }

    void AddNodeDevices(SystemNode& sn);
#endif
};

#if defined(__linux__)
namespace {

// One top-level collection of an opened hidraw node. The node is opened by the first claimed
// collection and closed with the last.
class HidrawCollectionBackend : public HidDeviceBackend {
public:
    // Refers to the controller weakly and to the node by name, because a caller may keep the
    // device longer than either exists.
    HidrawCollectionBackend(std::weak_ptr<HidDeviceController::Impl> impl, std::string nodeName)
        : impl_(std::move(impl)), nodeName_(std::move(nodeName)) {}
    bool Open(std::string& error) override;
    void Close() override;
    bool Write(const std::uint8_t* data, std::size_t size, std::size_t& written) override {
        written = 0;
        // Goes straight to the shared node without looking up the controller; it fails before Open
        // and after Close.
        return node_ && node_->Write(data, size, written);
    }

private:
    std::weak_ptr<HidDeviceController::Impl> impl_;
    std::string nodeName_;
    std::shared_ptr<hidraw::Node> node_;
};

}  // namespace

void HidDeviceController::Impl::AddNodeDevices(SystemNode& sn) {
    const auto& collections = sn.info.Parsed.Collections;
    for (std::size_t k = 0; k < collections.size(); ++k) {
        HidIdentity id;
        id.VendorID = sn.info.VendorID;
        id.ProductID = sn.info.ProductID;
        id.Caps = collections[k].Caps;
        id.InputValueCaps = collections[k].InputValueCaps;
        id.OutputValueCaps = collections[k].OutputValueCaps;
        // When the descriptor could not be read, the device is still listed, but GetValueCaps
        // answers with an error status.
        id.ValueCapsAvailable = sn.info.DescriptorOk;
        id.Name = sn.info.DevicePath.string();
        // Collections of one node share its path, so an index tells them apart: the second of two
        // ends in "#1". A single collection keeps the plain path.
        if (collections.size() > 1) id.Name += "#" + std::to_string(k);
        auto dev = std::make_shared<HidDevice>(std::move(id),
                                               std::make_unique<HidrawCollectionBackend>(weak_from_this(), sn.info.NodeName));
        // The source number links the collections to their node for removal and delivery;
        // collection_ picks the one whose report ids are compared.
        dev->source_ = sn.source;
        dev->collection_ = k;
        devices.push_back(dev);
        NotifyArrival(dev);
    }
}

bool HidrawCollectionBackend::Open(std::string& error) {
    auto impl = impl_.lock();
    if (!impl) return false;
    auto it = impl->nodes.find(nodeName_);
    if (it == impl->nodes.end()) return false;
    auto& sn = it->second;
    // Just the first claimed collection opens the node; later ones join it and raise the count.
    if (!sn.node) {
        auto node = std::make_shared<hidraw::Node>();
        // The callbacks capture neither this backend nor the map entry, as both may be gone when a
        // report comes in. The Application is held by plain pointer and must outlive the reader.
        std::weak_ptr<HidDeviceController::Impl> weak = impl_;
        std::uint64_t source = sn.source;
        Application* app = &impl->app;
        // The reader thread only posts; everything else happens on the user-interface thread.
        auto onReport = [weak, source, app](std::vector<std::uint8_t> report) {
            app->Post([weak, source, report = std::move(report)] {
                if (auto self = weak.lock()) self->DeliverSystem(source, report);
            });
        };
        auto onGone = [weak, app] {
            app->Post([weak] {
                if (auto self = weak.lock()) self->Refresh();
            });
        };
        // A failed open leaves the entry without a node and the count unchanged, so a later claim
        // tries afresh.
        if (!node->Open(sn.info.DevicePath, onReport, onGone, error)) return false;
        sn.node = std::move(node);
    }
    ++sn.users;
    node_ = sn.node;
    return true;
}

void HidrawCollectionBackend::Close() {
    // Makes a second Close harmless.
    if (!node_) return;
    auto impl = impl_.lock();
    if (impl) {
        auto it = impl->nodes.find(nodeName_);
        // The name may by now belong to a newly arrived node, so the count drops only if the entry
        // still holds the very node this backend opened.
        if (it != impl->nodes.end() && it->second.node == node_ && --it->second.users <= 0) {
            it->second.users = 0;
            it->second.node.reset();
        }
    }
    std::shared_ptr<hidraw::Node> last = std::move(node_);
    // With two claimed collections, the first Close lowers users to 1 and the node stays open,
    // held by the map and the other backend. The second reaches 0, the map lets go, and this last
    // reference closes it.
    if (last.use_count() == 1) last->Close();
}
#endif

HidDeviceController::HidDeviceController(Application& app) : impl_(std::make_shared<Impl>(app, *this)) {}

HidDeviceController::~HidDeviceController() {
#if defined(__linux__)
    // Stopped before the devices are closed, so folder changes do not go on posting refreshes
    // during the teardown.
    impl_->watcher.Stop();
#endif
    // Callers may still hold these devices. Closing them and clearing the flags makes later writes
    // fail instead of reaching a backend without its controller.
    for (const HidDevicePtr& d : impl_->devices) {
        if (d->open_ && d->backend_) d->backend_->Close();
        d->open_ = false;
        d->pluggedIn_ = false;
        if (auto* vb = dynamic_cast<VirtualBackend*>(d->backend_.get())) vb->Forget();
    }
}

void HidDeviceController::Enumerate() {
    // A copy, since the handler may add or remove devices. Those that leave meanwhile are skipped,
    // and a handler that returns false ends the round.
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
        // The predicate sees just present, unclaimed devices, and the first one it accepts that
        // also opens is returned.
        if (!d->pluggedIn_ || d->checkedOut_ || !predicate || !predicate(*d)) continue;
        std::string error;
        if (!d->backend_ || !d->backend_->Open(error)) {
            // A device that fails to open does not end the search. LastError can therefore hold a
            // message even when a later device was claimed.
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
    // An unplugged device is already closed, so for it this just drops the claim. The caller's
    // pointer is emptied in either case.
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
    // Kept as a plain pointer here and in the backend: the software device must stay alive until
    // it is detached or the controller is gone.
    impl_->virtuals[id] = &device;
    impl_->devices.push_back(dev);
    impl_->NotifyArrival(dev);
    return id;
}

void HidDeviceController::DetachVirtualDevice(std::uint64_t id) {
    // An unknown or already detached id is ignored, so no second unplug message is sent.
    if (!impl_->virtuals.erase(id)) return;
    std::vector<HidDevicePtr> gone;
    for (const HidDevicePtr& d : impl_->devices)
        if (d->source_ == id) gone.push_back(d);
    for (const HidDevicePtr& d : gone) {
        // Done before the removal, because the unplug handler runs later, when the software device
        // may no longer exist.
        if (auto* vb = dynamic_cast<VirtualBackend*>(d->backend_.get())) vb->Forget();
        impl_->Remove(d);
    }
}

void HidDeviceController::SendVirtualInput(std::uint64_t id, std::vector<std::uint8_t> report) {
    std::weak_ptr<Impl> weak = impl_;
    // Delivered from the message loop like a system report. If the device has been detached by
    // then, no source matches and the report is dropped.
    impl_->app.Post([weak, id, report = std::move(report)] {
        auto self = weak.lock();
        if (!self) return;
        for (const HidDevicePtr& d : self->devices) {
            if (d->source_ != id) continue;
            HidDevicePtr keep = d;  // the handler may remove it from the list
            // The first byte is taken as the report id, so a software device puts one in front
            // even if it is 0. An empty report is not delivered.
            self->Deliver(*keep, report.data(), report.size(), true);
            return;
        }
    });
}

bool HidDeviceController::EnableSystemDevices([[maybe_unused]] const HidSystemPaths& paths) {
#if defined(__linux__)
    std::error_code ec;
    // Without the class folder nothing is changed, and system devices stay as they were.
    if (!std::filesystem::is_directory(paths.ClassFolder, ec)) return false;
    // Paths and flag come before Refresh, which does nothing until systemEnabled is set.
    impl_->paths = paths;
    impl_->systemEnabled = true;
    impl_->Refresh();
    std::weak_ptr<Impl> weak = impl_;
    Application* app = &impl_->app;
    impl_->watcher.Start(paths.DeviceFolder, [weak, app] {
        // The watcher's callback just posts. Several posts for one change do no harm, as Refresh
        // compares the nodes with its own list and acts on differences.
        app->Post([weak] {
            if (auto self = weak.lock()) self->Refresh();
        });
    });
    return true;
#else
    return false;
#endif
}

void HidDeviceController::RefreshSystemDevices() {
#if defined(__linux__)
    // Has no effect until EnableSystemDevices has succeeded.
    impl_->Refresh();
#endif
}

}  // namespace talvaron
