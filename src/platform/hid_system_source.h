// Where the HID controller finds the system's own HID devices. Each backend provides one source
// through MakeHidSystemSource: the win32 backend the system's HID interfaces (win32/), the
// headless backend hidraw on Linux (linux/) and none elsewhere (none/), where the controller has
// only its virtual devices. The controller turns every top-level collection of a node into one
// listed device, as Windows lists them. Only the backends include this header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/hid.h"

namespace talvaron {

// One top-level collection of a node's report descriptor.
struct HidSystemCollection {
    HidCaps Caps;
    std::vector<HidValueCap> InputValueCaps;
    std::vector<HidValueCap> OutputValueCaps;
    std::vector<std::uint8_t> InputReportIds;  // the input reports that belong to this collection
};

// One device node of the system, with what its report descriptor says.
struct HidSystemNode {
    std::string Key;   // names the node while it exists ("hidraw3")
    std::string Path;  // the path shown for it ("/dev/hidraw3")
    std::uint32_t Bus = 0;
    std::uint16_t VendorID = 0;
    std::uint16_t ProductID = 0;
    std::vector<std::uint8_t> Descriptor;
    bool DescriptorOk = false;   // the descriptor parsed completely
    bool UsesReportIds = false;  // input reports start with their report id
    // False for a node that is present but whose identity could not be read this time (held
    // open by another program, or still being set up): the controller lists again later.
    bool IdentityRead = true;
    std::vector<HidSystemCollection> Collections;

    // The same device still: a node number reused by another device is a new node.
    bool SameDevice(const HidSystemNode& other) const {
        return Key == other.Key && VendorID == other.VendorID && ProductID == other.ProductID &&
               Bus == other.Bus && Descriptor == other.Descriptor;
    }
};

// An opened node. Its reports arrive through the handlers given to HidSystemSource::Open until
// it is destroyed, which closes it.
class HidSystemConnection {
public:
    virtual ~HidSystemConnection() = default;
    // Writes one output report (report id first).
    virtual HidWriteResult Write(std::span<const std::uint8_t> report) = 0;
    // Whether Write holds the calling thread until the device has taken the report, running
    // nothing meanwhile: the controller then writes from a helper thread and keeps the program's
    // loop running until the write is done (on the real clock).
    virtual bool WriteBlocks() const { return false; }
};

class HidSystemSource {
public:
    // Input reports (report id first when the node numbers its reports), on a reader thread.
    using ReportHandler = std::function<void(std::vector<std::uint8_t>)>;
    // Called once, on the reader thread, when the opened node fails (unplugged).
    using GoneHandler = std::function<void()>;

    virtual ~HidSystemSource() = default;
    // The nodes present now, in the system's order; called on the controller's listing thread.
    // A node whose identity cannot be read is either left out or listed with IdentityRead false.
    virtual std::vector<HidSystemNode> ListNodes() = 0;
    // Opens a node for reading and writing; nullptr with error set when it cannot be opened.
    virtual std::unique_ptr<HidSystemConnection> Open(const HidSystemNode& node, ReportHandler onReport,
                                                      GoneHandler onGone, std::string& error) = 0;
    // From now on calls onChange, on a thread of its own, after nodes came or went, until the
    // source is destroyed.
    virtual void Watch(std::function<void()> onChange) = 0;
};

// This build's source of system devices, looking in paths (empty paths: the system's own
// places). nullptr when the build has none or its class folder cannot be read.
std::unique_ptr<HidSystemSource> MakeHidSystemSource(const HidSystemPaths& paths);

}  // namespace talvaron
