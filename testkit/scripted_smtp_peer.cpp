/*
 * Plays the server side of an SMTP conversation, one received line at a time. A single thread
 * accepts a connection, serves it to its end and closes it before taking the next. serve() cuts
 * the received bytes into lines and treats each one as message data, as the cue for a queued
 * follow-up, or as a command to look up in the scripts. The greeting, the scripts and the records
 * are shared with the test's threads under mutex_, and each new record wakes waitForLine().
 */
#include "scripted_smtp_peer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace pv::testkit {
namespace {

// A client that keeps silent is waited for longer than any test waits for
// a client's own bound; stop() ends the wait at once.
constexpr auto kLineWait = std::chrono::minutes(5);
// Tested before each read while no line end has come, so the buffer can pass this limit by at most
// one chunk of 4096 bytes before the connection is closed.
constexpr size_t kMaxLine = 64 * 1024;
// Markers that sendReply() compares with the whole reply and never sends. The control byte in
// front keeps them apart from real SMTP text.
constexpr const char* kSilence = "\x01silence";
constexpr const char* kDrop = "\x01drop";

// "mail FROM:<a>\r\n" gives "MAIL". A line that starts with a space or a line end gives an empty
// word, which no default knows, so it gets the 500.
std::string CommandOf(const std::string& line) {
    std::string word = line.substr(0, line.find_first_of(" \r\n"));
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return word;
}

// send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that has
// gone into a false result instead of a SIGPIPE that would end the test process.
bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

SmtpReply Default(const std::string& command) {
    if (command == "EHLO" || command == "HELO") {
        return {"250 kit\r\n"};
    }
    if (command == "AUTH") {
        return {"502 5.5.1 no AUTH here\r\n"};
    }
    if (command == "MAIL" || command == "RCPT" || command == "." || command == "RSET") {
        return {"250 2.0.0 OK\r\n"};
    }
    if (command == "DATA") {
        return {"354 go on\r\n"};
    }
    if (command == "QUIT") {
        return {"221 bye\r\n", true};
    }
    return {"500 5.5.2 what\r\n"};
}

}  // namespace

SmtpReply DropConnection() {
    return {kDrop};
}

SmtpReply Silence() {
    return {kSilence};
}

SmtpReply Trickle(std::string line, std::chrono::milliseconds every) {
    return {std::move(line), false, {}, every};
}

ScriptedSmtpPeer::ScriptedSmtpPeer() : ScriptedSmtpPeer(kHost, 0) {}

ScriptedSmtpPeer::ScriptedSmtpPeer(const std::string& host, uint16_t port)
    : listener_("ScriptedSmtpPeer", port, host) {
    // Started in the body, when all members are constructed, because the thread uses them at once.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ScriptedSmtpPeer::~ScriptedSmtpPeer() {
    stop();
}

void ScriptedSmtpPeer::stop() {
    // The flag goes up before the wake, so that the loop finds it set when it comes round. Thanks
    // to joinable(), the destructor can call this again after an explicit stop().
    stopping_ = true;
    listener_.wake();
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
}

void ScriptedSmtpPeer::setGreeting(SmtpReply greeting) {
    const std::lock_guard lock(mutex_);
    greeting_ = std::move(greeting);
}

// The command must be given in upper case, as CommandOf() makes it. Scripting a command again
// starts its replies from the first, and an empty list brings back the default reply.
void ScriptedSmtpPeer::script(const std::string& command, std::vector<SmtpReply> replies) {
    const std::lock_guard lock(mutex_);
    scripts_[command] = std::move(replies);
    used_[command] = 0;
}

std::vector<std::string> ScriptedSmtpPeer::lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> ScriptedSmtpPeer::messages() const {
    const std::lock_guard lock(mutex_);
    return messages_;
}

bool ScriptedSmtpPeer::waitForLine(const std::string& prefix,
                                   std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        // Lines that came before the call count too, since the predicate is tested before the
        // first wait.
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    });
}

