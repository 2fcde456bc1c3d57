// Which destinations a test program may reach: loopback (127.0.0.0/8, ::1),
// local sockets, and - only from a thread that runs inside one of the
// network namespaces the tests made themselves - the namespaces' own
// addresses. Everything else is refused, so no test can send a packet to a
// private or public network by mistake.
#pragma once

#include <sys/socket.h>

#include <string>

namespace pv::testkit {

// Name prefix of the network namespaces that scripts/netns-pair.sh makes.
inline constexpr const char* kTestNetnsPrefix = "pvt";

// The address range used inside those namespaces.
inline constexpr unsigned kTestNetnsNet = 0x0AD50000u;   // 10.213.0.0
inline constexpr unsigned kTestNetnsMask = 0xFFFF0000u;  // /16

enum class Where { InitialNamespace, TestNamespace };

// An empty text when the destination is allowed, else why it is not. A null
// address (a send on a connected socket) is allowed: its connect was checked.
std::string RefusalReason(const sockaddr* address, socklen_t length, Where where);

// Where the calling thread runs.
Where CurrentNamespace();

// What a name lookup may do. The resolver's queries to a name server are
// sent from inside the C library, past the guarded calls, so lookups are
// checked by name: numeric addresses, "localhost" and the names of
// /etc/hosts are answered on this machine; names under the reserved domain
// "invalid" are answered "not found" at once; any other name would ask a
// name server and is refused.
enum class Lookup { Allow, NotFound, Refuse };
Lookup ClassifyLookup(const char* name);

}  // namespace pv::testkit
