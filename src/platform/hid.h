// The HID device controller: the list of present HID devices, their arrival and removal, claiming
// one of them, writing output reports to it and receiving its input reports on the
// user-interface thread.
//
// Devices come from two kinds of source. Software devices (the receiver emulator) are attached
// with AttachVirtualDevice on every system. System devices are followed after
// EnableSystemDevices, where the backend has a source for them (the win32 backend: the system's
// HID interfaces, one per top-level collection; the headless backend on Linux: hidraw, one listed
// device per top-level collection of a node's report descriptor, as Windows lists them). Every handler runs on the user-interface thread of the Application the
// controller was built with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/application.h"

namespace talvaron {

enum class HidReportType { Input, Output };

// What became of one output report. Callers decide what each outcome means to them: a report
// that timed out may still reach the device later, one that failed will not.
enum class HidWriteResult {
    Written,   // the device took the whole report
    TimedOut,  // the device did not take it in time
    Failed,    // the device is gone or not claimed, or the report was refused or taken only in part
};

// Longest value-capability list a query returns.
constexpr std::size_t kHidMaxValueCaps = 512;

// The capabilities of one top-level collection. Report lengths count the report id byte.
struct HidCaps {
    std::uint16_t Usage = 0;
    std::uint16_t UsagePage = 0;
    std::uint16_t InputReportByteLength = 0;
    std::uint16_t OutputReportByteLength = 0;
    std::uint16_t FeatureReportByteLength = 0;
};

// One value field of a report (a data field that is not a one-bit button).
struct HidValueCap {
    std::uint16_t UsagePage = 0;
    std::uint16_t Usage = 0;
    std::uint8_t ReportID = 0;
    std::uint16_t BitSize = 0;
    std::uint16_t ReportCount = 0;
};

// Everything the controller knows about a device without opening it.
struct HidIdentity {
    std::uint16_t VendorID = 0;
    std::uint16_t ProductID = 0;
    HidCaps Caps;
    std::vector<HidValueCap> InputValueCaps;
    std::vector<HidValueCap> OutputValueCaps;
    bool ValueCapsAvailable = true;  // false: the parser data could not be read
    std::string Name;                // system path or the software device's name
};

// The connection between a listed device and what is behind it. The system backends and the
// virtual-device support implement it; the program never sees it.
class HidDeviceBackend {
public:
    virtual ~HidDeviceBackend() = default;
    // Opens the device for reading and writing. Input reports start to flow to the controller.
    virtual bool Open(std::string& error) = 0;
    virtual void Close() = 0;
    // Writes one report (report id first).
    virtual HidWriteResult Write(std::span<const std::uint8_t> report) = 0;
};

class HidDeviceController;
class HidSystemSource;

// One device in the controller's list. Objects stay valid for as long as someone holds them,
// also after the device has gone (then PluggedIn is false).
class HidDevice {
public:
    HidDevice(HidIdentity identity, std::unique_ptr<HidDeviceBackend> backend);
    ~HidDevice();
    HidDevice(const HidDevice&) = delete;
    HidDevice& operator=(const HidDevice&) = delete;

