// The two searches, the address changes and the multicast commands inside a
// namespace pair of the test's own: the control side in namespace A, the kit
// cameras in namespace B. Broadcast and multicast stay between the two.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <future>

#include "discovery_camera.h"
#include "imagecontrol/discovery/extended_info.h"
#include "imagecontrol/discovery/lan_search.h"
#include "imagecontrol/discovery/multicast_commands.h"
#include "imagecontrol/discovery/searches.h"
#include "imagecontrol/discovery/set_address_broadcast.h"
#include "imagecontrol/discovery/udp_requests.h"
#include "multicast_camera.h"
#include "netns_fixture.h"
#include "search_support.h"

namespace pv::discovery::test {
namespace {

using namespace std::chrono_literals;
using testkit::DiscoveryCamera;
using testkit::KitFault;
using testkit::MulticastCamera;
using testkit::MulticastFault;

// Runs the discovery code over real sockets and checks both its results and the requests that
// reached the kit camera. SearchTest supplies camera configurations and search parameters tied to
// one set of records; LanSearchTest adds threads and recorded reports, and MulticastCommandTest
// the tag and target of a command. A test starts its camera first, runs the search or command, and
// then reads the records and the camera's request list. That list grows for as long as the camera
// lives, so later counts include earlier requests.
constexpr std::chrono::milliseconds kShort{600};
// Bounds the waits for events that should come much sooner. It stays below the 60 s search waits
// used further down, so a search that merely ran out its time cannot pass for one that was
// stopped.
constexpr std::chrono::milliseconds kGenerous{20000};

// The searches write into this fixture's records, so what one run lists is still there for the
// next. A test that needs an empty list between runs clears it itself.
class SearchTest : public NetnsTest {
protected:
    testkit::DiscoveryCameraConfig UdpCamera() const {
        testkit::DiscoveryCameraConfig c;
        c.netns = pair().nameB();
        c.address = addressB();
        return c;
    }
    testkit::MulticastCameraConfig McCamera() const {
        testkit::MulticastCameraConfig c;
        c.netns = pair().nameB();
        c.localAddress = pair().addressB();
        c.address = addressB();
        return c;
    }
    // An empty searchAddress asks for all cameras, a given one for that address alone. The
    // callback holds this and appends to found without a lock, so the run must be over before
    // found is read or the fixture goes away.
    BroadcastSearch Broadcast(std::string searchAddress = {}) {
        return {records.searchSocket,     records.searchStop,
                records.udpSequence,      records.devices,
                std::move(searchAddress), [this](std::size_t size) { found.push_back(size); },
                BroadcastTarget(),        kShort};
    }
    // The adapters are passed as a function so that a test can replace them. The default reads the
    // addresses of the namespace the calling thread is in, which is A.
    MulticastSearch Multicast() {
        return {records.devices,
                records.localTags,
                [] { return ReadLocalAddresses(); },
                [this](std::size_t size) { found.push_back(size); },
                MulticastEndpoint{},
                kShort};
    }
    SearchSettings Settings() const {
        SearchSettings s;
        s.broadcastWait = kShort;
        s.multicastWait = kShort;
        return s;
    }
    // Takes the first entry without checking that there is one, so the calling thread must be in a
    // namespace whose adapter already has an address.
    MacAddress LocalMac() const { return ReadLocalAddresses()->front().mac; }

