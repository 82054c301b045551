// The headless controller's system devices on Linux: hidraw nodes, listed from sysfs, opened
// under /dev and followed by a watcher on the device folder.
#include <system_error>

#include "platform/hid_system_source.h"
#include "platform/linux/hidraw/hidraw.h"

namespace talvaron {

namespace {

class HidrawSource : public HidSystemSource {
public:
    explicit HidrawSource(HidSystemPaths paths) : paths_(std::move(paths)) {}

    std::vector<HidSystemNode> ListNodes() override { return hidraw::ListNodes(paths_); }

    std::unique_ptr<HidSystemConnection> Open(const HidSystemNode& node, ReportHandler onReport, GoneHandler onGone,
                                              std::string& error) override {
        auto opened = std::make_unique<hidraw::Node>();
        if (!opened->Open(node.Path, std::move(onReport), std::move(onGone), error)) return nullptr;
        return opened;
    }

    void Watch(std::function<void()> onChange) override { watcher_.Start(paths_.DeviceFolder, std::move(onChange)); }

private:
    HidSystemPaths paths_;
    hidraw::Watcher watcher_;  // stops before paths_ goes
};

}  // namespace

std::unique_ptr<HidSystemSource> MakeHidSystemSource(const HidSystemPaths& paths) {
    HidSystemPaths where = paths;
    if (where.ClassFolder.empty()) where.ClassFolder = "/sys/class/hidraw";
    if (where.DeviceFolder.empty()) where.DeviceFolder = "/dev";
    std::error_code ec;
    if (!std::filesystem::is_directory(where.ClassFolder, ec)) return nullptr;
    return std::make_unique<HidrawSource>(std::move(where));
}

}  // namespace talvaron
