// A kit camera in download mode that takes a firmware file by TFTP as the
// family-0 cameras do: the write request (opcode 2, an empty file name,
// "octet") and every data packet arrive on its one port, and it answers from
// that port. It stores each block that comes in order, acknowledges a
// repeated block again without storing it, and ends the file at the first
// block shorter than 512 bytes. A new write request starts a new file.
//
// Faults on demand, each for the first arrival of one block (block 0 is the
// write request): the packet lost on the way, its acknowledgement lost,
// duplicated or late, or the packet lost while another address acknowledges
// it. Every datagram is recorded.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "datagram_responder.h"

namespace pv::testkit {

enum class TftpFault {
    LoseData,      // not stored, not acknowledged
    LoseAck,       // stored; the acknowledgement is lost
    DuplicateAck,  // stored; acknowledged twice at once
    LateAck,       // stored; acknowledged only when the next datagram (the resend) arrives
    ForeignAck,    // not stored; a second address acknowledges it
};

struct TftpReceiverConfig {
    std::string netns;  // empty: this namespace
    std::string address = "127.0.0.1";
    uint16_t port = 0;  // 0: a free port
    // Where the acknowledgements of ForeignAck come from.
    std::string foreignAddress = "127.0.0.2";
    // Every write request is answered with an error packet, as by a camera
    // that is not in download mode.
    bool refuseRequests = false;
};

// One datagram as it arrived.
struct TftpDatagram {
    uint16_t opcode = 0;
    uint16_t block = 0;  // data packets
    std::size_t size = 0;
};

class TftpReceiver {
public:
    explicit TftpReceiver(TftpReceiverConfig config = {});
    ~TftpReceiver();
    TftpReceiver(const TftpReceiver&) = delete;
    TftpReceiver& operator=(const TftpReceiver&) = delete;

    uint16_t port() const { return responder_->port(); }

    void InjectFault(TftpFault fault, uint16_t block);

    // The file of the last write request, as far as it came.
    std::vector<uint8_t> file() const;
    // The last block of the file has come.
    bool complete() const;
    std::vector<TftpDatagram> Datagrams() const;
    // Write requests that were not the 9-byte form (answered with an error).
    int refusedRequests() const;

private:
    void Answer(int socket, std::span<const uint8_t> datagram, const sockaddr_in& from);
    void TakeData(int socket, uint16_t block, std::span<const uint8_t> payload,
                  const sockaddr_in& from);
    void Acknowledge(int socket, uint16_t block, const sockaddr_in& to,
                     std::optional<TftpFault> fault);
    std::optional<TftpFault> TakeFault(uint16_t block);

    TftpReceiverConfig config_;
    mutable std::mutex mutex_;  // guards everything below
    std::map<uint16_t, TftpFault> faults_;
    std::vector<uint8_t> file_;
    bool complete_ = false;
    bool started_ = false;
    sockaddr_in client_{};
    uint16_t expected_ = 1;
    struct HeldAck {
        uint16_t block;
        sockaddr_in to;
    };
    std::optional<HeldAck> held_;
    std::vector<TftpDatagram> datagrams_;
    int refused_ = 0;
    std::atomic<int> foreignFd_{-1};
    std::unique_ptr<DatagramResponder> responder_;
};

}  // namespace pv::testkit
