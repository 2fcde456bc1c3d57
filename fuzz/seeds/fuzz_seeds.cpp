// Writes seed inputs for the fuzz targets of the suite's network readers,
// each recorded from a kit camera or server as it answers the control's own
// requests (so the seeds are what a camera really sends, and nothing binary
// is kept in the tree):
//
//   fuzz_seeds <folder> <target>...
//
// writes the seeds of each named target that it knows into <folder> (one
// file per seed); it says nothing for a target it does not know. The
// multicast camera runs in a network namespace pair (root only); without one
// that target gets no seeds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "discovery_camera.h"
#include "fetch_rig.h"
#include "http_server.h"
#include "imagecontrol/control/proprietary_stream.h"
#include "imagecontrol/discovery/config_block.h"
#include "imagecontrol/discovery/multicast_channel.h"
#include "imagecontrol/discovery/proprietary_session.h"
#include "imagecontrol/discovery/udp_requests.h"
#include "imagecontrol/discovery/ulvond_exchange.h"
#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/fetch/http_fetchers.h"
#include "imagecontrol/http/camera_admin_pages.h"
#include "imagecontrol/http/http_exchange.h"
#include "imagecontrol/mail/smtp_codes.h"
#include "imagecontrol/mail/smtp_sender.h"
#include "pv/tftp/tftp_packets.h"
#include "loopback_listener.h"
#include "mpeg4_camera.h"
#include "multicast_camera.h"
#include "netns_pair.h"
#include "picture_kit.h"
#include "proprietary_camera.h"
#include "scripted_smtp_peer.h"
#include "stream_camera.h"
#include "temp_folder.h"
#include "tftp_receiver.h"
#include "ulvond_camera.h"
#include "web_admin_camera.h"

namespace {

using namespace pv;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// ---- Writing seeds ---------------------------------------------------------

class SeedFolder {
public:
    explicit SeedFolder(fs::path folder) : folder_(std::move(folder)) {
        // An existing folder is accepted, so the targets named in one run can all write into the
        // same one.
        fs::create_directories(folder_);
    }
    // One seed: the option byte(s), then the bytes.
    void Write(const std::string& name, std::string_view options, std::string_view bytes) {
        // Opening in this mode truncates, so a name written twice keeps the later bytes. Binary
        // mode keeps zero bytes and line ends as they were recorded.
        std::ofstream out(folder_ / name, std::ios::binary);
        out << options << bytes;
        // Counts calls of Write, not files, so a name written twice counts twice.
        ++written_;
    }
    int written() const { return written_; }

private:
    fs::path folder_;
    int written_ = 0;
};

// The option byte in front of a seed.
std::string Option(int value) {
    // Built by count and character, so option 0 still gives a string of one byte; made from a C
    // string it would be empty. Values above 127 such as 0x80 keep their bits through the cast.
    return std::string(1, static_cast<char>(value));
}

// The pieces behind their lengths in two bytes, as the targets split them.
std::string Framed(const std::vector<std::string>& pieces) {
    std::string out;
    for (const std::string& piece : pieces) {
        // Two length bytes hold at most 65535, so a longer piece is cut to that and its length
        // still tells the truth. A piece of 300 bytes is preceded by 0x01 0x2C, the high byte
        // first, as SplitReplies reads it. An empty piece becomes two zero bytes, which is an
        // empty reply.
        const std::size_t length = std::min<std::size_t>(piece.size(), 0xFFFF);
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(length & 0xFF));
        out.append(piece, 0, length);
    }
    return out;
}

// ---- A relay that records what a server sends -------------------------------

int ConnectLoopback(uint16_t port) {
    // The caller owns the descriptor that comes back. On any failure the socket is closed here and
    // -1 returned, which Pump takes as a server that is already gone.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        return fd;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return -1;
}

