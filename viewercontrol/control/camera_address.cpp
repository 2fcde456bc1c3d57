#include "viewercontrol/control/camera_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace pv::viewercontrol {

std::string ResolveCameraAddress(std::string_view name) {
    const std::string text(name);
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    std::string dotted = "0.0.0.0";
    if (text.empty() || ::getaddrinfo(text.c_str(), nullptr, &hints, &list) != 0) {
        return dotted;
    }
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        char buffer[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, buffer, sizeof buffer) != nullptr) {
            // Each address overwrites the one before, so the last remains.
            dotted = buffer;
        }
    }
    ::freeaddrinfo(list);
    return dotted;
}

}  // namespace pv::viewercontrol
