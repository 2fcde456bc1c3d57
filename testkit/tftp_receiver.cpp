/*
 * Plays the receiving end of a TFTP upload on sockets owned by a DatagramResponder. Each arriving
 * datagram goes to Answer, which records it, releases a held acknowledgement, and then starts a
 * new file or passes the payload to TakeData. The tests' calls and Answer share the transfer state
 * under one mutex; TakeFault, Acknowledge and TakeData take no lock and rely on Answer holding it.
 */
#include "tftp_receiver.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace pv::testkit {

namespace {

constexpr uint16_t kWriteRequest = 2;
constexpr uint16_t kData = 3;
constexpr uint16_t kAck = 4;
constexpr uint16_t kError = 5;
constexpr std::size_t kBlock = 512;

uint16_t U16(std::span<const uint8_t> bytes, std::size_t at) {
    // The high byte comes first: bytes 1 and 2 give 258. The caller must make sure that at + 1 is
    // inside the span.
    return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

std::vector<uint8_t> Packet(uint16_t opcode, uint16_t number) {
    return {static_cast<uint8_t>(opcode >> 8), static_cast<uint8_t>(opcode & 0xFF),
            static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number & 0xFF)};
}

bool SameSender(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// The camera's form of the request: opcode 2, no file name, "octet".
bool IsCameraRequest(std::span<const uint8_t> d) {
    static constexpr uint8_t kForm[] = {0, 2, 0, 'o', 'c', 't', 'e', 't', 0};
    // The size is compared first because std::equal reads as many bytes of kForm as d holds.
    return d.size() == sizeof kForm && std::equal(d.begin(), d.end(), kForm);
}

uint32_t AddressOf(const std::string& text) {
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1) {
        throw std::runtime_error("kit TFTP receiver: bad address " + text);
    }
    return a.s_addr;
}

}  // namespace

TftpReceiver::TftpReceiver(TftpReceiverConfig config) : config_(std::move(config)) {
    const uint32_t address = AddressOf(config_.address);
    const uint32_t foreign = AddressOf(config_.foreignAddress);
    // Created last, because its callbacks use the other members.
    responder_ = std::make_unique<DatagramResponder>(
        config_.netns,
        [this, address, foreign] {
            // Both sockets are made here, inside the namespace.
            foreignFd_ = BoundDatagramSocket(foreign, 0, false);
            return foreignFd_ < 0 ? -1 : BoundDatagramSocket(address, config_.port, true);
        },
        [this](int socket, std::span<const uint8_t> d, const sockaddr_in& from) {
            Answer(socket, d, from);
        });
}

TftpReceiver::~TftpReceiver() {
    // The responder goes before the descriptor is closed, since its callback sends on foreignFd_.
    responder_.reset();
    if (foreignFd_ >= 0) {
        ::close(foreignFd_);
    }
}

void TftpReceiver::InjectFault(TftpFault fault, uint16_t block) {
    std::lock_guard lock(mutex_);
    // One fault is kept per block; a second one for the same block replaces the first.
    faults_[block] = fault;
}

std::vector<uint8_t> TftpReceiver::file() const {
    std::lock_guard lock(mutex_);
    return file_;
}

bool TftpReceiver::complete() const {
    std::lock_guard lock(mutex_);
    return complete_;
}

std::vector<TftpDatagram> TftpReceiver::Datagrams() const {
    std::lock_guard lock(mutex_);
    return datagrams_;
}

int TftpReceiver::refusedRequests() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

std::optional<TftpFault> TftpReceiver::TakeFault(uint16_t block) {
    const auto it = faults_.find(block);
    if (it == faults_.end()) {
        return std::nullopt;
    }
    const TftpFault fault = it->second;
    // A fault is used up here, so the resend of the same block is handled normally.
    faults_.erase(it);
    return fault;
}

void TftpReceiver::Acknowledge(int socket, uint16_t block, const sockaddr_in& to,
                               std::optional<TftpFault> fault) {
    const std::vector<uint8_t> ack = Packet(kAck, block);
    if (fault == TftpFault::LoseAck) {
        return;
    }
    if (fault == TftpFault::LateAck) {
        // One slot is enough: Answer empties it before it handles the next datagram.
        held_ = HeldAck{block, to};
        return;
    }
    SendDatagram(socket, ack, to);
    if (fault == TftpFault::DuplicateAck) {
        SendDatagram(socket, ack, to);
    }
}

void TftpReceiver::Answer(int socket, std::span<const uint8_t> d, const sockaddr_in& from) {
    std::lock_guard lock(mutex_);
    TftpDatagram seen{d.size() >= 2 ? U16(d, 0) : uint16_t{0}, 0, d.size()};
    if (seen.opcode == kData && d.size() >= 4) {
        seen.block = U16(d, 2);
    }
    datagrams_.push_back(seen);
    // Any datagram from any sender releases the held acknowledgement. After LateAck on block 3,
    // the resend of block 3 draws two: the held one here, then the one for a repeated block in
    // TakeData.
    if (held_) {
        SendDatagram(socket, Packet(kAck, held_->block), held_->to);
        held_.reset();
    }
    if (seen.opcode == kWriteRequest) {
        // A refused request leaves a transfer in progress untouched.
        if (!IsCameraRequest(d) || config_.refuseRequests) {
            ++refused_;
            SendDatagram(socket, Packet(kError, 4), from);
            return;
        }
        const std::optional<TftpFault> fault = TakeFault(0);
        // The request is dropped before any state changes, so the previous file stays readable
        // until a request is accepted.
        if (fault == TftpFault::LoseData || fault == TftpFault::ForeignAck) {
            return;
        }
        file_.clear();
        complete_ = false;
        started_ = true;
        client_ = from;
        expected_ = 1;
        Acknowledge(socket, 0, from, fault);
        return;
    }
    // The port must match as well as the address, so data from another socket on the same host is
    // recorded but not stored.
    if (seen.opcode == kData && d.size() >= 4 && started_ && SameSender(from, client_)) {
        TakeData(socket, seen.block, d.subspan(4), from);
    }
}

void TftpReceiver::TakeData(int socket, uint16_t block, std::span<const uint8_t> payload,
                            const sockaddr_in& from) {
    if (block == expected_ && !complete_) {
        const std::optional<TftpFault> fault = TakeFault(block);
        if (fault == TftpFault::LoseData) {
            return;
        }
        // expected_ stays as it is, so the resend is stored as if it were the first arrival.
        if (fault == TftpFault::ForeignAck) {
            SendDatagram(foreignFd_, Packet(kAck, block), from);
            return;
        }
        file_.insert(file_.end(), payload.begin(), payload.end());
        // A file of 1024 bytes therefore needs a third, empty block to end it.
        complete_ = payload.size() < kBlock;
        // Block numbers wrap from 65535 to 0, and the cast in the comparison below likewise turns
        // 0 - 1 into 65535.
        expected_ = static_cast<uint16_t>(expected_ + 1U);
        Acknowledge(socket, block, from, fault);
    } else if (block == static_cast<uint16_t>(expected_ - 1U)) {
        // A block sent again: its acknowledgement was lost or late.
        SendDatagram(socket, Packet(kAck, block), from);
    }
}

}  // namespace pv::testkit