// Stands between the control's client and a kit server on 127.0.0.1: passes
// both directions on and keeps what the server sent on each connection.
class RecordingRelay {
public:
    explicit RecordingRelay(uint16_t serverPort)
        : serverPort_(serverPort), listener_("seed relay") {
        // The thread starts in the body, when every member is built; started from its own
        // initializer it could reach pumps_, mutex_ and sent_ before they exist.
        acceptor_ = std::thread([this] { Accept(); });
    }
    ~RecordingRelay() {
        // The order matters: the flag is set before the wake-up, and the acceptor is joined before
        // pumps_ is walked, since that thread is the one that adds to the list. The pumps see the
        // flag after one poll time-out at the latest.
        stopping_ = true;
        listener_.wake();
        acceptor_.join();
        for (std::thread& pump : pumps_) {
            pump.join();
        }
    }
    uint16_t port() const { return listener_.port(); }
    std::vector<std::string> Sent() const {
        // Hands out a copy, because the pumps may still be appending. Entries stand in the order
        // the connections were accepted, and callers match them to their own requests by that
        // index.
        std::lock_guard lock(mutex_);
        return sent_;
    }

private:
    void Accept() {
        for (;;) {
            const int client = listener_.acceptNext();
            // A negative descriptor is the one way out of this loop, and the destructor's join
            // waits for it.
            if (client < 0) {
                return;
            }
            // A server that refuses gives -1 here. The connection still gets its entry, which
            // stays empty, so the indexes of later connections do not shift.
            const int server = ConnectLoopback(serverPort_);
            std::size_t index = 0;
            {
                std::lock_guard lock(mutex_);
                // The slot is taken before the pump starts, so the order follows the accepts and
                // not which server speaks first. The pump gets an index and not a reference,
                // because a later emplace_back may move the strings.
                index = sent_.size();
                sent_.emplace_back();
            }
            pumps_.emplace_back([this, client, server, index] { Pump(client, server, index); });
        }
    }
    // Owns both descriptors and closes them at the end. One thread serves both directions, and the
    // first side that closes or fails ends the connection for both.
    void Pump(int client, int server, std::size_t index) {
        bool clientOpen = true;
        bool serverOpen = server >= 0;
        char buffer[16384];
        // When the server could not be reached, serverOpen is false from the start, so the loop is
        // skipped and the client is closed at once.
        while (!stopping_ && clientOpen && serverOpen) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            // The time-out of 50 ms bounds how long the destructor waits for an idle connection;
            // with an endless wait stopping_ would not be seen.
            if (::poll(fds, 2, 50) <= 0) {
                continue;
            }
            if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                // End of stream, an error and a send that did not take all n bytes are treated
                // alike: the client's direction is over. The server's pending bytes get one more
                // read below in this round before the loop ends.
                if (n <= 0 ||
                    ::send(server, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
                    clientOpen = false;
                    ::shutdown(server, SHUT_WR);
                }
            }
            if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    serverOpen = false;
                } else {
                    {
                        // Recorded before it is passed on, so whatever the client has read is
                        // already in Sent(). The lock covers just the append; a client slow to
                        // read does not hold up the other pumps.
                        std::lock_guard lock(mutex_);
                        sent_[index].append(buffer, static_cast<std::size_t>(n));
                    }
                    (void)::send(client, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
                }
            }
        }
        ::close(client);
        if (server >= 0) {
            ::close(server);
        }
    }

    uint16_t serverPort_;
    testkit::LoopbackListener listener_;
    // Written by the destroying thread and read by each pump, hence atomic and outside the mutex.
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    // Touched by the acceptor thread, then by the destructor once that thread is joined, so it
    // needs no lock.
    std::list<std::thread> pumps_;
    // Guards sent_. It is mutable because Sent() is const and has to lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> sent_;
};

// ---- A datagram client ------------------------------------------------------

class DatagramClient {
public:
    explicit DatagramClient(uint16_t port) : port_(port) {
        // Not bound here: the first sendto gives the socket its port, and the replies come back to
        // that port. Requests and Replies must therefore go through the same client.
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    }
    ~DatagramClient() { ::close(fd_); }
    void Send(const Bytes& datagram) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port_);
        ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
                 sizeof to);
    }
    // Every datagram that arrives until `quiet` passes without one.
    std::vector<std::string> Replies(std::chrono::milliseconds quiet) const {
        std::vector<std::string> replies;
        char buffer[4096];
        pollfd ready{fd_, POLLIN, 0};
        // The quiet time starts anew after each datagram, so a call lasts at least one full quiet
        // period. With 300 ms and replies after 10 and 50 ms it returns about 350 ms after the
        // start.
        while (::poll(&ready, 1, static_cast<int>(quiet.count())) > 0) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero is no error for datagrams: an empty one is kept as an empty string.
            if (n < 0) {
                break;
            }
            replies.emplace_back(buffer, static_cast<std::size_t>(n));
        }
        return replies;
    }

private:
    int fd_ = -1;
    uint16_t port_;
};

// ---- The targets ------------------------------------------------------------