    SearchRecords records;
    std::vector<std::size_t> found;
};

// ---- The broadcast search -------------------------------------------------

TEST_F(SearchTest, BroadcastSearchListsTheCameraWithItsRecord) {
    testkit::DiscoveryCameraConfig config = UdpCamera();
    // The flags decide which web port is kept: 0x0700 keeps the camera's 8080, while 0x0800 in the
    // next test gives 80 for the same configured port.
    config.flags = 0x0700;
    config.cameraWebPort = 8080;
    DiscoveryCamera camera(config);
    // Here -1 means that the search was answered; a search that nobody answers returns 0.
    EXPECT_EQ(RunBroadcastSearch(Broadcast()), -1);
    ASSERT_EQ(records.devices.Count(), 1u);
    const DeviceRecord r = *records.devices.At(0);
    EXPECT_EQ(RecordMac(r), config.mac);
    EXPECT_EQ(RecordAddress(r), addressB());
    EXPECT_EQ(RecordServerModel(r), "KIT-62976");
    EXPECT_EQ(RecordKeptWebPort(r), 8080) << "a web camera's own port";
    EXPECT_EQ(found, (std::vector<std::size_t>{1}));

    // What the camera saw: one broadcast request from namespace A.
    const auto requests = camera.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::optional<DiscoveryHeader> h = DecodeHeader(requests[0].bytes);
    EXPECT_EQ(h->opcode, Opcode::Search);
    EXPECT_EQ(h->mac, kEveryMac);
    EXPECT_EQ(h->status, 0);
    // The sequence counter lives in the records, which are new for each test, so the first request
    // carries 1.
    EXPECT_EQ(h->sequence, 1);
    char from[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &requests[0].from.sin_addr, from, sizeof from);
    EXPECT_EQ(pair().addressA(), from);
    // The search uses the socket in the shared records and must leave it closed; TearDown would
    // also notice a descriptor left open.
    EXPECT_EQ(records.searchSocket.GetSocketHandle(), net::kInvalidSocket);
}

TEST_F(SearchTest, BroadcastSearchKeepsPort80ForOtherCameras) {
    testkit::DiscoveryCameraConfig config = UdpCamera();
    config.flags = 0x0800;
    config.cameraWebPort = 8080;
    DiscoveryCamera camera(config);
    RunBroadcastSearch(Broadcast());
    ASSERT_EQ(records.devices.Count(), 1u);
    EXPECT_EQ(RecordKeptWebPort(*records.devices.At(0)), 80);
}

TEST_F(SearchTest, BroadcastSearchPassesOverFaultyReplies) {
    DiscoveryCamera camera(UdpCamera());
    // The bad reply is followed by a good one, so the search has to go on receiving after a
    // sequence mismatch instead of ending there.
    camera.InjectFault(KitFault::WrongSequence, 1, true);
    EXPECT_EQ(RunBroadcastSearch(Broadcast()), -1);
    EXPECT_EQ(records.devices.Count(), 1u);
    for (const KitFault fault : {KitFault::Oversize, KitFault::BadStatus, KitFault::Reorder}) {
        // The same camera answers each time and is listed once, so without this an entry from the
        // previous run would satisfy the count.
        records.devices.Clear();
        camera.InjectFault(fault, 1, true);
        EXPECT_EQ(RunBroadcastSearch(Broadcast()), -1);
        EXPECT_EQ(records.devices.Count(), 1u) << static_cast<int>(fault);
    }
}

TEST_F(SearchTest, BroadcastSearchForOneAddress) {
    DiscoveryCamera camera(UdpCamera());
    // A search for one address reports through its result alone: -1 for an answer, with the list
    // left as it was.
    EXPECT_EQ(RunBroadcastSearch(Broadcast(pair().addressB())), -1);
    EXPECT_EQ(records.devices.Count(), 0u) << "the camera answered but is not listed";
    EXPECT_EQ(camera.Requests().size(), 1u);

    EXPECT_EQ(RunBroadcastSearch(Broadcast("10.213.1.99")), 0);
    EXPECT_EQ(records.devices.Count(), 0u) << "another camera is never listed";
    // The requests are broadcast, so this camera sees the five tries meant for another address, on
    // top of the one from the first search.
    EXPECT_EQ(camera.Requests().size(), 1u + 5u) << "five requests for one address";
    EXPECT_TRUE(found.empty());
}

TEST_F(SearchTest, StopSearchEndsTheBroadcastWaitAtOnce) {
    DiscoveryCamera camera(UdpCamera());
    // Keeps the camera silent for far more requests than this search sends, so that no answer can
    // end the wait before the stop does.
    camera.InjectFault(KitFault::Drop, 100);
    BroadcastSearch search = Broadcast();
    search.wait = 60s;
    auto result = std::async(std::launch::async, [&] {
        // A network namespace belongs to a thread, so the new thread has to enter A itself before
        // it opens sockets.
        testkit::ScopedNetns inA(pair().nameA());
        return RunBroadcastSearch(search);
    });
    // Once the request has arrived, the search is known to be under way, so the stop below has
    // something to end.
    ASSERT_TRUE(camera.WaitForRequests(1, kGenerous));
    TestThreads threads;
    RecordedReports reports;
    // LanSearch wants a shared pointer, but records is a member of the fixture. The empty deleter
    // keeps the pointer from freeing it.
    auto shared = std::shared_ptr<SearchRecords>(&records, [](SearchRecords*) {});
    LanSearch lan(shared, reports.reports(), threads.starter(), Settings());
    EXPECT_EQ(lan.StopSearch(), -1);
    ASSERT_EQ(result.wait_for(kGenerous), std::future_status::ready) << "a 60 s wait was not ended";
    EXPECT_EQ(result.get(), 0);
    // The stop flag is back at zero, so this stop does not carry over to the next search.
    EXPECT_EQ(records.searchStop.load(), 0);
}

// ---- The multicast search -------------------------------------------------

TEST_F(SearchTest, MulticastSearchListsTheCameraAndFillsTheTagTable) {
    MulticastCamera camera(McCamera());
    // Plants a leftover value, so that the 0 expected below shows that the search started the tag
    // table again from its first entry.
    records.localTags.setLastWritten(7);
    // The result is 0 although a camera gets listed. Unlike the broadcast search, this one shows
    // its success in the device list and the found reports.
    EXPECT_EQ(RunMulticastSearch(Multicast()), 0);
    ASSERT_EQ(records.devices.Count(), 1u);
    const DeviceRecord r = *records.devices.At(0);
    EXPECT_FALSE(IsCameraRecord(r));
    EXPECT_EQ(RecordMac(r), McCamera().mac);
    EXPECT_EQ(RecordAddress(r), addressB());
    EXPECT_EQ(RecordServerModel(r), "N/A");
    EXPECT_EQ(RecordDeviceName(r), "Kit multicast camera");
    EXPECT_EQ(RecordKeptWebPort(r), 8081);
    EXPECT_EQ(RecordWebPort(r), 8081);
    EXPECT_EQ(RecordFlags(r), 0xC7C8);
    EXPECT_EQ(RecordDevServerStatus(r), 0);
    EXPECT_EQ(RecordMask(r), (Ipv4{255, 255, 255, 0}));
    EXPECT_EQ(RecordGateway(r), (Ipv4{10, 213, 1, 254}));
    EXPECT_EQ(found, (std::vector<std::size_t>{1}));

    // The tag is made of the adapter's MAC and one local address. The table entry and the request
    // sent must agree on it, because replies with another tag are not listed.
    const LocalTag tag = MakeLocalTag(LocalMac(), addressA());
    EXPECT_EQ(records.localTags.Entry(0), tag);
    EXPECT_EQ(records.localTags.EntryText(0), FormatMac(LocalMac()) + "." + pair().addressA());
    EXPECT_EQ(records.localTags.lastWritten(), 0);
    ASSERT_EQ(camera.Requests().size(), 1u);
    EXPECT_EQ(camera.Requests()[0].bytes, MulticastSearchRequest(tag));
}

TEST_F(SearchTest, MulticastRepliesForAnotherTagOrTypeAreNotListed) {
    MulticastCamera camera(McCamera());
    for (const MulticastFault fault :
         {MulticastFault::WrongTag, MulticastFault::WrongType, MulticastFault::Oversize}) {
        records.devices.Clear();
        // In this first run the faulty reply is the only one, so nothing may be listed. The second
        // run adds a good reply after it, which shows that the bad one does not end the search.
        camera.InjectFault(fault);
        RunMulticastSearch(Multicast());
        EXPECT_EQ(records.devices.Count(), 0u) << static_cast<int>(fault);
        camera.InjectFault(fault, 1, true);
        RunMulticastSearch(Multicast());
        EXPECT_EQ(records.devices.Count(), 1u) << "the good reply after it counts";
    }
}

TEST_F(SearchTest, MulticastRepliesWithLyingLengthsAndUnterminatedTextsAreClamped) {
    MulticastCamera camera(McCamera());
    camera.InjectFault(MulticastFault::NameLengthOverrun);
    RunMulticastSearch(Multicast());
    ASSERT_EQ(records.devices.Count(), 1u);
    EXPECT_EQ(RecordDeviceName(*records.devices.At(0)), "Kit multicast camera")
        << "5000 announced, 20 arrived";

    records.devices.Clear();
    camera.InjectFault(MulticastFault::UnterminatedTexts);
    RunMulticastSearch(Multicast());
    ASSERT_EQ(records.devices.Count(), 1u);
    const DeviceRecord r = *records.devices.At(0);
    EXPECT_EQ(RecordDeviceName(r), std::string(31, 'N')) << "cut to its field";
    EXPECT_EQ(RecordLocation(r), "");
    EXPECT_EQ(RecordMask(r), Ipv4{}) << "16 bytes without terminator are no address";

    records.devices.Clear();
    // A reply that ends early still lists the camera; the name and port it did not deliver fall
    // back to "N/A" and 0.
    camera.InjectFault(MulticastFault::Short);
    RunMulticastSearch(Multicast());
    ASSERT_EQ(records.devices.Count(), 1u);
    EXPECT_EQ(RecordDeviceName(*records.devices.At(0)), "N/A");
    EXPECT_EQ(RecordKeptWebPort(*records.devices.At(0)), 0);
}

TEST_F(SearchTest, TwoLocalAddressesSendTwoRequestsEachWithItsTag) {
    // The second address goes on the same interface, so both tags share one MAC and differ only in
    // the address.
    Ip(pair().nameA(), {"addr", "add", "10.213.9.1/24", "dev", pair().interfaceA()});
    MulticastCamera camera(McCamera());
    RunMulticastSearch(Multicast());
    const MacAddress mac = LocalMac();
    const auto requests = camera.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].bytes, MulticastSearchRequest(MakeLocalTag(mac, addressA())));
    EXPECT_EQ(requests[1].bytes, MulticastSearchRequest(MakeLocalTag(mac, {10, 213, 9, 1})));
    EXPECT_EQ(records.devices.Count(), 1u) << "the camera answered both, listed once";
    EXPECT_EQ(RecordDevServerStatus(*records.devices.At(0)), 0);
    EXPECT_EQ(records.localTags.Entry(1), MakeLocalTag(mac, {10, 213, 9, 1}));
    // This is the index of the last entry written, not a count: two tags fill entries 0 and 1.
    EXPECT_EQ(records.localTags.lastWritten(), 1);
}

