// hidraw access on Linux: listing the nodes with their identity, an opened node with its reader
// thread, and a watcher that notices nodes coming and going without polling faster than once a
// second. HidrawSource (hidraw_source.cpp) offers them to the headless HID controller.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/hid_system_source.h"
#include "platform/hid.h"

namespace talvaron::hidraw {

// The hidraw nodes under paths.ClassFolder (their device nodes in paths.DeviceFolder), in
// node-number order: Key "hidraw3", Path "/dev/hidraw3". Nodes whose identity cannot be read are
// left out.
std::vector<HidSystemNode> ListNodes(const HidSystemPaths& paths);

// Why path could not be opened (errno error). A refused access names the udev rule that gives the
// user at the seat access to the receiver and how to make an installed rule take effect.
std::string OpenErrorText(const std::filesystem::path& path, int error);

// One opened node. Input reports (report id first when the device numbers its reports) are
// handed to onReport on the reader thread; onGone is called there once when the device fails.
class Node : public HidSystemConnection {
public:
    Node() = default;
    ~Node() override;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    bool Open(const std::filesystem::path& path, HidSystemSource::ReportHandler onReport,
              HidSystemSource::GoneHandler onGone, std::string& error);
    // A write the kernel gives up on (the device did not take the report within the USB
    // timeout) is TimedOut; any other error or a short write is Failed.
    HidWriteResult Write(std::span<const std::uint8_t> report) override;
    // write(2) on a hidraw node waits until the device has taken the report (seconds at worst).
    bool WriteBlocks() const override { return true; }
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    void ReadLoop();
    int fd_ = -1;
    int stop_[2] = {-1, -1};
    std::thread reader_;
    HidSystemSource::ReportHandler onReport_;
    HidSystemSource::GoneHandler onGone_;
};

// Calls onChange (on its own thread) after hidraw nodes appeared in or left the device folder.
// Uses inotify; where that is unavailable it looks once a second.
class Watcher {
public:
    Watcher() = default;
    ~Watcher();
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    bool Start(const std::filesystem::path& deviceFolder, std::function<void()> onChange);
    void Stop();

private:
    void Loop();
    std::filesystem::path folder_;
    std::function<void()> onChange_;
    int inotify_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace talvaron::hidraw
