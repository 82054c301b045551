// hidraw access on Linux: listing the nodes with their identity, an opened node with its reader
// thread, and a watcher that notices nodes coming and going without polling faster than once a
// second.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/hid.h"
#include "platform/linux/hidraw_descriptor.h"

namespace talvaron::hidraw {

struct NodeInfo {
    std::string NodeName;              // "hidraw3"
    std::filesystem::path DevicePath;  // "/dev/hidraw3"
    std::uint32_t Bus = 0;
    std::uint16_t VendorID = 0;
    std::uint16_t ProductID = 0;
    std::vector<std::uint8_t> Descriptor;
    DescriptorInfo Parsed;
    bool DescriptorOk = false;
};

// The hidraw nodes under the class folder, in node-number order. Nodes whose identity cannot
// be read are left out.
std::vector<NodeInfo> ListNodes(const HidSystemPaths& paths);

// One opened node. Input reports (report id first when the device numbers its reports) are
// handed to onReport on the reader thread; onGone is called there once when the device fails.
class Node {
public:
    Node() = default;
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    bool Open(const std::filesystem::path& path, std::function<void(std::vector<std::uint8_t>)> onReport,
              std::function<void()> onGone, std::string& error);
    bool Write(const std::uint8_t* data, std::size_t size, std::size_t& written);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    void ReadLoop();
    int fd_ = -1;
    int stop_[2] = {-1, -1};
    std::thread reader_;
    std::function<void(std::vector<std::uint8_t>)> onReport_;
    std::function<void()> onGone_;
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
