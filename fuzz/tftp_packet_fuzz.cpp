// fuzz-libs: pv_tftp pv_net pv_base
//
// Fuzzes what the image control reads of a camera's TFTP replies during a
// firmware write: the acknowledgement reader over each datagram, and the
// write of a three-block file end to end against a loopback camera that
// answers the write request with the input's datagrams, all at once (so
// stale, duplicated, foreign and overlong replies meet every wait of the
// transfer). Once they are used up the transfer waits out its last, short
// wait.
//
// Input: datagrams, each behind its length in two bytes. Besides crashes and
// sanitizer reports, a finding is a transfer reported written although the
// datagrams did not acknowledge every block in turn.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "check.h"
#include "pv/tftp/tftp_packets.h"
#include "pv/tftp/tftp_write.h"
#include "reply_peer.h"

namespace {

using namespace pv::tftp;
using namespace std::chrono_literals;

using pv::fuzzing::Check;

// 1100 bytes: blocks 1 and 2 whole, block 3 of 76 bytes ends the file.
constexpr std::size_t kFileBytes = 1100;
constexpr uint16_t kLastBlock = 3;

const std::filesystem::path& FirmwareFile() {
    static const std::filesystem::path file = [] {
        const auto path = std::filesystem::temp_directory_path() /
                          ("tftp_packet_fuzz_" + std::to_string(::getpid()) + ".bin");
        std::ofstream(path, std::ios::binary) << std::string(kFileBytes, 'f');
        return path;
    }();
    return file;
}

// The camera: a datagram socket on 127.0.0.1 that answers the first datagram
// it receives with every reply of the input, in order.
class Camera {
public:
    Camera() : fd_(pv::fuzzing::OpenLoopbackSocket(SOCK_DGRAM, &port_)) {}
    uint16_t port() const { return port_; }

    void Run(const std::vector<std::string_view>& replies, const std::function<void()>& client) {
        std::atomic<bool> done{false};
        std::thread answering([&] {
            bool answered = false;
            char scratch[1024];
            while (!done) {
                pollfd ready{fd_, POLLIN, 0};
                if (::poll(&ready, 1, 1) <= 0) {
                    continue;
                }
                sockaddr_in from{};
                socklen_t length = sizeof from;
                if (::recvfrom(fd_, scratch, sizeof scratch, 0, reinterpret_cast<sockaddr*>(&from),
                               &length) < 0 ||
                    answered) {
                    continue;
                }
                answered = true;
                for (const std::string_view reply : replies) {
                    ::sendto(fd_, reply.data(), reply.size(), 0,
                             reinterpret_cast<const sockaddr*>(&from), length);
                }
            }
        });
        client();
        done = true;
        answering.join();
        char scratch[1024];
        while (::recv(fd_, scratch, sizeof scratch, MSG_DONTWAIT) >= 0) {
        }
    }

private:
    uint16_t port_ = 0;
    int fd_ = -1;
};

// Whether the replies acknowledge the request and then every block in turn,
// as the transfer must see them to report the file written.
bool AcknowledgeEveryBlock(const std::vector<std::string_view>& replies) {
    uint16_t awaited = 0;
    for (const std::string_view reply : replies) {
        if (reply.size() > kReplyBytes) {
            continue;
        }
        const auto acked =
            AckedBlock(std::span(reinterpret_cast<const uint8_t*>(reply.data()), reply.size()));
        if (acked && *acked == awaited && ++awaited > kLastBlock) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Camera camera;
    const auto replies =
        pv::fuzzing::SplitReplies(std::string_view(reinterpret_cast<const char*>(data), size), 16);
    for (const std::string_view reply : replies) {
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(reply.data()),
                                             reply.size());
        if (const auto acked = AckedBlock(bytes)) {
            Check(bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == kOpAck);
            Check(*acked == (bytes[2] << 8 | bytes[3]));
        }
    }

    TftpWaits waits;
    waits.afterRequest = 0ms;
    waits.reply = 3ms;
    waits.requestTries = 1;
    waits.blockSends = 1;
    TftpOutcome outcome = TftpOutcome::NoReply;
    pv::fuzzing::QuickSleepsOnThisThread();
    camera.Run(replies, [&] {
        outcome = WriteFile({"127.0.0.1", camera.port()}, FirmwareFile(), waits);
    });
    if (outcome == TftpOutcome::Written) {
        Check(AcknowledgeEveryBlock(replies));
    }
    return 0;
}
