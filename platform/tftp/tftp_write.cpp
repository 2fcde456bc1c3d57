/*
 * Sends a file over UDP in lockstep: one packet goes out, and the next waits for its
 * acknowledgement. WriteFile opens the file, lets Request get the write accepted as block 0, then
 * reads, sends and awaits block after block on the same Link. Link owns the socket and the
 * camera's address, and Await turns what arrives into an AckWait that its two callers judge
 * differently. Open has to succeed before Send and Await, because it makes the socket and notes
 * the address that replies are checked against.
 */
#include "pv/tftp/tftp_write.h"

#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <thread>
#include <utility>

#include "pv/base/debug_log.h"
#include "pv/net/socket_client.h"

namespace pv::tftp {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

enum class AckWait { Acked, TimedOut, TooLong, NotAck, Failed, Stopped };

// The longest slice of a wait, so a stop request is seen soon.
constexpr microseconds kWaitSlice{100000};

// One socket to the camera and the camera's address, for the replies.
class Link {
public:
    Link(const TftpTarget& target, std::chrono::milliseconds replyWait, std::stop_token stop)
        : target_(target), replyWait_(replyWait), stop_(std::move(stop)) {}
    ~Link() { socket_.CloseConnection(); }

    bool Open() {
        socket_.CloseConnection();
        if (socket_.CreateUDPSocket(0, target_.port, target_.host.c_str(), nullptr) != 0) {
            return false;
        }
        // Kept now because Await asks GetPeerAddress again after a receive, where it stands for
        // the sender.
        camera_ = socket_.GetPeerAddress().sin_addr;
        return true;
    }

    bool Send(const Bytes& packet) {
        int length = static_cast<int>(packet.size());
        return socket_.SendTo(reinterpret_cast<const char*>(packet.data()), length) == 0 &&
               length == static_cast<int>(packet.size());
    }

    // Waits for the acknowledgement of `block` from the camera. Datagrams of
    // other senders and acknowledgements of other blocks are passed over; a
    // datagram too long for the reply buffer ends the wait only when
    // `tooLongEnds`, else it is passed over too.
    AckWait Await(uint16_t block, bool tooLongEnds) {
        // Fixed once for the whole wait, so passed-over datagrams cannot prolong it.
        const Clock::time_point deadline = Clock::now() + replyWait_;
        std::array<char, kReplyBytes> reply{};
        for (;;) {
            if (stop_.stop_requested()) {
                return AckWait::Stopped;
            }
            const auto left =
                std::chrono::duration_cast<microseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return AckWait::TimedOut;
            }
            // With 250000 microseconds left the waits are about 100000, 100000 and 50000, and the
            // stop request is looked at between them.
            const long slice = static_cast<long>(std::min<int64_t>(left, kWaitSlice.count()));
            if (socket_.WaitForReceive(slice / 1000000, slice % 1000000) != 0) {
                continue;
            }
            // Set anew for each receive: it goes in as the room in the buffer and is read below as
            // the size of the datagram.
            int length = static_cast<int>(reply.size());
            const int rc = socket_.ReceiveFrom(reply, length, 0);
            if (rc == net::kSocketCallFailed) {
                if (tooLongEnds) {
                    return AckWait::TooLong;
                }
                continue;
            }
            if (rc != net::kSocketOk) {
                return AckWait::Failed;
            }
            // Only the address is compared, not the port, so an acknowledgement sent from a port
            // other than 69 still counts.
            if (socket_.GetPeerAddress().sin_addr.s_addr != camera_.s_addr) {
                base::DebugLine("Pictavox", "TFTP: a datagram from another address passed over");
                continue;
            }
            const auto bytes = std::span<const uint8_t>(
                reinterpret_cast<const uint8_t*>(reply.data()), static_cast<std::size_t>(length));
            const std::optional<uint16_t> acked = AckedBlock(bytes);
            if (!acked) {
                return AckWait::NotAck;
            }
            if (*acked == block) {
                return AckWait::Acked;
            }
            // A duplicated or late acknowledgement of an earlier block.
        }
    }

private:
    // A reference: the target has to outlive the Link, as WriteFile's parameter does.
    const TftpTarget& target_;
    std::chrono::milliseconds replyWait_;
    std::stop_token stop_;
    net::SocketClient socket_;
    in_addr camera_{};
};