TEST_F(SearchTest, WithoutAdaptersTheMulticastSearchAddsNothing) {
    MulticastSearch search = Multicast();
    // An empty optional means there is no address list at all, which is not the same as a list
    // without entries. The search takes it as nothing to do and returns its usual 0.
    search.adapters = [] { return std::optional<std::vector<LocalAddress>>(); };
    EXPECT_EQ(RunMulticastSearch(search), 0);
    EXPECT_EQ(records.devices.Count(), 0u);
}

// ---- Both searches ----------------------------------------------------------

class LanSearchTest : public SearchTest {
protected:
    // The tests of this fixture read these records, not the inherited ones. They are held by
    // shared pointer and so do not depend on the lifetime of a LanSearch, which one test destroys
    // during a search.
    std::shared_ptr<SearchRecords> shared = std::make_shared<SearchRecords>();
    RecordedReports reports;
    // Declared last and so destroyed first, before the reports and records that the search threads
    // use.
    TestThreads threads;
};

TEST_F(LanSearchTest, ThreadedSearchFindsACameraOfEachProtocolAndEndsOnce) {
    DiscoveryCamera udp(UdpCamera());
    MulticastCamera multicast(McCamera());
    LanSearch lan(shared, reports.reports(), threads.starter(), Settings());
    shared->devices.AppendUnlessListed(DeviceRecord{});  // emptied by the search
    // Mode 1 starts the searches on threads and returns without their results; -1 says that the
    // search was started.
    EXPECT_EQ(lan.SearchDevice(1, ""), -1);
    ASSERT_TRUE(reports.WaitForEnds(1, kGenerous));
    // Joining before the ends are counted gives a wrongly sent second end the time to show up.
    threads.StopAndJoin();
    EXPECT_EQ(reports.ends().size(), 1u);
    // Two and not three: the blank record added before the search is gone.
    EXPECT_EQ(shared->devices.Count(), 2u);
    std::vector<std::size_t> sizes = reports.found();
    // The searches run side by side and either may find its camera first, so the order of the two
    // reports is not fixed.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2}));
    EXPECT_FALSE(lan.Running());
    EXPECT_EQ(shared->syncSearch.load(), 0);
}

