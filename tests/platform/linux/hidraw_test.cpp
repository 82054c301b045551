// hidraw on Linux: the report descriptor parser, the uevent identity and the controller's
// system devices over a fake sysfs tree.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/hid.h"
#include "platform/linux/hidraw/hidraw.h"
#include "platform/linux/hidraw/hidraw_descriptor.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

// Arrivals and removals in the order the controller notified them.
struct Recorder {
    std::vector<std::string> events;
    explicit Recorder(HidDeviceController& hid) {
        hid.OnArrival = [this](HidDevice& d) { events.push_back("arrive " + std::to_string(d.ProductID())); };
        hid.OnDeviceUnplug = [this](HidDevice& d) { events.push_back("gone " + std::to_string(d.ProductID())); };
    }
};

// A receiver-like descriptor: a mouse collection (report id 1) and a vendor collection on usage
// page and usage 0xF1F2 with input report 5 (5 bytes) and output report 5 (6 bytes).
const std::vector<std::uint8_t> kDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,              // Generic Desktop, Mouse, Application
    0x85, 0x01, 0x05, 0x09, 0x19, 0x01, 0x29, 0x05,  // id 1, buttons 1..5
    0x15, 0x00, 0x25, 0x01, 0x95, 0x05, 0x75, 0x01, 0x81, 0x02,  // 5 one-bit buttons
    0x95, 0x01, 0x75, 0x03, 0x81, 0x01,                          // padding
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x16, 0x01, 0x80, 0x26, 0xFF, 0x7F,
    0x75, 0x10, 0x95, 0x02, 0x81, 0x06,  // X, Y 16 bits
    0xC0,
    0x06, 0xF2, 0xF1, 0x0A, 0xF2, 0xF1, 0xA1, 0x01,  // vendor page 0xF1F2, usage 0xF1F2
    0x85, 0x05, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x05, 0x81, 0x02,
    0x09, 0x02, 0x95, 0x06, 0x91, 0x02,
    0xC0,
};

TEST(HidrawDescriptor, CollectionsLengthsAndValueCaps) {
    hidraw::DescriptorInfo info;
    ASSERT_TRUE(hidraw::ParseReportDescriptor(kDescriptor.data(), kDescriptor.size(), info));
    EXPECT_TRUE(info.UsesReportIds);
    ASSERT_EQ(info.Collections.size(), 2u);
    const auto& mouse = info.Collections[0];
    EXPECT_EQ(mouse.Caps.UsagePage, 1);
    EXPECT_EQ(mouse.Caps.Usage, 2);
    EXPECT_EQ(mouse.Caps.InputReportByteLength, 6);  // 1 + 5 bits + 3 padding + 32 bits
    EXPECT_EQ(mouse.Caps.OutputReportByteLength, 0);
    ASSERT_EQ(mouse.InputValueCaps.size(), 1u);  // buttons and padding are not values
    EXPECT_EQ(mouse.InputValueCaps[0].ReportID, 1);
    const auto& vendor = info.Collections[1];
    EXPECT_EQ(vendor.Caps.UsagePage, 0xF1F2);
    EXPECT_EQ(vendor.Caps.Usage, 0xF1F2);
    EXPECT_EQ(vendor.Caps.InputReportByteLength, 6);
    EXPECT_EQ(vendor.Caps.OutputReportByteLength, 7);
    ASSERT_EQ(vendor.InputValueCaps.size(), 1u);
    ASSERT_EQ(vendor.OutputValueCaps.size(), 1u);
    EXPECT_EQ(vendor.InputValueCaps[0].ReportID, 5);
    EXPECT_EQ(vendor.OutputValueCaps[0].ReportID, 5);
    EXPECT_EQ(vendor.InputReportIds, std::vector<std::uint8_t>{5});
}

TEST(HidrawDescriptor, TruncatedAndGarbageDescriptorsAreSafe) {
    hidraw::DescriptorInfo info;
    for (std::size_t n = 0; n < kDescriptor.size(); ++n)
        hidraw::ParseReportDescriptor(kDescriptor.data(), n, info);
    EXPECT_FALSE(hidraw::ParseReportDescriptor(kDescriptor.data(), 5, info));  // cut inside an item
    std::vector<std::uint8_t> junk(4096);
    std::uint32_t x = 12345;
    for (int round = 0; round < 50; ++round) {
        for (auto& b : junk) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
        hidraw::ParseReportDescriptor(junk.data(), junk.size(), info);
        for (const auto& c : info.Collections) EXPECT_LE(c.InputValueCaps.size(), kHidMaxValueCaps);
    }
}