void DiscoverySeeds(SeedFolder& out) {
    // Plays each request to a camera on the loopback and keeps every reply, first from a camera
    // that behaves, then with one fault at a time.
    testkit::DiscoveryCamera camera({});
    DatagramClient client(camera.port());
    const discovery::MacAddress mac = camera.mac();
    const discovery::Ipv4 address = {127, 0, 0, 1};
    discovery::ChallengeTable table{};
    const std::vector<std::pair<std::string, Bytes>> requests = {
        {"search", discovery::SearchRequest(1)},
        {"probe", discovery::ProbeRequest(2)},
        {"set-address", discovery::SetAddressRequest(3, mac, {10, 213, 1, 9}, {255, 255, 255, 0},
                                                     {10, 213, 1, 254})},
        {"reset", discovery::AddressedRequest(discovery::Opcode::Reset, 4, mac, address)},
        {"read-clock", discovery::AddressedRequest(discovery::Opcode::ReadClock, 5, mac, address)},
        {"image-settings",
         discovery::AddressedRequest(discovery::Opcode::ReadImageSettings, 6, mac, address)},
        {"extended-info",
         discovery::AddressedRequest(discovery::Opcode::ExtendedInfo, 7, mac, address)},
        {"challenge", discovery::AddressedRequest(discovery::Opcode::Challenge, 8, mac, address)},
        {"password",
         discovery::PasswordCheckRequest(
             9, mac, address, 0,
             discovery::ScrambleCredentials(discovery::PackCredentials("admin", "secret"), table))},
        {"page-0", discovery::ReadPageRequest(0, mac, address)},
        {"page-7", discovery::ReadPageRequest(7, mac, address)},
    };
    // One request is answered in full before the next is sent, which is what ties a reply to the
    // name of its request. A second reply to the search would be named search-1.
    for (const auto& [name, request] : requests) {
        client.Send(request);
        int n = 0;
        for (const std::string& reply : client.Replies(300ms)) {
            out.Write(name + "-" + std::to_string(n++), Option(1), reply);
        }
    }
    // Replies a faulty camera sends: another sequence, another MAC, a bad
    // status, padding, a page that fails its check.
    const std::vector<std::pair<std::string, testkit::KitFault>> faults = {
        {"wrong-sequence", testkit::KitFault::WrongSequence},
        {"wrong-mac", testkit::KitFault::WrongMac},
        {"bad-status", testkit::KitFault::BadStatus},
        {"oversize", testkit::KitFault::Oversize},
        {"bad-check", testkit::KitFault::BadCheck},
    };
    for (const auto& [name, fault] : faults) {
        // The fault is set before the request it is meant to spoil. The bad check needs a page
        // read to show itself; the other faults are drawn out with a probe.
        camera.InjectFault(fault);
        client.Send(fault == testkit::KitFault::BadCheck
                        ? discovery::ReadPageRequest(1, mac, address)
                        : discovery::ProbeRequest(20));
        for (const std::string& reply : client.Replies(300ms)) {
            out.Write(name, Option(0), reply);
        }
    }
}

// Puts the configuration block together from the camera's pages, in page order, and writes it once
// as it is and once followed by changes.
void ConfigBlockSeeds(SeedFolder& out) {
    testkit::DiscoveryCamera camera({});
    DatagramClient client(camera.port());
    std::string block;
    for (uint8_t page = 0; page < discovery::kPageCount; ++page) {
        client.Send(discovery::ReadPageRequest(page, camera.mac(), {127, 0, 0, 1}));
        const auto replies = client.Replies(300ms);
        // The first 20 bytes of a reply are its header and are cut off below. A page that is
        // absent or shorter ends the function without a seed, since every later page would
        // otherwise lie at the wrong offset.
        if (replies.empty() || replies[0].size() < 20) {
            return;
        }
        block += replies[0].substr(20);
    }
    // Brings the block to its exact size, cut or filled with zeros, so that the changes appended
    // below begin at a fixed offset.
    block.resize(discovery::kConfigBlockSize);
    // Selectors A, B and C of 0, 1, 0; and of a user slot and entry 1.
    out.Write("camera-block", std::string("\x00\x00\x01\x00\x00\x00", 6), block);
    // Changes: a user name (index 18: the picked user's name), the address
    // (index 35) and a number (index 1).
    std::string changes = block;
    // In the two text changes the third byte is the length: 5 for guest, 0x0b or 11 for the
    // address. The texts are separate literals because the 1 of the address would be read as part
    // of the hexadecimal escape. The last string is given its length of 5, as its zero bytes would
    // end it early.
    for (const std::string& change :
         {std::string("\x14\x01\x05") + "guest", std::string("\x25\x01\x0b") + "10.213.1.77",
          std::string("\x03\x00\x02\x10\x00", 5)}) {
        changes += change;
    }
    out.Write("camera-block-changed", std::string("\x03\x00\x01\x00\x01\x00", 6), changes);
}