TEST_F(LanSearchTest, ACameraAnsweringBothSearchesIsListedOnce) {
    testkit::DiscoveryCameraConfig both = UdpCamera();
    testkit::MulticastCameraConfig bothMc = McCamera();
    // In the test before, both cameras also use addressB and are listed separately. The equal MAC
    // is what makes them one entry here.
    bothMc.mac = both.mac;
    DiscoveryCamera udp(both);
    MulticastCamera multicast(bothMc);
    LanSearch lan(shared, reports.reports(), threads.starter(), Settings());
    lan.SearchDevice(1, "");
    ASSERT_TRUE(reports.WaitForEnds(1, kGenerous));
    EXPECT_EQ(shared->devices.Count(), 1u);
    // The second protocol's reply adds no record and therefore sends no report either.
    EXPECT_EQ(reports.found(), (std::vector<std::size_t>{1}));
    EXPECT_EQ(udp.Requests().size(), 1u);
    EXPECT_EQ(multicast.Requests().size(), 1u);
}

TEST_F(LanSearchTest, SynchronousSearchReportsNoFindsAndNoEnd) {
    DiscoveryCamera udp(UdpCamera());
    MulticastCamera multicast(McCamera());
    LanSearch lan(shared, reports.reports(), threads.starter(), Settings());
    // In mode 0 the list is complete when the call returns, so it can be read without waiting for
    // an end.
    EXPECT_EQ(lan.SearchDevice(0, ""), -1);
    EXPECT_EQ(shared->devices.Count(), 2u);
    EXPECT_TRUE(reports.found().empty());
    EXPECT_TRUE(reports.ends().empty());
    EXPECT_EQ(shared->syncSearch.load(), 1);
    EXPECT_EQ(lan.SearchDevice(0, "10.213.1.99"), 0) << "the address was not found";
    // Modes other than 0 and 1 are refused with an empty result, which a caller can tell from the
    // 0 of a search that found nothing.
    EXPECT_EQ(lan.SearchDevice(2, ""), std::nullopt);
    EXPECT_EQ(lan.SearchDevice(-1, ""), std::nullopt);
    EXPECT_EQ(lan.SearchCameraMulticast(), 1);
}