SmtpReply ScriptedSmtpPeer::replyFor(const std::string& command) {
    const std::lock_guard lock(mutex_);
    const auto it = scripts_.find(command);
    if (it == scripts_.end() || it->second.empty()) {
        return Default(command);
    }
    size_t& used = used_[command];
    // With two replies, the uses 0, 1 and 2 pick the indexes 0, 1 and 1. The reply is copied under
    // the lock because script() may replace the list at any moment.
    const SmtpReply reply = it->second[std::min(used, it->second.size() - 1)];
    ++used;
    return reply;
}

void ScriptedSmtpPeer::acceptLoop() {
    while (!stopping_) {
        const int fd = listener_.acceptNext();
        if (fd < 0) {
            continue;
        }
        ++connections_;
        serve(fd);
        ::close(fd);
    }
}

// Returns whether the conversation goes on; on false serve() returns and the connection is closed.
// An ordinary reply replaces the whole follow-up queue, while a drop or a silence leaves it as it
// was.
bool ScriptedSmtpPeer::sendReply(int fd, const SmtpReply& reply,
                                 std::deque<std::string>& followUps) {
    if (reply.bytes == kDrop) {
        return false;
    }
    if (reply.bytes == kSilence) {
        return true;
    }
    followUps.assign(reply.followUps.begin(), reply.followUps.end());
    if (reply.repeatEvery.count() > 0) {
        // Until the client closes (the send fails) or the peer stops.
        while (SendAll(fd, reply.bytes) && listener_.pause(reply.repeatEvery)) {
        }
        return false;
    }
    return SendAll(fd, reply.bytes) && !reply.closeAfter;
}

void ScriptedSmtpPeer::serve(int fd) {
    SmtpReply greeting;
    {
        const std::lock_guard lock(mutex_);
        greeting = greeting_;
    }
    std::deque<std::string> followUps;
    if (!sendReply(fd, greeting, followUps)) {
        return;
    }
    std::string pending;
    bool inData = false;
    std::string data;
    char chunk[4096];
    while (!stopping_) {
        const size_t lineEnd = pending.find('\n');
        if (lineEnd == std::string::npos) {
            if (pending.size() > kMaxLine || !listener_.waitReadable(fd, kLineWait)) {
                return;
            }
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                return;
            }
            pending.append(chunk, static_cast<size_t>(n));
            continue;
        }
        // One read can bring several lines; those left in pending are answered before the socket
        // is read again.
        const std::string line = pending.substr(0, lineEnd + 1);
        pending.erase(0, lineEnd + 1);
        if (inData) {
            // Only a dot with CR LF ends the message; a dot with a bare LF is kept as data.
            if (line != ".\r\n") {
                data += line;
                continue;
            }
            inData = false;
            {
                const std::lock_guard lock(mutex_);
                messages_.push_back(data);
            }
            changed_.notify_all();
            data.clear();
            if (!sendReply(fd, replyFor("."), followUps)) {
                return;
            }
            continue;
        }
        {
            const std::lock_guard lock(mutex_);
            lines_.push_back(line);
        }
        changed_.notify_all();
        // Queued follow-ups come before any command lookup, so a line of an AUTH dialogue is not
        // mistaken for a command.
        if (!followUps.empty()) {
            const std::string next = followUps.front();
            followUps.pop_front();
            if (!SendAll(fd, next)) {
                return;
            }
            continue;
        }
        const std::string command = CommandOf(line);
        const SmtpReply reply = replyFor(command);
        // Data is expected only when the reply really is a 354. After a scripted refusal of DATA
        // the next lines are read as commands.
        if (command == "DATA" && reply.bytes.rfind("354", 0) == 0) {
            inData = true;
        }
        if (!sendReply(fd, reply, followUps)) {
            return;
        }
    }
}

}  // namespace pv::testkit
