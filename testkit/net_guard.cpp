// Linked into every test program that talks to the network: replaces
// connect, sendto, sendmsg and sendmmsg with versions that first check the
// destination (net_guard_policy.h) and abort the test with a clear message
// when it lies outside loopback and the tests' own network namespaces, and
// getaddrinfo with one that refuses names a name server would be asked. The
// real calls are reached through dlsym(RTLD_NEXT), which also keeps the
// sanitizers' own wrappers in the chain.
#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "net_guard_policy.h"

namespace {

using pv::testkit::CurrentNamespace;
using pv::testkit::RefusalReason;

[[noreturn]] void Refuse(const char* call, const std::string& reason) {
    const std::string text = std::string("pv_net_guard: ") + call + " to " + reason +
                             " refused: tests may only reach 127.0.0.0/8 or the network "
                             "namespaces they made themselves\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
    std::abort();
}

void Check(const char* call, const sockaddr* address, socklen_t length) {
    if (address == nullptr) {
        return;
    }
    // Loopback and local sockets are decided without looking at namespaces.
    std::string reason = RefusalReason(address, length, pv::testkit::Where::InitialNamespace);
    if (reason.empty()) {
        return;
    }
    if (RefusalReason(address, length, CurrentNamespace()).empty()) {
        return;
    }
    Refuse(call, reason);
}

template <typename Fn>
Fn Real(const char* name) {
    void* symbol = ::dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        Refuse(name, "an unknown place (the real call was not found)");
    }
    return reinterpret_cast<Fn>(symbol);
}

}  // namespace

extern "C" {

int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
    using Fn = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    static const Fn real = Real<Fn>("getaddrinfo");
    switch (pv::testkit::ClassifyLookup(node)) {
        case pv::testkit::Lookup::Allow:
            break;
        case pv::testkit::Lookup::NotFound:
            return EAI_NONAME;
        case pv::testkit::Lookup::Refuse:
            Refuse("getaddrinfo", std::string("a name server (lookup of \"") + node + "\")");
    }
    return real(node, service, hints, result);
}

int connect(int fd, const sockaddr* address, socklen_t length) {
    using Fn = int (*)(int, const sockaddr*, socklen_t);
    static const Fn real = Real<Fn>("connect");
    Check("connect", address, length);
    return real(fd, address, length);
}

ssize_t sendto(int fd, const void* data, size_t size, int flags, const sockaddr* address,
               socklen_t length) {
    using Fn = ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t);
    static const Fn real = Real<Fn>("sendto");
    Check("sendto", address, length);
    return real(fd, data, size, flags, address, length);
}

ssize_t sendmsg(int fd, const msghdr* message, int flags) {
    using Fn = ssize_t (*)(int, const msghdr*, int);
    static const Fn real = Real<Fn>("sendmsg");
    if (message != nullptr) {
        Check("sendmsg", static_cast<const sockaddr*>(message->msg_name), message->msg_namelen);
    }
    return real(fd, message, flags);
}

int sendmmsg(int fd, mmsghdr* messages, unsigned int count, int flags) {
    using Fn = int (*)(int, mmsghdr*, unsigned int, int);
    static const Fn real = Real<Fn>("sendmmsg");
    for (unsigned int i = 0; messages != nullptr && i < count; ++i) {
        Check("sendmmsg", static_cast<const sockaddr*>(messages[i].msg_hdr.msg_name),
              messages[i].msg_hdr.msg_namelen);
    }
    return real(fd, messages, count, flags);
}

}  // extern "C"