TEST_F(LanSearchTest, AThreadThatCannotStartStillGivesOneEnd) {
    DiscoveryCamera udp(UdpCamera());
    MulticastCamera multicast(McCamera());
    // The refused text is looked for inside the thread's name, so plain "search" matches both
    // names and refuses both threads.
    struct Case {
        const char* refused;
        int32_t result;
        std::size_t listed;
    };
    // The result follows the broadcast thread alone. With that one refused it is 0, even though
    // the multicast search still runs and lists its camera.
    const Case cases[] = {
        {"multicast search", -1, 1}, {"broadcast search", 0, 1}, {"search", 0, 0},  // both refused
    };
    for (const Case& c : cases) {
        // Each case records into reports of its own, so an end from the case before cannot satisfy
        // the wait.
        RecordedReports ends;
        LanSearch lan(shared, ends.reports(), threads.starter([&](const std::string& name) {
            return name.find(c.refused) != std::string::npos;
        }),
                      Settings());
        EXPECT_EQ(lan.SearchDevice(1, ""), c.result) << c.refused;
        ASSERT_TRUE(ends.WaitForEnds(1, kGenerous)) << c.refused;
        threads.StopAndJoin();
        EXPECT_EQ(ends.ends().size(), 1u) << c.refused;
        EXPECT_EQ(shared->devices.Count(), c.listed) << c.refused;
    }
}

