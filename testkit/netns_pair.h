// Test access to scripts/netns-pair.sh: a pair of network namespaces joined
// by a veth pair, made on construction and removed on destruction, and a
// guard that runs the calling thread inside one of them. The network guard
// lets a thread inside such a namespace reach the pair's addresses,
// broadcast and multicast; nothing of it leaves the machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "child_process.h"

namespace pv::testkit {

class NetnsPair {
public:
    NetnsPair();  // throws std::runtime_error when the pair cannot be made
    ~NetnsPair();
    NetnsPair(const NetnsPair&) = delete;
    NetnsPair& operator=(const NetnsPair&) = delete;

    const std::string& nameA() const { return nsA_; }
    const std::string& nameB() const { return nsB_; }
    const std::string& interfaceA() const { return ifA_; }
    const std::string& interfaceB() const { return ifB_; }
    const std::string& addressA() const { return addrA_; }
    const std::string& addressB() const { return addrB_; }
    const std::string& broadcast() const { return broadcast_; }
    const std::string& id() const { return id_; }

    // Gives namespace B's interface one more address of the pair's network
    // (dotted); false when `ip` refused it.
    bool AddAddressB(const std::string& address) const;

private:
    std::string id_, nsA_, nsB_, ifA_, ifB_, addrA_, addrB_, broadcast_;
};

// Moves the calling thread into the named namespace until destruction.
class ScopedNetns {
public:
    explicit ScopedNetns(const std::string& name);
    ~ScopedNetns();
    ScopedNetns(const ScopedNetns&) = delete;
    ScopedNetns& operator=(const ScopedNetns&) = delete;

private:
    int original_ = -1;
};

// Path of scripts/netns-pair.sh in the source tree (from PV_SOURCE_DIR).
std::string NetnsScript();

// A datagram socket inside namespace `name`, bound to every address there and
// a free port, which goes to `port`: the caller closes it. -1 when it could
// not be made.
int OpenUdpReceiverIn(const std::string& name, uint16_t& port);

// A listening TCP socket inside namespace `name`, bound to `address` (a
// dotted address of that namespace) and `port` (0: a free one); the port it
// got goes to boundPort. The caller closes it. -1 when it could not be made.
int OpenTcpListenerIn(const std::string& name, const std::string& address, uint16_t port,
                      int backlog, uint16_t& boundPort);

}  // namespace pv::testkit