// Runs the camera at end B of a namespace pair and asks from end A. The pair is declared first, so
// it is taken down after the camera and the namespace scope that depend on it.
void MulticastSeeds(SeedFolder& out) {
    std::unique_ptr<testkit::NetnsPair> pair;
    try {
        // Built inside the try and kept by pointer, so that a machine that cannot make the pair
        // skips this target with a message and the remaining targets still run.
        pair = std::make_unique<testkit::NetnsPair>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_seeds: no multicast seeds: %s\n", e.what());
        return;
    }
    discovery::ParsedIPv4 a = discovery::ParseIPv4(pair->addressA());
    discovery::ParsedIPv4 b = discovery::ParseIPv4(pair->addressB());
    testkit::MulticastCameraConfig config;
    config.netns = pair->nameB();
    config.localAddress = pair->addressB();
    config.address = b.address;
    testkit::MulticastCamera camera(config);

    // Entered after the camera is set up and before the first channel is opened, because a socket
    // belongs to the namespace its thread is in when it is created.
    testkit::ScopedNetns inA(pair->nameA());
    const discovery::LocalTag tag = discovery::MakeLocalTag({0, 1, 2, 3, 4, 5}, a.address);
    const discovery::MulticastTarget target{config.mac, config.address};
    const auto ask = [&](const std::string& name, const Bytes& request) {
        // Each question opens a channel of its own. If opening or sending fails, that question
        // yields no seed and the next one is still asked.
        auto channel = discovery::MulticastChannel::Open(a.address, {});
        if (!channel || !channel->Send(request)) {
            return;
        }
        int n = 0;
        channel->Read(300ms, {}, [&](std::span<const uint8_t> datagram) {
            out.Write(name + "-" + std::to_string(n++), Option(1),
                      std::string(datagram.begin(), datagram.end()));
            return false;
        });
    };
    ask("search", discovery::MulticastSearchRequest(tag));
    ask("password", discovery::MulticastPasswordRequest(tag, target, "admin", "secret"));
    ask("wireless", discovery::MulticastWirelessRequest(tag, target));
    ask("set-address", discovery::MulticastSetAddressRequest(tag, target, 1, "255.255.255.0",
                                                             "10.213.1.254", pair->addressB()));
    for (const auto& [name, fault] : std::vector<std::pair<std::string, testkit::MulticastFault>>{
             {"name-overrun", testkit::MulticastFault::NameLengthOverrun},
             {"unterminated", testkit::MulticastFault::UnterminatedTexts},
             {"short", testkit::MulticastFault::Short},
         }) {
        // Set just before the search, so that the reply recorded under this name is the one with
        // the fault.
        camera.InjectFault(fault);
        ask(name, discovery::MulticastSearchRequest(tag));
    }
}

void UlvondSeeds(SeedFolder& out) {
    testkit::HttpServer web;
    testkit::UlvondCameraConfig config;
    for (std::size_t i = 0; i < config.status.size(); ++i) {
        // Most bytes tell their own place: byte 3 is the letter D, byte 20 has the value 20. Bytes
        // 80 and 81 are then set to 1.
        config.status[i] = static_cast<uint8_t>(i < 16 ? 'A' + i : i);
    }
    config.status[80] = 1;
    config.status[81] = 1;
    config.values[21] = "a value the camera keeps";
    config.accessPoints = {{1, "00:11:22:33:44:55", "kit-net", 6, 2, 70, 1},
                           {1, "66:77:88:99:AA:BB", "another-net", 11, 0, 40, 1}};
    testkit::UlvondCamera camera(web, config);
    RecordingRelay relay(camera.packetPort());
    // The target names the relay's port, not the camera's; asked directly, the camera would answer
    // but nothing would be recorded.
    const discovery::UlvondTarget target{"127.0.0.1", relay.port(), 2, 2};
    // The order of these exchanges is tied to the loop below: the second one passes true, and
    // entry 1 of the recording gets option 1. An exchange put in before it would give the option
    // to the wrong reply.
    discovery::RunUlvondExchange(target, discovery::UlvondRequest(discovery::kUlvondStatusCommand),
                                 false);
    discovery::RunUlvondExchange(
        target, discovery::UlvondRequest(discovery::kUlvondAccessPointCommand), true);
    discovery::RunUlvondExchange(target, discovery::UlvondRequest(21), false);
    discovery::RunUlvondExchange(
        target, discovery::UlvondPairRequest(discovery::kUlvondSetIdPasswordCommand, "admin", "pw"),
        false);
    // The access-point reply came second; the others are plain replies.
    const std::vector<std::string> sent = relay.Sent();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        out.Write("reply-" + std::to_string(i), Option(i == 1 ? 1 : 0), sent[i]);
    }
}