TEST_F(LanSearchTest, ASecondSearchStopsTheRunningOneFirst) {
    DiscoveryCamera udp(UdpCamera());
    // Drops the first broadcast request only, leaving the first search waiting while the second
    // gets its answer.
    udp.InjectFault(KitFault::Drop, 1);
    MulticastCamera multicast(McCamera());
    SearchSettings slow = Settings();
    slow.broadcastWait = 60s;
    slow.multicastWait = 60s;
    LanSearch lan(shared, reports.reports(), threads.starter(), slow);
    EXPECT_EQ(lan.SearchDevice(1, ""), -1);
    ASSERT_TRUE(udp.WaitForRequests(1, kGenerous));
    // Both requests have to arrive before the second call, so that it meets a search whose two
    // halves are really running.
    ASSERT_TRUE(multicast.WaitForRequests(1, kGenerous));
    EXPECT_TRUE(lan.Running());
    EXPECT_EQ(lan.SearchDevice(1, ""), -1) << "the running search ended within the bound";
    ASSERT_TRUE(reports.WaitForEnds(1, kGenerous));
    EXPECT_EQ(reports.ends()[0], 0) << "the stopped search's end";
    // The dropped request plus the second search's own make two, so StopRunning is called on a
    // search that has begun.
    ASSERT_TRUE(udp.WaitForRequests(2, kGenerous));
    lan.StopRunning();
    ASSERT_TRUE(reports.WaitForEnds(2, kGenerous));
    threads.StopAndJoin();
    EXPECT_EQ(reports.ends().size(), 2u);
}

TEST_F(LanSearchTest, FiftyThreadedSearchesGiveFiftyEnds) {
    DiscoveryCamera udp(UdpCamera());
    MulticastCamera multicast(McCamera());
    // The starter reads this through a reference to choose which threads to refuse, so the loop
    // below must set it before each call.
    int call = 0;
    // Every fourth search runs both threads; the others lose the multicast
    // thread, the broadcast thread or both.
    LanSearch lan(shared, reports.reports(), threads.starter([&call](const std::string& name) {
        const int kind = call % 4;
        return (kind == 1 && name == "multicast search") ||
               (kind == 2 && name == "broadcast search") || kind == 3;
    }),
                  Settings());
    for (call = 0; call < 50; ++call) {
        const std::optional<int32_t> result = lan.SearchDevice(1, "");
        // The result is -1 whenever the broadcast thread may start. Call 5 has kind 1, loses the
        // multicast thread and still gives -1; call 6 has kind 2 and gives 0.
        EXPECT_EQ(result, (call % 4 == 0 || call % 4 == 1) ? -1 : 0) << call;
    }
    // The loop does not wait between calls, so a search may have to stop the one before it. Each
    // must still deliver its one end, even when both of its threads were refused.
    ASSERT_TRUE(reports.WaitForEnds(50, kGenerous));
    threads.StopAndJoin();
    EXPECT_EQ(reports.ends().size(), 50u);
}

TEST_F(LanSearchTest, TheOwnerGoingAwayEndsARunningSearch) {
    DiscoveryCamera udp(UdpCamera());
    udp.InjectFault(KitFault::Drop, 1);
    SearchSettings slow = Settings();
    slow.broadcastWait = 60s;
    slow.multicastWait = 60s;
    {
        // Goes out of scope while its search is still waiting, so the threads have to finish and
        // report their end without this object.
        LanSearch lan(shared, reports.reports(), threads.starter(), slow);
        lan.SearchDevice(1, "");
        ASSERT_TRUE(udp.WaitForRequests(1, kGenerous));
    }
    // Like the control's worker set: stop tokens, then a join.
    auto joined = std::async(std::launch::async, [&] { threads.StopAndJoin(); });
    // The join is allowed 20 s against search waits of 60 s, so finishing in time shows that the
    // stop request cut the waits short.
    ASSERT_EQ(joined.wait_for(kGenerous), std::future_status::ready);
    EXPECT_EQ(reports.ends().size(), 1u);
}

// ---- Changing a camera's address ---------------------------------------------

