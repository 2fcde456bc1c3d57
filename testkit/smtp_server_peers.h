// Real SMTP servers from Debian's packages, started by a test on a free
// loopback port from a temporary folder and stopped with the object:
// - aiosmtpd (python3-aiosmtpd) with a handler that checks AUTH LOGIN
//   credentials and stores every message it accepts, parsed by Python's
//   email package, so a test sees the message as a mail reader would;
// - postfix's smtp-sink with its fault options (a 4xx or 5xx to a command, a
//   dropped connection) and its message dump.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "peer_process.h"

namespace pv::testkit {

// A message as aiosmtpd received it (after dot-unstuffing) and as Python's
// email parser read it.
struct ReceivedMail {
    struct Part {
        std::string contentType;
        std::string fileName;  // empty when the part names none
        std::string payload;   // the decoded content
    };
    std::string raw;
    std::string mailFrom;
    std::vector<std::string> recipients;
    std::string login;  // the login name of the session, empty without one
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<Part> parts;           // the leaf parts, in order
    std::vector<std::string> defects;  // what the parser found wrong

    std::optional<std::string> header(const std::string& name) const;
};

// A loopback address of this process's own (127.25.x.y), so that servers on
// port 25 of parallel tests never meet.
std::string PrivateLoopbackAddress();

class AiosmtpdPeer {
public:
    static constexpr const char* kPython = "/usr/bin/python3";

    struct Options {
        std::string login;  // the one account AUTH LOGIN accepts
        std::string password;
        bool loginRequired = true;  // MAIL without a login is refused (530)
        // Empty: a free port on 127.0.0.1. Otherwise this loopback address
        // and `port` (for a client that only speaks to port 25).
        std::string host = {};
        int port = 0;
    };

    explicit AiosmtpdPeer(Options options);
    bool started() const { return started_; }
    int port() const { return process_.port(); }
    const std::string& host() const { return host_; }
    // The n-th message accepted (from 1), waited for within the bound.
    std::optional<ReceivedMail> waitForMail(int n, std::chrono::milliseconds bound) const;
    // Every AUTH attempt so far: "<login name> ok" or "<login name> refused".
    std::vector<std::string> authAttempts() const;

private:
    TempFolder dir_;
    PeerProcess process_;
    std::string host_ = "127.0.0.1";
    bool started_ = false;
};

class SmtpSinkPeer {
public:
    static constexpr const char* kProgram = "/usr/sbin/smtp-sink";

    // `faultOptions` as smtp-sink takes them, e.g. {"-r", "RCPT"} for a 4xx
    // to RCPT, {"-f", "DATA"} for a 5xx to DATA, {"-q", "RCPT"} to drop the
    // connection after RCPT.
    explicit SmtpSinkPeer(std::vector<std::string> faultOptions = {});
    // On a given loopback address and port (port 25 for the control's mailer).
    SmtpSinkPeer(std::vector<std::string> faultOptions, const std::string& host, int port);
    bool started() const { return started_; }
    int port() const { return process_.port(); }
    // The message dumps written so far (one file per accepted message).
    std::vector<std::string> dumps() const;

private:
    TempFolder dir_;
    PeerProcess process_;
    bool started_ = false;
};

}  // namespace pv::testkit
