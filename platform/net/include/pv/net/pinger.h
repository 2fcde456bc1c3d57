// Asks whether a host answers an ICMP echo request. The wizard uses it to
// tell a free address from a taken one and to wait for a restarted camera;
// only "answered or not" matters to it. Each ping is bounded.
#pragma once

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pv::net {

// A ping that could not be made at all (no socket and no ping program):
// the number is the system's error code.
class PingError : public std::runtime_error {
public:
    PingError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

class Pinger {
public:
    virtual ~Pinger() = default;
    // True when `address` (dotted IPv4) answered within the bound. A text
    // that is no IPv4 address gets no answer. Throws PingError when no
    // ping could be sent.
    virtual bool Ping(std::string_view address) = 0;
};

// Pings through an ICMP datagram socket; where the system refuses those to
// this process's group, runs the ping program with direct arguments
// ("-c1 -W1", never through a shell). One echo request, waited for at most
// `bound` (the program gets its own whole seconds, at least one).
class SystemPinger : public Pinger {
public:
    explicit SystemPinger(std::chrono::milliseconds bound = std::chrono::seconds(1),
                          std::filesystem::path pingProgram = "ping");
    bool Ping(std::string_view address) override;

    // Which way the last ping went (for tests and the debug output).
    enum class Way { None, DatagramSocket, Program };
    Way LastWay() const { return lastWay_; }

private:
    bool PingByProgram(const std::string& address);

    std::chrono::milliseconds bound_;
    std::filesystem::path pingProgram_;
    Way lastWay_ = Way::None;
};

}  // namespace pv::net
