#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/hid.h"

namespace talvaron {
namespace {

class FakeDevice : public VirtualHidDevice {
public:
    explicit FakeDevice(std::uint16_t pid) { identity.ProductID = pid; }
    HidIdentity identity;
    HidWriteResult answer = HidWriteResult::Written;
    std::vector<std::vector<std::uint8_t>> written;
    HidIdentity Identity() const override { return identity; }
    HidWriteResult OutputReport(std::span<const std::uint8_t> report) override {
        written.emplace_back(report.begin(), report.end());
        return answer;
    }
};

struct Recorder {
    std::vector<std::string> events;
    explicit Recorder(HidDeviceController& hid) {
        hid.OnArrival = [this](HidDevice& d) { events.push_back("arrive " + std::to_string(d.ProductID())); };
        hid.OnDeviceUnplug = [this](HidDevice& d) { events.push_back("gone " + std::to_string(d.ProductID())); };
        hid.OnDeviceData = [this](HidDevice& d, std::uint8_t id, const std::uint8_t* data, std::size_t n) {
            events.push_back("data " + std::to_string(d.ProductID()) + " id " + std::to_string(id) + " n " +
                             std::to_string(n) + (n ? " first " + std::to_string(data[0]) : ""));
        };
    }
};

TEST(HidController, VirtualDevicesArriveAreClaimedWrittenAndLeave) {
    Application app;
    HidDeviceController hid(app);
    Recorder rec(hid);
    FakeDevice a(1), b(2);
    auto ida = hid.AttachVirtualDevice(a);
    auto idb = hid.AttachVirtualDevice(b);
    EXPECT_EQ(hid.Devices().size(), 2u);
    app.ProcessMessages();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"arrive 1", "arrive 2"}));

    // Reports of unclaimed devices are not read.
    hid.SendVirtualInput(ida, {5, 9});
    app.ProcessMessages();
    EXPECT_EQ(rec.events.size(), 2u);

    std::vector<int> seen;
    hid.OnEnumerate = [&](HidDevice& d) {
        seen.push_back(d.ProductID());
        return d.ProductID() != 1;
    };
    hid.Enumerate();
    EXPECT_EQ(seen, std::vector<int>{1});  // stopped by the handler

    HidDevicePtr claimed = hid.CheckOutByCallback([](HidDevice& d) { return d.ProductID() == 2; });
    ASSERT_TRUE(claimed);
    EXPECT_TRUE(claimed->IsCheckedOut());
    EXPECT_FALSE(hid.CheckOutByCallback([](HidDevice& d) { return d.ProductID() == 2; }));
    const std::uint8_t report[3] = {5, 1, 2};
    EXPECT_EQ(claimed->Write(report), HidWriteResult::Written);
    EXPECT_EQ(b.written, (std::vector<std::vector<std::uint8_t>>{{5, 1, 2}}));

    hid.SendVirtualInput(idb, {5, 7, 8});
    hid.SendVirtualInput(idb, {});
    app.ProcessMessages();
    EXPECT_EQ(rec.events.back(), "data 2 id 5 n 2 first 7");

    hid.DetachVirtualDevice(idb);
    EXPECT_FALSE(claimed->PluggedIn());
    EXPECT_EQ(claimed->Write(report), HidWriteResult::Failed);
    EXPECT_EQ(b.written.size(), 1u);
    app.ProcessMessages();
    EXPECT_EQ(rec.events.back(), "gone 2");
    hid.CheckIn(claimed);
    EXPECT_FALSE(claimed);
    EXPECT_EQ(hid.Devices().size(), 1u);
}

// What the device made of a report reaches the writer unchanged; a device that is not claimed
// is never written to.
TEST(HidController, WriteGivesTheDevicesOutcome) {
    Application app;
    HidDeviceController hid(app);
    FakeDevice device(7);
    hid.AttachVirtualDevice(device);
    const std::uint8_t report[2] = {5, 1};
    EXPECT_EQ(hid.Devices().at(0)->Write(report), HidWriteResult::Failed);  // not claimed
    EXPECT_TRUE(device.written.empty());
    HidDevicePtr claimed = hid.CheckOutByCallback([](HidDevice&) { return true; });
    ASSERT_TRUE(claimed);
    for (HidWriteResult answer : {HidWriteResult::TimedOut, HidWriteResult::Failed, HidWriteResult::Written}) {
        device.answer = answer;
        EXPECT_EQ(claimed->Write(report), answer);
    }
    EXPECT_EQ(claimed->Write({}), HidWriteResult::Failed);  // an empty report is not sent
    EXPECT_EQ(device.written.size(), 3u);
    hid.CheckIn(claimed);
}

TEST(HidController, ValueCapsQueryReportsFailure) {
    HidIdentity id;
    id.InputValueCaps.push_back({1, 2, 5, 8, 1});
    HidDevice good(id, nullptr);
    std::vector<HidValueCap> caps;
    EXPECT_TRUE(good.GetValueCaps(HidReportType::Input, caps));
    EXPECT_EQ(caps.size(), 1u);
    id.ValueCapsAvailable = false;
    HidDevice bad(id, nullptr);
    EXPECT_FALSE(bad.GetValueCaps(HidReportType::Input, caps));
    EXPECT_TRUE(caps.empty());
}

}  // namespace
}  // namespace talvaron