// Holds the session's three dialogues with a new camera and relay for each greeting, so the
// relay's entries start from 0 each time.
void ProprietarySeeds(SeedFolder& out) {
    const std::vector<std::string> pictures = testkit::PatternJpegs(3, 160, 120);
    for (const std::string greeting : {"0200", "0301", "0501"}) {
        testkit::ProprietaryCameraOptions options;
        options.pictures = pictures;
        options.greeting = greeting;
        options.userName = "viewer";
        options.password = "secret";
        options.triggers = {1, -1};
        testkit::ProprietaryCamera camera(options);
        RecordingRelay relay(camera.port());
        // The image stream, three pictures long.
        {
            fuzzing::FetchRig rig(imagecontrol::kFamilyProprietary, relay.port());
            // Ends the picture loop from outside: after three pictures, or after 200 rounds of 10
            // ms, about two seconds. RequestEnd runs in either case, so a camera that sends too
            // few pictures does not leave the fetch waiting for it.
            std::thread ender([&] {
                for (int i = 0; i < 200 && rig.pictures < 3; ++i) {
                    std::this_thread::sleep_for(10ms);
                }
                rig.RequestEnd();
            });
            imagecontrol::fetch::FetchContext context = rig.Context();
            imagecontrol::FetchProprietaryStream(context, {2000ms, 0ms});
            // The thread uses rig by reference, so it has to be joined before this block ends.
            ender.join();
        }
        // The trigger states, and a trigger switched.
        for (int dialogue = 1; dialogue <= 2; ++dialogue) {
            // Connection 0 was the image stream, so the dialogue number is also the connection's
            // index, as long as each dialogue takes exactly one connection.
            net::SocketClient socket;
            if (socket.Connect(relay.port(), "127.0.0.1", 2) != 0) {
                continue;
            }
            const discovery::SessionLink link{socket, {}, std::chrono::seconds(2)};
            if (dialogue == 1) {
                discovery::ReadProprietaryTriggers(link, "viewer", "secret");
            } else {
                discovery::SetProprietaryTrigger(link, "viewer", "secret", 1, 1);
            }
            socket.CloseConnection();
        }
        // The pumps work on threads of their own; the pause lets them take in what is still on its
        // way.
        std::this_thread::sleep_for(100ms);
        const std::vector<std::string> sent = relay.Sent();
        for (std::size_t i = 0; i < sent.size() && i < 3; ++i) {
            // The index serves as the target's dialogue byte, which is taken modulo 3. For index 2
            // the target replays the switching with trigger 2 >> 4 = 0 and state 2 & 1 = 0,
            // whatever was asked here.
            out.Write(greeting + "-" + std::to_string(i), Option(static_cast<int>(i)), sent[i]);
        }
    }
}