TEST_F(SearchTest, SetAddressByBroadcastMovesTheCamera) {
    DiscoveryCamera camera(UdpCamera());
    ExchangePlan plan = plans::kSetAddress;
    // Only the wait is shortened; the number of tries stays as the plan has it.
    plan.wait = kShort;
    EXPECT_EQ(SetAddressByBroadcast(records.udpSequence, camera.mac(),
                                    {"10.213.1.77", "255.255.0.0", "10.213.1.1"}, BroadcastTarget(),
                                    plan),
              -1);
    const Bytes seen = camera.Requests().back().bytes;
    EXPECT_EQ(seen.size(), 26u);
    // The request is broadcast, so the MAC in its header is what selects the camera to change.
    EXPECT_EQ(DecodeHeader(seen)->mac, camera.mac());
    EXPECT_EQ(camera.address(), (Ipv4{10, 213, 1, 77}));
    EXPECT_EQ(camera.mask(), (Ipv4{255, 255, 0, 0}));
    EXPECT_EQ(camera.gateway(), (Ipv4{10, 213, 1, 1}));

    // Searching again checks that the camera now announces the new address in its replies, not
    // just that it stored it.
    RunBroadcastSearch(Broadcast());
    ASSERT_EQ(records.devices.Count(), 1u);
    EXPECT_EQ(FormatIPv4(RecordAddress(*records.devices.At(0))), "10.213.1.77");

    EXPECT_EQ(SetAddressByBroadcast(records.udpSequence, camera.mac(),
                                    {"10.213.1.78", "255.255.0.0", ""}, BroadcastTarget(), plan),
              -1);
    EXPECT_EQ(camera.gateway(), Ipv4{}) << "no gateway given: 0.0.0.0";
}

TEST_F(SearchTest, SetAddressByBroadcastFailures) {
    DiscoveryCamera camera(UdpCamera());
    ExchangePlan plan = plans::kSetAddress;
    plan.wait = kShort;
    // No camera has this MAC. The kit camera receives the requests but does not answer, so all
    // tries of the plan are used up.
    const MacAddress other = {2, 2, 2, 2, 2, 2};
    EXPECT_EQ(SetAddressByBroadcast(records.udpSequence, other,
                                    {"10.213.1.77", "255.255.255.0", ""}, BroadcastTarget(), plan),
              0);
    EXPECT_EQ(camera.Requests().size(), 3u) << "three silent tries";

    // Silence leads to another try, but a reply with the wrong sequence does not: the count goes
    // from 3 to 4 and stops there.
    camera.InjectFault(KitFault::WrongSequence);
    EXPECT_EQ(SetAddressByBroadcast(records.udpSequence, camera.mac(),
                                    {"10.213.1.77", "255.255.255.0", ""}, BroadcastTarget(), plan),
              0);
    EXPECT_EQ(camera.Requests().size(), 4u) << "a mismatching reply ends it at once";

    const Ipv4 before = camera.address();
    // Each row spoils one text: an octet above 255, a mask of three parts, a gateway that is no
    // address, an empty address, an empty mask. Of the three, only the gateway may be left empty.
    for (const NewAddressTexts bad :
         {NewAddressTexts{"10.213.1.300", "255.255.255.0", ""},
          NewAddressTexts{"10.213.1.7", "255.255.255", ""},
          NewAddressTexts{"10.213.1.7", "255.255.255.0", "gw"},
          NewAddressTexts{"", "255.255.255.0", ""}, NewAddressTexts{"10.213.1.7", "", ""}}) {
        EXPECT_EQ(
            SetAddressByBroadcast(records.udpSequence, camera.mac(), bad, BroadcastTarget(), plan),
            0);
    }
    EXPECT_EQ(camera.Requests().size(), 4u) << "nothing is sent for a text that is no address";
    EXPECT_EQ(camera.address(), before);
}

TEST_F(SearchTest, ExtendedInformationByBroadcast) {
    testkit::DiscoveryCameraConfig config = UdpCamera();
    config.deviceType = 3;
    config.extendedWebPort = 8443;
    DiscoveryCamera camera(config);
    ExtendedInfoQuery query;
    query.mac = camera.mac();
    query.address = addressB();
    query.plan.wait = kShort;
    const ExtendedInfoAnswer answer = QueryExtendedInfo(records.udpSequence, query);
    ASSERT_TRUE(answer.info);
    // The family is derived and not copied: the configured device type 3 comes out as family 5.
    EXPECT_EQ(ExtendedFamily(*answer.info), 5);
    EXPECT_EQ(ExtendedWebPort(*answer.info), 8443);
    const std::optional<DiscoveryHeader> seen = DecodeHeader(camera.Requests().back().bytes);
    EXPECT_EQ(seen->opcode, Opcode::ExtendedInfo);
    EXPECT_EQ(seen->address, addressB());
}

