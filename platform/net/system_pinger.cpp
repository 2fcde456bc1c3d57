/*
 * Checks whether an IPv4 host answers one echo request. Ping parses the address, then tries an
 * ICMP datagram socket; if that can be opened, its result is final, even when nobody answers. Only
 * when it cannot be opened does PingByProgram start the external program, watch it until a
 * deadline and read the answer from its exit status. An unusable address or a silent host gives
 * false, while a program that cannot be prepared or started raises PingError.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "pv/base/debug_log.h"
#include "pv/base/spawn_setup.h"
#include "pv/base/unique_fd.h"
#include "pv/net/pinger.h"

extern char** environ;

namespace pv::net {
namespace {

using Clock = std::chrono::steady_clock;

std::optional<in_addr> ParseIpv4(const std::string& text) {
    in_addr address{};
    // inet_pton takes only the full four-part decimal form, so short forms such as "10.1" are
    // turned away before either way of pinging is tried.
    if (::inet_pton(AF_INET, text.c_str(), &address) != 1) {
        return std::nullopt;
    }
    return address;
}

// One echo request over an ICMP datagram socket. The kernel fills in the
// identifier and hands this socket only the replies that carry it.
bool PingBySocket(int fd, const in_addr& target, Clock::time_point deadline) {
    static constexpr std::uint16_t kSequence = 1;
    std::array<std::uint8_t, sizeof(icmphdr) + 16> request{};
    icmphdr header{};
    header.type = ICMP_ECHO;
    // The checksum stays zero as well, because the kernel computes it for this kind of socket.
    header.un.echo.sequence = htons(kSequence);
    std::memcpy(request.data(), &header, sizeof header);
    // The text is exactly 16 characters, matching the space reserved behind the header; its
    // terminator is not copied.
    std::memcpy(request.data() + sizeof header, "pv-ping-request!", 16);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    if (::sendto(fd, request.data(), request.size(), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        return false;  // no route, a refused destination: nobody answers
    }
    std::array<std::uint8_t, 1500> reply{};
    for (;;) {
        // Worked out anew on each pass, so interrupts and unrelated packets cannot stretch the
        // wait past the deadline. Less than a whole millisecond left counts as expired.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_DONTWAIT returns to the timed poll if the packet is gone by now, where a blocking
        // read could wait past the deadline.
        const ssize_t got = ::recvfrom(fd, reply.data(), reply.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLength);
        // The cast to a signed type matters: compared as unsigned, a result of -1 would look like
        // a huge length and pass as a reply.
        if (got < static_cast<ssize_t>(sizeof(icmphdr))) {
            continue;  // an error report or a runt: keep waiting for the echo
        }
        icmphdr answer{};
        std::memcpy(&answer, reply.data(), sizeof answer);
        // A datagram socket delivers the reply without its IP header, so the ICMP header is at the
        // start of the buffer. The sender must be the target itself.
        if (answer.type == ICMP_ECHOREPLY && ntohs(answer.un.echo.sequence) == kSequence &&
            from.sin_addr.s_addr == target.s_addr) {
            return true;
        }
    }
}

}  // namespace

SystemPinger::SystemPinger(std::chrono::milliseconds bound, std::filesystem::path pingProgram)
    : bound_(std::max(bound, std::chrono::milliseconds(1))), pingProgram_(std::move(pingProgram)) {}

bool SystemPinger::Ping(std::string_view address) {
    const std::string text(address);
    const std::optional<in_addr> target = ParseIpv4(text);
    // Reset before the address is judged, so a refused text leaves None and not the way of an
    // earlier ping.
    lastWay_ = Way::None;
    if (!target) {
        return false;
    }
    base::UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (socket) {
        lastWay_ = Way::DatagramSocket;
        return PingBySocket(socket.get(), *target, Clock::now() + bound_);
    }
    // Most often the system's ping group range leaves this group out.
    base::DebugLine("ping", std::string("no ICMP datagram socket (") + std::strerror(errno) +
                                "), using the ping program");
    lastWay_ = Way::Program;
    return PingByProgram(text);
}

bool SystemPinger::PingByProgram(const std::string& address) {
    // Rounded up to whole seconds for the -W option: 200 ms gives 1 and 1500 ms gives 2.
    const auto seconds =
        std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(bound_).count());
    // The address is a checked dotted IPv4 text and comes after "--", so it
    // can never be taken as an option.
    std::vector<std::string> arguments = {pingProgram_.filename().string(), "-n", "-q",   "-c1",
                                          "-W" + std::to_string(seconds),   "--", address};
    base::SpawnSetup setup;
    if (!setup.DiscardStandardStreams() || !setup.Prepare()) {
        throw PingError(ENOMEM, "the ping program could not be prepared");
    }
    std::vector<char*> argv;
    // argv points into the strings of `arguments`, so that vector must stay unchanged until the
    // program has been started. The null pointer added afterwards ends the list.
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself and does not report it through errno. A program
    // name without a slash is searched for in PATH.
    const int error = posix_spawnp(&pid, pingProgram_.c_str(), setup.actions(), setup.attr(),
                                   argv.data(), environ);
    if (error != 0) {
        throw PingError(
            error, std::string("the ping program could not be started: ") + std::strerror(error));
    }
    // The program waits for its reply at most its -W seconds; one more
    // second covers its start. Past that it is stopped.
    const auto deadline = Clock::now() + std::chrono::seconds(seconds + 1);
    // Looks every 5 ms whether the program has ended, without blocking, so that the deadline can
    // be enforced. With a bound of 1500 ms the program gets 2 seconds and the loop 3.
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // Exit status 0 counts as an answer; any other status, or an end by a signal, counts
            // as none.
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        // The child's status cannot be collected, for example because it was already reaped
        // elsewhere, so the result is unknown and counts as no answer.
        if (done < 0 && errno != EINTR) {
            return false;
        }
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            // A killed child stays a zombie until it is waited for. This wait may block, but
            // SIGKILL cannot be caught or ignored.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace pv::net