void StreamSeeds(SeedFolder& out) {
    const std::vector<std::string> pictures = testkit::PatternJpegs(3, 160, 120);
    // One row is one seed: the fetcher family, the dialect the camera speaks, the option byte, and
    // an optional change to the camera's settings.
    struct Case {
        const char* name;
        int32_t family;
        testkit::StreamDialect dialect;
        char option;
        std::function<void(testkit::StreamCameraOptions&)> change;
    };
    const std::vector<Case> cases = {
        {"family1", imagecontrol::kFamilyHttpJpeg, testkit::StreamDialect::kCgi, 0, {}},
        {"family2-pantilt", imagecontrol::kFamilyHttpMjpeg, testkit::StreamDialect::kCgi, 1,
         [](testkit::StreamCameraOptions& o) { o.panTilt = std::make_pair(120, 45); }},
        {"family4", imagecontrol::kFamilyGoform, testkit::StreamDialect::kGoform, 2, {}},
        {"family50", imagecontrol::kFamilyPeerServer, testkit::StreamDialect::kPeer, 3, {}},
        {"family1-refused", imagecontrol::kFamilyHttpJpeg, testkit::StreamDialect::kCgi, 0,
         [](testkit::StreamCameraOptions& o) { o.reply = "HTTP/1.0 401 Unauthorized\r\n\r\n"; }},
    };
    for (const Case& c : cases) {
        testkit::StreamCameraOptions options;
        options.dialect = c.dialect;
        options.pictures = pictures;
        options.interval = 5ms;
        // The camera closes after three pictures, so a fetcher that connects again adds a further
        // entry to the recording.
        options.picturesPerConnection = 3;
        options.closeAfterPictures = true;
        if (c.change) {
            c.change(options);
        }
        testkit::StreamCamera camera(options);
        RecordingRelay relay(camera.port());
        fuzzing::FetchRig rig(c.family, relay.port());
        std::thread ender([&] {
            // A case that brings no pictures runs through all 300 rounds, about three seconds,
            // before the end is requested.
            for (int i = 0; i < 300 && rig.pictures < 3; ++i) {
                std::this_thread::sleep_for(10ms);
            }
            rig.RequestEnd();
        });
        imagecontrol::fetch::FetchContext context = rig.Context();
        imagecontrol::fetch::HttpFetcherFor(c.family).run(context);
        ender.join();
        std::this_thread::sleep_for(50ms);
        std::vector<std::string> sent = relay.Sent();
        // At most the first two connections are kept. The min makes this a pure cut: one recorded
        // connection stays one, with no empty reply added.
        sent.resize(std::min<std::size_t>(sent.size(), 2));
        out.Write(c.name, Option(c.option), Framed(sent));
    }
}

void HttpReplySeeds(SeedFolder& out) {
    testkit::HttpServer web;
    testkit::WebAdminCameraConfig config;
    // The name's 10 bytes and 218 zeros make 228. The zeros are added by count because a literal
    // would end at the first of them.
    config.devInfo = std::string("KIT-DEVICE") + std::string(218, '\0');
    testkit::WebAdminCamera camera(web, config);
    // The announced length of 32 is the body's: 30 characters and the line end. Whoever edits the
    // body has to change the number too.
    web.route("/CGI.CGI", {.bytes = "HTTP/1.0 200 OK\r\nContent-Length: 32\r\n\r\n"
                                    "Trigger1=1&Trigger2=0&Name=Kit\r\n"});
    RecordingRelay relay(web.port());
    http::HttpSettings settings;
    settings.remoteHost = "127.0.0.1";
    settings.remotePort = relay.port();
    settings.userName = config.userName;
    settings.password = config.password;
    // In the target's order of exchanges: 0 to 3 the CGI exchanges, 4 the
    // command POST, 5 to 10 the administration pages.
    const std::vector<std::function<void()>> exchanges = {
        [&] {
            http::CgiExchange e;
            e.request = "GET /CGI.CGI HTTP/1.0\r\n\r\n";
            http::RunCgiExchange(http::ChooseRoute(settings), settings, e);
        },
        {},
        {},
        {},
        {},
        [&] { http::ReadConfigCgi(settings); },
        [&] { http::ReadDevInfo(settings); },
        [&] { http::GetImageConfigCgi(settings); },
        [&] { http::GetTimeCgi(settings); },
        [&] { http::GetTriggersCgi(settings); },
        [&] { http::SetTriggerCgi(settings, 1, 1); },
    };
    // The position in the list becomes the option byte. The empty entries hold places 1 to 4, so
    // that ReadConfigCgi stays at 5; calling an empty function would throw, hence the check.
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        if (!exchanges[i]) {
            continue;
        }
        // One relay serves all exchanges and its list only grows. With four connections recorded
        // before and five after, the first four are erased and one is left for this seed.
        const std::size_t before = relay.Sent().size();
        exchanges[i]();
        std::this_thread::sleep_for(50ms);
        std::vector<std::string> sent = relay.Sent();
        sent.erase(sent.begin(), sent.begin() + static_cast<long>(before));
        // Keeps up to three connections, for exchanges that ask more than once.
        sent.resize(std::min<std::size_t>(sent.size(), 3));
        out.Write("exchange-" + std::to_string(i), Option(static_cast<int>(i)), Framed(sent));
    }
}

