// A named pipe playing the receiver for the Windows HID code: the node a source lists for it (the
// receiver's identity, one collection), opened through the real overlapped connection.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "device/device_link.h"
#include "platform/hid_system_source.h"
#include "platform/win32_hid/hid_windows_source.h"

namespace talvaron::test {

inline HidSystemNode PipeReceiverNode(const std::wstring& pipeName, std::uint16_t vid, std::uint16_t pid) {
    HidSystemNode n;
    n.Key = n.Path = winhid::Utf8Path(pipeName);
    n.VendorID = vid;
    n.ProductID = pid;
    n.UsesReportIds = true;
    n.DescriptorOk = true;
    n.Collections.resize(1);
    HidSystemCollection& c = n.Collections[0];
    c.Caps.UsagePage = kReceiverUsagePage;
    c.Caps.Usage = kReceiverUsage;
    c.Caps.InputReportByteLength = kReceiverInputReportLength;
    c.Caps.OutputReportByteLength = kReceiverOutputReportLength;
    HidValueCap field;
    field.ReportID = kReceiverReportId;
    c.InputValueCaps = c.OutputValueCaps = {field};
    c.InputReportIds = {kReceiverReportId};
    return n;
}

// Opens the pipe of a node made by PipeReceiverNode as the receiver's connection.
inline std::unique_ptr<HidSystemConnection> OpenPipeReceiver(const HidSystemNode& node,
                                                             HidSystemSource::ReportHandler onReport,
                                                             HidSystemSource::GoneHandler onGone, std::string& error) {
    HANDLE h = CreateFileW(winhid::WidePath(node.Path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = "cannot open " + node.Path + ": " + winhid::ErrorText(GetLastError());
        return nullptr;
    }
    return winhid::OpenConnection(h, node.Collections[0].Caps, std::move(onReport), std::move(onGone), error);
}

}  // namespace talvaron::test