    bool PluggedIn() const { return pluggedIn_; }
    bool IsCheckedOut() const { return checkedOut_; }
    std::uint16_t VendorID() const { return identity_.VendorID; }
    std::uint16_t ProductID() const { return identity_.ProductID; }
    const HidCaps& Caps() const { return identity_.Caps; }
    const std::string& Name() const { return identity_.Name; }
    // Fills caps with the value capabilities of one report type (at most kHidMaxValueCaps) and
    // returns true, or returns false with caps empty when the device's parser data could not be
    // read.
    bool GetValueCaps(HidReportType type, std::vector<HidValueCap>& caps) const;
    // Writes one output report (report id first) to a claimed, present device.
    HidWriteResult Write(std::span<const std::uint8_t> report);

private:
    friend class HidDeviceController;
    HidIdentity identity_;
    std::unique_ptr<HidDeviceBackend> backend_;
    bool pluggedIn_ = true;
    bool checkedOut_ = false;
    bool open_ = false;
    std::uint64_t source_ = 0;     // which node or virtual device it came from
    std::size_t collection_ = 0;  // which top-level collection of that node
};

using HidDevicePtr = std::shared_ptr<HidDevice>;

// A device written in software. The controller calls it on the user-interface thread.
class VirtualHidDevice {
public:
    virtual ~VirtualHidDevice() = default;
    virtual HidIdentity Identity() const = 0;
    // Whether the device can be opened now; false with the reason when it cannot (another
    // program holds it exclusively, say).
    virtual bool CanOpen(std::string& /*error*/) const { return true; }
    // The program wrote an output report (report id first). Returns what became of it.
    virtual HidWriteResult OutputReport(std::span<const std::uint8_t> report) = 0;
};

// Where system devices are looked for: the folder that lists them and the folder of their
// device nodes. Empty paths mean the system's own places (on Linux /sys/class/hidraw and /dev);
// tests point them at a fake tree. Windows has one place of its own and ignores them.
struct HidSystemPaths {
    std::filesystem::path ClassFolder;
    std::filesystem::path DeviceFolder;
};

class HidDeviceController {
public:
    explicit HidDeviceController(Application& app);
    ~HidDeviceController();
    HidDeviceController(const HidDeviceController&) = delete;
    HidDeviceController& operator=(const HidDeviceController&) = delete;

    // Handlers, all called on the user-interface thread.
    std::function<bool(HidDevice&)> OnEnumerate;  // return false to stop
    std::function<void(HidDevice&)> OnArrival;
    std::function<void(HidDevice&)> OnDeviceUnplug;
    // (device, report id, the bytes after the id, their number)
    std::function<void(HidDevice&, std::uint8_t, const std::uint8_t*, std::size_t)> OnDeviceData;

    // How long the arrival handling of the program pauses (milliseconds).
    Millis DeviceThreadSleepTime = 100;

    // Calls OnEnumerate for every present device in list order until it returns false.
    void Enumerate();
    // Claims the first present, unclaimed device in list order for which the predicate holds
    // and which can be opened. Returns it, or nullptr.
    HidDevicePtr CheckOutByCallback(const std::function<bool(HidDevice&)>& predicate);
    // Gives a claimed device back and clears the caller's handle.
    void CheckIn(HidDevicePtr& device);
    // The present devices in list order.
    std::vector<HidDevicePtr> Devices() const;
    // Why the last claim could not open a device, if it could not.
    const std::string& LastError() const;

    // Software devices. Attaching lists the device at once and notifies its arrival with a
    // posted message; detaching takes it away at once and notifies its removal the same way.
    std::uint64_t AttachVirtualDevice(VirtualHidDevice& device);
    void DetachVirtualDevice(std::uint64_t id);
    // Delivers an input report (report id first) of a software device, as a reader thread
    // would: posted to the user-interface thread, and only while the device is claimed.
    void SendVirtualInput(std::uint64_t id, std::vector<std::uint8_t> report);

    // Starts following the system's HID devices (SetupAPI and device notifications on Windows,
    // hidraw on Linux). False when this build has no source of system devices or their class
    // folder cannot be read.
    bool EnableSystemDevices(const HidSystemPaths& paths = {});
    // The same over a given source (false for none). After the first listing, which happens
    // here, every listing runs on a thread of the controller's own and its outcome is applied on
    // the user-interface thread: after a change the source reports, after an opened node failed,
    // and again and again, more slowly each time, while a present node cannot be read.
    bool EnableSystemDevices(std::unique_ptr<HidSystemSource> source);
    // Re-reads the system's device list now and notifies arrivals and removals.
    void RefreshSystemDevices();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace talvaron