void SmtpSeeds(SeedFolder& out) {
    // Runs one mail session against a new scripted server and keeps what the server said. The
    // script is set before the client connects, so it applies from the first command on.
    const auto record = [&](const std::string& name, char option,
                            const std::function<void(testkit::ScriptedSmtpPeer&)>& script) {
        testkit::ScriptedSmtpPeer server;
        if (script) {
            script(server);
        }
        RecordingRelay relay(server.port());
        mail::SmtpMailer client;
        client.SetPort(relay.port());
        client.SetReceiveTimeOut(2);
        // The low bit of the option decides whether the client logs in, so the seed carries the
        // same choice that it was recorded with.
        if ((option & 1) != 0) {
            client.SetLogin("dmlld2Vy", "c2VjcmV0");
        }
        // A failed connect skips the mail but not the close or the recording, and the result of
        // SendMail is not looked at. Refusals therefore give seeds as well.
        if (client.SMTPConnect("127.0.0.1", "camera") == mail::kSmtpOk) {
            client.SendMail("host@example.net", "camera@example.net", "Motion",
                            "A motion was detected.", "", "", std::nullopt);
        }
        client.SMTPClose();
        std::this_thread::sleep_for(50ms);
        const std::vector<std::string> sent = relay.Sent();
        if (!sent.empty()) {
            // One session is one connection, so the bytes are written without lengths in front.
            out.Write(name, Option(option), sent[0]);
        }
    };
    record("willing", 0, {});
    record("login", 1, [](testkit::ScriptedSmtpPeer& s) {
        // In SMTP a 334 asks for a further line and 235 ends the login, so this one command takes
        // three replies.
        s.script("AUTH", {{"334 VXNlcm5hbWU6\r\n", false, {"334 UGFzc3dvcmQ6\r\n", "235 OK\r\n"}}});
    });
    record("helo", 0, [](testkit::ScriptedSmtpPeer& s) {
        // Refusing EHLO with 502 and answering HELO covers the older greeting.
        s.script("EHLO", {{"502 Not implemented\r\n"}});
        s.script("HELO", {{"250 kit\r\n"}});
    });
    record("multiline", 0, [](testkit::ScriptedSmtpPeer& s) {
        // A hyphen after the code means that more lines follow; the space in the third line marks
        // the last one.
        s.script("EHLO", {{"250-kit greets you\r\n250-SIZE 1000000\r\n250 AUTH LOGIN\r\n"}});
    });
    record("refused", 0,
           [](testkit::ScriptedSmtpPeer& s) { s.script("RCPT", {{"550 No such user\r\n"}}); });
}

void TftpSeeds(SeedFolder& out) {
    const std::vector<
        std::pair<std::string, std::optional<std::pair<testkit::TftpFault, uint16_t>>>>
        cases = {
            {"clean", std::nullopt},
            {"duplicate-ack", std::make_pair(testkit::TftpFault::DuplicateAck, uint16_t{1})},
            {"late-ack", std::make_pair(testkit::TftpFault::LateAck, uint16_t{2})},
            {"foreign-ack", std::make_pair(testkit::TftpFault::ForeignAck, uint16_t{1})},
        };
    // Each case has its own receiver and client, so a late or repeated acknowledgement cannot end
    // up in the next case's seed.
    for (const auto& [name, fault] : cases) {
        testkit::TftpReceiver receiver;
        if (fault) {
            receiver.InjectFault(fault->first, fault->second);
        }
        DatagramClient client(receiver.port());
        std::vector<std::string> replies;
        // Collects whatever arrived since the last packet. Replies from all steps go into one list
        // in order of arrival, so duplicates and late ones keep their place.
        const auto take = [&] {
            for (std::string& reply : client.Replies(100ms)) {
                replies.push_back(std::move(reply));
            }
        };
        client.Send(tftp::WriteRequest());
        take();
        const std::vector<uint8_t> file(1100, 'f');
        for (uint16_t block = 1; block <= 3; ++block) {
            // With TFTP's usual blocks of 512 bytes, the 1100 bytes split into 512, 512 and 76:
            // block 3 starts at 1024. A block shorter than full size is what ends a TFTP transfer.
            const std::size_t from = (block - 1) * tftp::kBlockBytes;
            const std::size_t size = std::min(tftp::kBlockBytes, file.size() - from);
            client.Send(tftp::DataPacket(block, std::span(file).subspan(from, size)));
            take();
        }
        out.Write(name, "", Framed(replies));
    }
    // A write request the camera refuses: its error packet.
    testkit::TftpReceiver receiver;
    DatagramClient client(receiver.port());
    // Written out by hand: opcode 2 is a write request, followed by the file name and the transfer
    // mode, each ended by a zero byte.
    client.Send({0, 2, 'x', 0, 'o', 'c', 't', 'e', 't', 0});
    out.Write("refused", "", Framed(client.Replies(100ms)));
}