// Sends the write request until the camera acknowledges it.
std::optional<TftpOutcome> Request(Link& link, const TftpWaits& waits) {
    const Bytes request = WriteRequest();
    // The last attempt decides: a refusal followed by two timeouts ends as NoReply, and zero tries
    // give NoReply with nothing sent.
    TftpOutcome last = TftpOutcome::NoReply;
    for (int attempt = 0; attempt < waits.requestTries; ++attempt) {
        if (!link.Open()) {
            return TftpOutcome::NoSocket;
        }
        if (!link.Send(request)) {
            return TftpOutcome::SendFailed;
        }
        // Comes on top of the reply wait: with the defaults an unanswered request takes 3 x (100
        // ms + 10 s) = 30.3 s.
        std::this_thread::sleep_for(waits.afterRequest);
        switch (link.Await(0, true)) {
            case AckWait::Acked:
                return std::nullopt;
            case AckWait::TimedOut:
                last = TftpOutcome::NoReply;
                break;
            case AckWait::TooLong:
            case AckWait::NotAck:
                last = TftpOutcome::Refused;
                break;
            case AckWait::Failed:
                return TftpOutcome::NoReply;
            case AckWait::Stopped:
                return TftpOutcome::Stopped;
        }
    }
    return last;
}

}  // namespace

std::optional<int32_t> TftpErrorCode(TftpOutcome outcome) {
    switch (outcome) {
        case TftpOutcome::FileUnreadable:
            return 1;
        case TftpOutcome::NoSocket:
            return 12;
        case TftpOutcome::SendFailed:
            return 14;
        case TftpOutcome::NoReply:
            return 15;
        case TftpOutcome::TimedOut:
        case TftpOutcome::Stopped:
            return 25;
        case TftpOutcome::Refused:
            return 26;
        case TftpOutcome::Written:
            break;
    }
    return std::nullopt;
}

TftpOutcome WriteFile(const TftpTarget& target, const std::filesystem::path& file,
                      const TftpWaits& waits, const TftpWatch& watch) {
    // Opened before anything is sent, so a missing file does not leave the
    // camera waiting for a transfer.
    const FilePtr in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        return TftpOutcome::FileUnreadable;
    }
    Link link(target, waits.reply, watch.stop);
    if (const std::optional<TftpOutcome> failed = Request(link, waits)) {
        return *failed;
    }
    std::array<uint8_t, kBlockBytes> chunk{};
    uint16_t block = 0;
    std::uint64_t acknowledged = 0;
    for (;;) {
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), in.get());
        // A short read is either the end of the file or an error; without the ferror test a failed
        // read would go out as a short final block and look like a finished file.
        if (n < chunk.size() && std::ferror(in.get())) {
            return TftpOutcome::FileUnreadable;
        }
        // Data starts at block 1, since 0 acknowledged the request. The number after 65535 is 0
        // again, which files of 65535 x 512 = 33553920 bytes or more reach; `acknowledged` goes on
        // counting in 64 bits.
        block = NextBlock(block);
        const Bytes packet = DataPacket(block, std::span<const uint8_t>(chunk.data(), n));
        bool acked = false;
        // A resend repeats the same packet; the file is not read again until this block is
        // acknowledged.
        for (int send = 0; send < waits.blockSends && !acked; ++send) {
            if (!link.Send(packet)) {
                return TftpOutcome::SendFailed;
            }
            switch (link.Await(block, false)) {
                case AckWait::Acked:
                    acked = true;
                    break;
                case AckWait::TimedOut:
                case AckWait::TooLong:
                    break;
                case AckWait::NotAck:
                    return TftpOutcome::Refused;
                case AckWait::Failed:
                    return TftpOutcome::NoReply;
                case AckWait::Stopped:
                    return TftpOutcome::Stopped;
            }
        }
        if (!acked) {
            return TftpOutcome::TimedOut;
        }
        acknowledged += n;
        if (watch.acked) {
            watch.acked(acknowledged);
        }
        // A block under 512 bytes ends the transfer: 1300 bytes go as 512, 512 and 276, while 1024
        // bytes need a third, empty block, and an empty file is one empty block.
        if (n < chunk.size()) {
            return TftpOutcome::Written;
        }
    }
}

}  // namespace pv::tftp
