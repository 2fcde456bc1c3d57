/*
 * Sets up a pair of network namespaces through a script and opens sockets inside them. NetnsPair
 * runs the script with "up", keeps the names and addresses it prints, and runs "down" with the
 * same id when destroyed. ScopedNetns moves the calling thread into a namespace for the length of
 * a scope, and the socket helpers rely on it to return descriptors that stay usable outside.
 */
#include "netns_pair.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

namespace pv::testkit {

std::string NetnsScript() {
    const char* source = std::getenv("PV_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/scripts/netns-pair.sh";
}

NetnsPair::NetnsPair() {
    std::random_device random;
    // The process id and a random number keep the names of test programs running at the same time
    // apart.
    id_ = std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000000u);
    const ProgramResult up = RunForOutput({NetnsScript(), "up", id_});
    if (up.exitCode != 0) {
        throw std::runtime_error("netns-pair.sh up failed");
    }
    std::map<std::string, std::string> values;
    std::istringstream lines(up.output);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first "=", so a value may contain more of them. Lines without one are
        // skipped.
        if (const size_t eq = line.find('='); eq != std::string::npos) {
            values[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    nsA_ = values["NS_A"];
    nsB_ = values["NS_B"];
    ifA_ = values["IF_A"];
    ifB_ = values["IF_B"];
    addrA_ = values["ADDR_A"];
    addrB_ = values["ADDR_B"];
    broadcast_ = values["BROADCAST"];
}

NetnsPair::~NetnsPair() {
    Run({NetnsScript(), "down", id_});
}

bool NetnsPair::AddAddressB(const std::string& address) const {
    return Run({"ip", "-n", nsB_, "addr", "add", address + "/24", "dev", ifB_}) == 0;
}

ScopedNetns::ScopedNetns(const std::string& name) {
    original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    // setns moves only the calling thread, so the object must be destroyed on the thread that made
    // it. It is tried last, so after any failure the thread is still where it was.
    const bool ok = original_ >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (target >= 0) {
        ::close(target);
    }
    // A constructor that throws gets no destructor call, so the saved descriptor is closed here.
    if (!ok) {
        if (original_ >= 0) {
            ::close(original_);
        }
        throw std::runtime_error("cannot enter network namespace " + name);
    }
}

ScopedNetns::~ScopedNetns() {
    if (::setns(original_, CLONE_NEWNET) != 0) {
        std::abort();  // a thread left in a test namespace would escape the guard's checks
    }
    ::close(original_);
}

namespace {

// A socket of `type` inside namespace `name`, bound to `at` (a stream socket
// also listening with `backlog`); the port it got goes to boundPort. -1 when
// a step failed.
int BoundSocketIn(const std::string& name, int type, sockaddr_in at, int backlog,
                  uint16_t& boundPort) {
    // A socket keeps the namespace it was created in, so it still works there after the thread has
    // gone back. Failing to enter throws instead of returning -1.
    ScopedNetns inside(name);
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    const int on = 1;
    socklen_t length = sizeof at;
    if (fd < 0 ||
        (type == SOCK_STREAM && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, backlog) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    // getsockname has overwritten the requested address, so a request for port 0 reports the port
    // the kernel picked.
    boundPort = ntohs(at.sin_port);
    return fd;
}

}  // namespace

int OpenUdpReceiverIn(const std::string& name, uint16_t& port) {
    // The zeroed address and port mean every local address and a port chosen by the kernel.
    sockaddr_in any{};
    any.sin_family = AF_INET;
    return BoundSocketIn(name, SOCK_DGRAM, any, 0, port);
}

int OpenTcpListenerIn(const std::string& name, const std::string& address, uint16_t port,
                      int backlog, uint16_t& boundPort) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    // Unparsable text fails before the namespace is entered and leaves boundPort untouched.
    if (::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) {
        return -1;
    }
    return BoundSocketIn(name, SOCK_STREAM, at, backlog, boundPort);
}

}  // namespace pv::testkit