void ViewerStreamSeeds(SeedFolder& out) {
    const std::vector<testkit::Mpeg4Picture> pictures =
        testkit::PatternMpeg4Pictures(6, 176, 144, 3, true);
    std::string stream = testkit::ControlPacket({});
    // One counter runs through pictures and sound. The sound datagrams further down carry on from
    // the number after the last picture.
    uint32_t sequence = 1;
    for (const testkit::Mpeg4Picture& p : pictures) {
        stream += testkit::VideoPacket(sequence++, p.key ? 0 : 1, p.bytes);
    }
    stream += testkit::SignalPacket(2);
    out.Write("stream-whole", Option(0), stream);
    out.Write("stream-blocks", Option(0x4B), stream);  // surface format 4, blocks of 36 bytes

    // Sound the camera's way: MS-ADPCM blocks of 256 bytes that ffmpeg made,
    // taken from the data chunk of the WAV file it wrote.
    const testkit::TempFolder folder;
    const fs::path wav = folder / "tone.wav";
    // Without a working ffmpeg the function ends here; the two picture seeds are already written
    // and stay.
    if (testkit::Run({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                      "sine=frequency=440:sample_rate=8000:duration=1", "-ac", "1", "-c:a",
                      "adpcm_ms", "-block_size", "256", wav.string()}) != 0) {
        return;
    }
    const std::string file = testkit::ReadText(wav);
    std::string tone;
    // Walks the chunks of the WAV file after its 12-byte header. Each has a four-letter name and a
    // little-endian length. The condition makes sure those 8 bytes are there before they are read.
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = static_cast<uint8_t>(file[at + 4]) |
                              static_cast<uint8_t>(file[at + 5]) << 8 |
                              static_cast<uint8_t>(file[at + 6]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(file[at + 7])) << 24;
        if (file.compare(at, 4, "data") == 0) {
            // A length that passes the end of the file takes what is left, since substr cuts it.
            tone = file.substr(at + 8, size);
            break;
        }
        // Chunks start at even offsets, so an odd length is followed by a filler byte: from 12, a
        // length of 50 leads to 70, and 51 leads to 72.
        at += 8 + size + (size & 1);
    }
    std::vector<std::string> datagrams = {"KORVAND_AUDIO_INIT_COMPLETE"};
    // Each datagram carries 1024 bytes, four blocks of 256. What is left at the end and does not
    // fill a datagram is dropped: 4100 bytes give four datagrams and leave 4 bytes out.
    for (std::size_t at = 0; at + 1024 <= tone.size(); at += 1024) {
        datagrams.push_back(testkit::AudioDatagram(sequence++, tone.substr(at, 1024)));
    }
    // Sound is framed because datagram limits matter there; the picture seeds above are one
    // unbroken stream.
    out.Write("audio", Option(0x80), Framed(datagrams));
}

const std::map<std::string, std::function<void(SeedFolder&)>>& Makers() {
    // Built on the first call and kept until the program ends, so the returned reference and
    // iterators into the map stay valid. The keys are the names given on the command line and have
    // to match them exactly.
    static const std::map<std::string, std::function<void(SeedFolder&)>> makers = {
        {"discovery_reply_fuzz", DiscoverySeeds},
        {"config_block_fuzz", ConfigBlockSeeds},
        {"multicast_reply_fuzz", MulticastSeeds},
        {"ulvond_packet_fuzz", UlvondSeeds},
        {"proprietary_session_fuzz", ProprietarySeeds},
        {"stream_dialect_fuzz", StreamSeeds},
        {"http_reply_fuzz", HttpReplySeeds},
        {"smtp_reply_fuzz", SmtpSeeds},
        {"tftp_packet_fuzz", TftpSeeds},
        {"viewer_stream_fuzz", ViewerStreamSeeds},
    };
    return makers;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder> <target>...\n");
        return 2;
    }
    // The namespace pair's script lies in the source tree.
    ::setenv("PV_SOURCE_DIR", PV_SOURCE_DIR_OF_SEEDS, 0);
    for (int i = 2; i < argc; ++i) {
        const auto maker = Makers().find(argv[i]);
        // The lookup comes before the folder is made, so a run with unknown targets alone leaves
        // no folder behind.
        if (maker == Makers().end()) {
            continue;
        }
        // Made anew for each target, so the count printed below starts at zero.
        SeedFolder folder(argv[1]);
        maker->second(folder);
        std::fprintf(stderr, "fuzz_seeds: %d seeds for %s\n", folder.written(), argv[i]);
    }
    // Also the result when a target wrote no seeds; the counts on stderr show the difference.
    return 0;
}
