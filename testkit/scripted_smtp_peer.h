// A scripted SMTP server on 127.0.0.1 for the client's reply table: it
// greets, answers each command line by the command's first word (letter
// case ignored) with the reply the test set, collects message data after a
// 354 up to the line ".", and records every line it received. Commands
// without a reply of their own get those of a willing server (EHLO 250,
// AUTH 502, MAIL and RCPT 250, DATA 354, "." 250, QUIT 221 and close,
// anything else 500).
//
// A reply can also close the connection, stay silent, come again and again
// without end (a server that trickles continuation lines), or bring
// follow-up replies that answer the next lines whatever they hold (an AUTH
// dialogue).
// Connections are served one after the other on a thread of the peer's own
// until stop() or destruction.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "loopback_listener.h"

namespace pv::testkit {

struct SmtpReply {
    std::string bytes;                        // sent as given, e.g. "250 OK\r\n"
    bool closeAfter = false;                  // close the connection after sending
    std::vector<std::string> followUps = {};  // replies to the next lines, in order
    // Above 0: the bytes are sent again after every such pause, until the
    // client goes or the peer stops.
    std::chrono::milliseconds repeatEvery{0};
};

// A reply that closes the connection without a word.
SmtpReply DropConnection();
// A reply that sends nothing and waits.
SmtpReply Silence();
// A reply that never ends: `line` (a continuation line such as
// "220-wait\r\n") every `every`.
SmtpReply Trickle(std::string line, std::chrono::milliseconds every);

class ScriptedSmtpPeer {
public:
    // On 127.0.0.1 and a free port, or on the loopback address and port
    // given (port 25 of an address of PrivateLoopbackAddress() for the image
    // control's mailer).
    ScriptedSmtpPeer();
    ScriptedSmtpPeer(const std::string& host, uint16_t port);
    ~ScriptedSmtpPeer();
    ScriptedSmtpPeer(const ScriptedSmtpPeer&) = delete;
    ScriptedSmtpPeer& operator=(const ScriptedSmtpPeer&) = delete;

    static constexpr const char* kHost = "127.0.0.1";
    uint16_t port() const { return listener_.port(); }

    // The greeting; empty bytes greet with nothing.
    void setGreeting(SmtpReply greeting);
    // The replies to a command ("EHLO", "AUTH", ".", ...): used in order, the
    // last one again for every later use.
    void script(const std::string& command, std::vector<SmtpReply> replies);

    // Every line received (with its line end), message data excluded.
    std::vector<std::string> lines() const;
    // The message data of every transaction, as received (dot-stuffing
    // included), without the final ".".
    std::vector<std::string> messages() const;
    int connectionCount() const { return connections_; }
    bool waitForLine(const std::string& prefix, std::chrono::milliseconds timeout) const;

    void stop();

private:
    void acceptLoop();
    void serve(int fd);
    bool sendReply(int fd, const SmtpReply& reply, std::deque<std::string>& followUps);
    SmtpReply replyFor(const std::string& command);

    LoopbackListener listener_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    SmtpReply greeting_{"220 kit ESMTP\r\n"};
    std::map<std::string, std::vector<SmtpReply>> scripts_;
    std::map<std::string, size_t> used_;
    std::vector<std::string> lines_;
    std::vector<std::string> messages_;
    std::thread acceptor_;
};

}  // namespace pv::testkit