// ---- Multicast commands -------------------------------------------------------

class MulticastCommandTest : public SearchTest {
protected:
    // The camera argument is not used. The target comes from a new McCamera() configuration, so
    // the command reaches only a camera that was started with that MAC unchanged.
    MulticastCommand Command(const MulticastCamera& camera) const {
        (void)camera;
        MulticastCommand c;
        c.tag = MakeLocalTag(LocalMac(), addressA());
        c.target = {McCamera().mac, addressB()};
        c.wait = kShort;
        return c;
    }
};

TEST_F(MulticastCommandTest, PasswordCheck) {
    MulticastCamera camera(McCamera());
    EXPECT_EQ(CheckPasswordMulticast(Command(camera), "admin", "secret"), -1);
    const Bytes seen = camera.Requests().back().bytes;
    // The 5 and 6 are the characters of "admin" and "secret", so the length follows the texts: 41
    // bytes here.
    EXPECT_EQ(seen.size(), 28u + 5 + 2 + 6);
    EXPECT_EQ(seen, MulticastPasswordRequest(Command(camera).tag, Command(camera).target, "admin",
                                             "secret"));
    EXPECT_EQ(CheckPasswordMulticast(Command(camera), "admin", "wrong"), 0);
    // The reply with a foreign tag is passed over and the good one behind it decides.
    camera.InjectFault(MulticastFault::WrongTag, 1, true);
    EXPECT_EQ(CheckPasswordMulticast(Command(camera), "admin", "secret"), -1);
    camera.InjectFault(MulticastFault::Short);
    EXPECT_EQ(CheckPasswordMulticast(Command(camera), "admin", "secret"), 0)
        << "a reply that ends before its verdict is no acceptance";
    // Silence gives the same 0 as a wrong password, so the result alone does not tell a caller
    // which of them happened.
    camera.InjectFault(MulticastFault::Drop);
    EXPECT_EQ(CheckPasswordMulticast(Command(camera), "admin", "secret"), 0);
}

TEST_F(MulticastCommandTest, SetAddress) {
    MulticastCamera camera(McCamera());
    EXPECT_EQ(SetAddressMulticast(Command(camera), {"10.213.1.88", "255.255.0.0", "", 0x101}), -1);
    EXPECT_EQ(camera.address(), (Ipv4{10, 213, 1, 88}));
    EXPECT_EQ(camera.maskText(), "255.255.0.0");
    EXPECT_EQ(camera.gatewayText(), "0.0.0.0") << "no gateway given";
    EXPECT_EQ(camera.lastMode(), 1) << "the mode's low byte";
    // Without a confirmation the command reports 0, the same as any failure.
    camera.InjectFault(MulticastFault::Drop);
    EXPECT_EQ(SetAddressMulticast(Command(camera), {"10.213.1.89", "255.255.0.0", "10.213.1.1", 0}),
              0);
}

TEST_F(MulticastCommandTest, WirelessInformation) {
    MulticastCamera camera(McCamera());
    std::optional<WirelessInfo> info = QueryWirelessMulticast(Command(camera));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->ssid, "kit-net");
    EXPECT_EQ(info->signalStrength, 77);
    EXPECT_EQ(info->channel, 11);
    EXPECT_EQ(info->transmitPackets, 2000);
    camera.InjectFault(MulticastFault::UnterminatedTexts);
    info = QueryWirelessMulticast(Command(camera));
    ASSERT_TRUE(info);
    // With no terminator the text is taken up to its limit of 33 characters and does not run on
    // into the data that follows.
    EXPECT_EQ(info->ssid, std::string(33, 'S'));
    camera.InjectFault(MulticastFault::Drop);
    // No reply gives an empty optional, not a record of blank values.
    EXPECT_FALSE(QueryWirelessMulticast(Command(camera)));
}

}  // namespace
}  // namespace pv::discovery::test
