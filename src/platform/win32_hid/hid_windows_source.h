// The system's HID devices on Windows: every HID device interface (one per top-level collection)
// listed through SetupAPI, its identity and capabilities read through hid.dll, opened for
// overlapped reading and writing, and followed with device-interface notifications.
// MakeHidSystemSource (hid_windows_source.cpp) gives this source to the HID controller.
#pragma once

#include <windows.h>

// MinGW's hid headers declare C functions without saying so to C++.
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/hid_system_source.h"

namespace talvaron::winhid {

// How long a write may wait for the device to take the report.
constexpr DWORD kWriteTimeoutMs = 1000;

// What one interface said about itself: its attributes, and its capabilities when the parser
// data could be read (caps null otherwise).
struct InterfaceFacts {
    std::string Path;  // the interface path, UTF-8
    std::uint16_t VendorID = 0;
    std::uint16_t ProductID = 0;
    const HIDP_CAPS* Caps = nullptr;
    std::span<const HIDP_VALUE_CAPS> InputValueCaps;
    std::span<const HIDP_VALUE_CAPS> OutputValueCaps;
    std::span<const HIDP_BUTTON_CAPS> InputButtonCaps;
};

// The node for one interface: one collection, input reports always with their report id first
// (0 for devices that do not number their reports), as ReadFile gives them.
HidSystemNode NodeFromFacts(const InterfaceFacts& facts);

// Reads one interface's identity; false when the interface cannot be opened even for its
// attributes.
bool ReadInterface(const std::wstring& path, HidSystemNode& node);

// A connection over an interface handle opened for overlapped I/O, which it owns from now on
// (also when it fails). Reads input reports of caps.InputReportByteLength bytes on a thread of its
// own and hands each to onReport; calls onGone there once when reading fails. Writes exactly
// caps.OutputReportByteLength bytes, waiting at most kWriteTimeoutMs. Destroying it cancels the
// read, joins the thread and closes the handle.
std::unique_ptr<HidSystemConnection> OpenConnection(HANDLE handle, const HidCaps& caps,
                                                    HidSystemSource::ReportHandler onReport,
                                                    HidSystemSource::GoneHandler onGone, std::string& error);

// The HID interfaces present now, in SetupAPI's order; one whose identity cannot be read now is
// listed by its path alone, with IdentityRead false.
std::vector<HidSystemNode> ListInterfaces();

// The text of a Windows error code ("The system cannot find the file specified."), without the
// trailing line break; "error N" when the system has none.
std::string ErrorText(DWORD code);

// A thread with a message-only window registered for the notifications of HID interfaces. Start
// calls onChange on that thread once arrivals and removals have paused for kSettleMs, however many
// came, until Stop or destruction.
class InterfaceWatcher {
public:
    InterfaceWatcher() = default;
    ~InterfaceWatcher();
    InterfaceWatcher(const InterfaceWatcher&) = delete;
    InterfaceWatcher& operator=(const InterfaceWatcher&) = delete;

    // False when the window or its notification could not be set up; nothing is followed then.
    bool Start(std::function<void()> onChange);
    void Stop();
    // The message-only window while the watcher runs.
    HWND Window() const { return window_.load(); }

    static constexpr UINT kSettleMs = 250;

private:
    static constexpr UINT_PTR kSettleTimer = 1;
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Loop(HANDLE ready);

    std::function<void()> onChange_;
    std::thread thread_;
    std::atomic<HWND> window_{nullptr};
};

std::wstring WidePath(const std::string& utf8);
std::string Utf8Path(const std::wstring& wide);

}  // namespace talvaron::winhid
