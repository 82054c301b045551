/*
 * Tests how the HID controller lists, claims, writes to and drops devices, first with virtual
 * devices attached by the test and then with a scripted system source. Device lists and plugged-in
 * state change apart from the events that report them: arrivals, removals and input reach the
 * handlers through the application's loop, so the tests run it before they compare recorded
 * events. A device has to be checked out before it takes reports, and is checked in again after
 * use. The system tests share one state block between the test and the source, under a mutex
 * because listings also run on another thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/hid.h"
#include "platform/hid_system_source.h"

namespace talvaron {
namespace {

// A virtual device that keeps a copy of each report it is handed and replies with whatever outcome
// the test has set. The copy is made before the reply, so a report answered with a failure is
// still counted in written.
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

// Turns the controller's three events into strings in one list, so a test can check their order as
// well as their content. The handlers capture this, so a recorder must not be moved or copied
// while the controller can still call them.
struct Recorder {
    std::vector<std::string> events;
    explicit Recorder(HidDeviceController& hid) {
        hid.OnArrival = [this](HidDevice& d) { events.push_back("arrive " + std::to_string(d.ProductID())); };
        hid.OnDeviceUnplug = [this](HidDevice& d) { events.push_back("gone " + std::to_string(d.ProductID())); };
        hid.OnDeviceData = [this](HidDevice& d, std::uint8_t id, const std::uint8_t* data, std::size_t n) {
            // The first byte is read only when there is one, since a report may carry an id and no
            // data.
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
    // Both devices are listed as soon as they are attached, but their arrival events wait for the
    // loop to run.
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

    // The callback picks the device by returning true. The same search fails the second time
    // because device 2 is already claimed.
    HidDevicePtr claimed = hid.CheckOutByCallback([](HidDevice& d) { return d.ProductID() == 2; });
    ASSERT_TRUE(claimed);
    EXPECT_TRUE(claimed->IsCheckedOut());
    EXPECT_FALSE(hid.CheckOutByCallback([](HidDevice& d) { return d.ProductID() == 2; }));
    const std::uint8_t report[3] = {5, 1, 2};
    EXPECT_EQ(claimed->Write(report), HidWriteResult::Written);
    EXPECT_EQ(b.written, (std::vector<std::vector<std::uint8_t>>{{5, 1, 2}}));

    // The first byte becomes the report id and is left out of the data: {5, 7, 8} arrives as id 5
    // with 2 bytes, the first being 7. The empty report that follows produces no event, so this
    // one stays last.
    hid.SendVirtualInput(idb, {5, 7, 8});
    hid.SendVirtualInput(idb, {});
    app.ProcessMessages();
    EXPECT_EQ(rec.events.back(), "data 2 id 5 n 2 first 7");

    // Detaching takes effect at once for the holder of the claim: the write below fails without
    // reaching the device, whose count stays at 1. Only the removal event waits for the loop.
    hid.DetachVirtualDevice(idb);
    EXPECT_FALSE(claimed->PluggedIn());
    EXPECT_EQ(claimed->Write(report), HidWriteResult::Failed);
    EXPECT_EQ(b.written.size(), 1u);
    app.ProcessMessages();
    EXPECT_EQ(rec.events.back(), "gone 2");
    // CheckIn also clears the caller's pointer, so the device cannot be used through it
    // afterwards.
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
    // One report for each of the three outcomes; the unclaimed and the empty write added none.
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
    // caps still holds the entry from the successful query, so the empty list below shows that a
    // failed query clears old results.
    EXPECT_FALSE(bad.GetValueCaps(HidReportType::Input, caps));
    EXPECT_TRUE(caps.empty());
}

// A system source the test changes under the controller: its node list, the connections the
// controller opened (each with the reports written to it) and the threads that listed.
class ScriptedSource : public HidSystemSource {
public:
    // Held by shared pointer because the controller takes ownership of the source, while the test
    // still has to change the node list and read the records.
    struct Shared {
        std::mutex mutex;
        std::vector<HidSystemNode> present;
        std::vector<std::thread::id> listedOn;
        std::vector<std::vector<std::vector<std::uint8_t>>> written;  // per connection
        std::vector<GoneHandler> gone;                                 // per connection
        std::function<void()> changed;
    };
    explicit ScriptedSource(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    std::vector<HidSystemNode> ListNodes() override {
        std::lock_guard lock(shared_->mutex);
        shared_->listedOn.push_back(std::this_thread::get_id());
        return shared_->present;
    }
    // Each call adds one entry to both written and gone, so a connection's index finds its reports
    // and its failure handler. The first connection gets index 0, and a node opened again gets the
    // next one.
    std::unique_ptr<HidSystemConnection> Open(const HidSystemNode&, ReportHandler, GoneHandler onGone,
                                              std::string&) override {
        std::lock_guard lock(shared_->mutex);
        shared_->written.emplace_back();
        shared_->gone.push_back(std::move(onGone));
        return std::make_unique<Connection>(shared_, shared_->written.size() - 1);
    }
    // Keeps the controller's callback so that a test can announce a change itself, by calling
    // changed().
    void Watch(std::function<void()> onChange) override { shared_->changed = std::move(onChange); }

private:
    class Connection : public HidSystemConnection {
    public:
        Connection(std::shared_ptr<Shared> shared, std::size_t index) : shared_(std::move(shared)), index_(index) {}
        HidWriteResult Write(std::span<const std::uint8_t> report) override {
            std::lock_guard lock(shared_->mutex);
            shared_->written[index_].emplace_back(report.begin(), report.end());
            return HidWriteResult::Written;
        }

    private:
        std::shared_ptr<Shared> shared_;
        std::size_t index_;
    };
    std::shared_ptr<Shared> shared_;
};

// The product id 0xFA61 is 64097 in the recorded events. The output length of 3 matches the
// three-byte report that ClaimAndWrite sends. With readable false the node is present but its
// identity counts as not read.
HidSystemNode ReceiverNode(bool readable = true) {
    HidSystemNode n;
    n.Key = n.Path = "receiver";
    n.VendorID = 0x25A7;
    n.ProductID = 0xFA61;
    n.IdentityRead = readable;
    n.Collections.resize(1);
    n.Collections[0].Caps.OutputReportByteLength = 3;
    return n;
}

// Runs the loop on the real clock until pred holds or five seconds pass.
template <typename Pred>
bool LoopUntil(Application& app, Pred pred) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!pred() && std::chrono::steady_clock::now() < end) {
        app.Schedule(20, [] {});  // never sleeps longer than this
        app.HandleMessage();
    }
    // Asked once more, so a condition that became true during the last wait still counts.
    return pred();
}

// Starts each test with one unreadable node and system devices enabled. The member order matters:
// the controller is built on app and the recorder on the controller, so each must be declared
// after what it uses.
class HidSystemListing : public ::testing::Test {
protected:
    void SetUp() override {
        shared->present = {ReceiverNode(false)};
        // The first listing happens inside this call, on the test's own thread, so the node list
        // has to be set before it.
        ASSERT_TRUE(hid.EnableSystemDevices(std::make_unique<ScriptedSource>(shared)));
    }
    void SetPresent(std::vector<HidSystemNode> nodes) {
        std::lock_guard lock(shared->mutex);
        shared->present = std::move(nodes);
    }
    std::size_t Listings() {
        std::lock_guard lock(shared->mutex);
        return shared->listedOn.size();
    }
    // Claims the receiver, writes one report and checks that it went to the connection with the
    // given index, which must be the newest one. Returns an empty pointer if no receiver can be
    // claimed.
    HidDevicePtr ClaimAndWrite(std::size_t connection) {
        HidDevicePtr d = hid.CheckOutByCallback([](HidDevice& dev) { return dev.ProductID() == 0xFA61; });
        if (!d) return d;
        const std::uint8_t report[] = {5, 0x31, 1};
        EXPECT_EQ(d->Write(report), HidWriteResult::Written);
        // Locked only after the write, because the connection's Write takes the same mutex and
        // would deadlock if it were already held here.
        std::lock_guard lock(shared->mutex);
        EXPECT_EQ(shared->written.size(), connection + 1);
        // A failed EXPECT does not stop the function, so the size is tested again before indexing.
        if (shared->written.size() == connection + 1) {
            EXPECT_EQ(shared->written[connection].size(), 1u);
        }
        return d;
    }

    std::shared_ptr<ScriptedSource::Shared> shared = std::make_shared<ScriptedSource::Shared>();
    Application app{ClockKind::Real};
    HidDeviceController hid{app};
    Recorder rec{hid};
};

TEST_F(HidSystemListing, AnUnreadableNodeIsListedAgainUntilItCanBeReadAwayFromTheLoop) {
    // Held elsewhere at first: no device, and listings keep coming without any notification.
    EXPECT_TRUE(hid.Devices().empty());
    // The listing made in SetUp counts as one, so three means at least two retries.
    ASSERT_TRUE(LoopUntil(app, [&] { return Listings() >= 3; }));
    EXPECT_TRUE(hid.Devices().empty());
    SetPresent({ReceiverNode()});
    ASSERT_TRUE(LoopUntil(app, [&] { return hid.Devices().size() == 1; }));
    app.ProcessMessages();  // the arrival is told by a posted message
    EXPECT_EQ(rec.events, (std::vector<std::string>{"arrive 64097"}));
    HidDevicePtr d = ClaimAndWrite(0);
    ASSERT_TRUE(d);
    // Readable now: the retries stop. Only the first listing ran on this thread.
    const std::size_t listings = Listings();
    // Time for a retry to show up if one were still pending; the loop then runs once before the
    // count is compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    app.ProcessMessages();
    EXPECT_EQ(Listings(), listings);
    std::lock_guard lock(shared->mutex);
    EXPECT_EQ(shared->listedOn.front(), std::this_thread::get_id());
    for (std::size_t i = 1; i < shared->listedOn.size(); ++i) EXPECT_NE(shared->listedOn[i], std::this_thread::get_id());
}

TEST_F(HidSystemListing, AFailedNodePluggedInAgainBeforeTheListingComesBackWithAFreshConnection) {
    SetPresent({ReceiverNode()});
    // Without this call the controller is not told that the node has become readable, and would
    // find out only at its next retry.
    shared->changed();
    ASSERT_TRUE(LoopUntil(app, [&] { return hid.Devices().size() == 1; }));
    HidDevicePtr old = ClaimAndWrite(0);
    ASSERT_TRUE(old);
    // Unplugged and plugged in again: the listing shows the same node all along, but the old
    // handle failed. The old device leaves; the node comes back as a new device.
    shared->gone[0]();
    // The count alone proves nothing, since one device is listed before and after; the listed
    // device must also differ from the old one.
    ASSERT_TRUE(LoopUntil(app, [&] { return hid.Devices().size() == 1 && hid.Devices()[0] != old; }));
    EXPECT_FALSE(old->PluggedIn());
    hid.CheckIn(old);
    app.ProcessMessages();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"arrive 64097", "gone 64097", "arrive 64097"}));
    // Index 1 shows that a second connection was opened and that the new report went there, not to
    // the failed one.
    EXPECT_TRUE(ClaimAndWrite(1));
}

}  // namespace
}  // namespace talvaron