TEST(HidrawDescriptor, UeventIdentity) {
    std::uint32_t bus = 0;
    std::uint16_t vid = 0, pid = 0;
    EXPECT_TRUE(hidraw::ParseUeventHidId("DRIVER=hid-generic\nHID_ID=0003:000025A7:0000FA61\r\nHID_NAME=x\n", bus, vid, pid));
    EXPECT_EQ(bus, 3u);
    EXPECT_EQ(vid, 0x25A7);
    EXPECT_EQ(pid, 0xFA61);
    for (const char* bad : {"", "HID_ID=0003:000025A7", "HID_ID=0003:1000025A7:0001", "HID_ID=zz:1:2", "HID_ID=3::2",
                            "HID_ID=\r"})
        EXPECT_FALSE(hidraw::ParseUeventHidId(bad, bus, vid, pid)) << bad;
}

void AddNode(const test::TempDir& root, const std::string& name, const std::string& hidId,
             const std::vector<std::uint8_t>& descriptor) {
    std::filesystem::create_directories(root / "class" / name / "device");
    test::WriteText(root / "class" / name / "device" / "uevent", "HID_ID=" + hidId + "\nHID_NAME=Test\n");
    test::WriteBytes(root / "class" / name / "device" / "report_descriptor", descriptor);
    test::WriteText(root / "dev" / name, "");
}

TEST(HidrawEnumeration, FakeSysfsTreeListsCollectionsAndFollowsChanges) {
    test::TempDir root;
    std::filesystem::create_directories(root / "dev");
    AddNode(root, "hidraw10", "0003:000025A7:0000FA61", kDescriptor);
    AddNode(root, "hidraw2", "0003:0000046D:0000C52B", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0});
    std::filesystem::create_directories(root / "class" / "hidraw3");  // no identity: left out

    Application app;
    HidDeviceController hid(app);
    Recorder rec(hid);
    ASSERT_TRUE(hid.EnableSystemDevices({root / "class", root / "dev"}));
    auto devices = hid.Devices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0]->VendorID(), 0x046D);  // hidraw2 before hidraw10
    EXPECT_EQ(devices[1]->Name(), (root / "dev" / "hidraw10").string() + "#0");
    EXPECT_EQ(devices[2]->Caps().UsagePage, 0xF1F2);
    EXPECT_EQ(devices[2]->Caps().OutputReportByteLength, 7);
    std::vector<HidValueCap> caps;
    EXPECT_TRUE(devices[2]->GetValueCaps(HidReportType::Output, caps));
    ASSERT_EQ(caps.size(), 1u);
    EXPECT_EQ(caps[0].ReportID, 5);

    // Claiming opens the node; a write goes to it.
    HidDevicePtr claimed = hid.CheckOutByCallback([](HidDevice& d) { return d.Caps().UsagePage == 0xF1F2; });
    ASSERT_TRUE(claimed) << hid.LastError();
    const std::uint8_t frame[7] = {5, 0x31, 4, 0, 0, 0, 0};
    EXPECT_EQ(claimed->Write(frame), HidWriteResult::Written);
    EXPECT_EQ(test::ReadBytes(root / "dev" / "hidraw10"), std::vector<std::uint8_t>(frame, frame + 7));

    // The node goes away: both of its collections are removed.
    std::filesystem::remove_all(root / "class" / "hidraw10");
    hid.RefreshSystemDevices();
    EXPECT_FALSE(claimed->PluggedIn());
    EXPECT_EQ(hid.Devices().size(), 1u);
    AddNode(root, "hidraw4", "0003:000025A7:0000FA61", kDescriptor);
    hid.RefreshSystemDevices();
    app.ProcessMessages();
    std::vector<std::string> tail(rec.events.end() - 4, rec.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"gone 64097", "gone 64097", "arrive 64097", "arrive 64097"}));
    hid.CheckIn(claimed);
}

// A node the user may not open names the rule that grants access and the command that applies it;
// other failures say only what happened.
TEST(HidrawOpen, RefusedAccessNamesTheUdevRule) {
    for (const int error : {EACCES, EPERM}) {
        const std::string text = hidraw::OpenErrorText("/dev/hidraw3", error);
        EXPECT_EQ(text.rfind("cannot open /dev/hidraw3: ", 0), 0u) << text;
        EXPECT_NE(text.find("/usr/lib/udev/rules.d/70-talvaron.rules"), std::string::npos) << text;
        EXPECT_NE(text.find("udevadm control --reload"), std::string::npos) << text;
        EXPECT_NE(text.find("udevadm trigger --subsystem-match=hidraw"), std::string::npos) << text;
    }
    const std::string missing = hidraw::OpenErrorText("/dev/hidraw3", ENOENT);
    EXPECT_EQ(missing, "cannot open /dev/hidraw3: " + std::string(std::strerror(ENOENT)));
}

TEST(HidrawEnumeration, MissingClassFolderIsReported) {
    Application app;
    HidDeviceController hid(app);
    test::TempDir root;
    EXPECT_FALSE(hid.EnableSystemDevices({root / "nothing", root / "dev"}));
    EXPECT_TRUE(hid.Devices().empty());
}

}  // namespace
}  // namespace talvaron
