/*
 * Plays a camera that speaks four-character codes over TCP and can stall or announce wrong lengths
 * on request. One thread accepts connections and gives each a handler thread, which runs serve():
 * a greeting or login, then a loop that reads a code and acts on it. mutex_ guards the counters,
 * codes_, next_, the handler list and the triggers in options_, which clients can change. note()
 * makes a change and wakes waitFor(), through which a test follows progress.
 */
#include "proprietary_camera.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "imagecontrol/discovery/credential_scramble.h"

namespace pv::testkit {

namespace {

constexpr auto kReadWait = std::chrono::seconds(10);

std::string Zeros(std::size_t n) {
    return std::string(n, '\0');
}

// Low byte first whatever the host's own order: 70000 (hex 11170) becomes the bytes 70 11 01 00.
std::string LittleEndian(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

}  // namespace

ProprietaryCamera::ProprietaryCamera(ProprietaryCameraOptions options)
    : options_(std::move(options)), listener_("ProprietaryCamera") {
    acceptor_ = std::thread([this] { acceptLoop(); });
}

ProprietaryCamera::~ProprietaryCamera() {
    stop();
}

void ProprietaryCamera::stop() {
    // Only the first call does the work; a later one returns at once, even while the first is
    // still joining.
    if (stopping_.exchange(true)) {
        return;
    }
    listener_.wake();
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    std::list<std::thread> handlers;
    {
        std::lock_guard lock(mutex_);
        // The acceptor has ended, so no handler can be added after this. The joins run unlocked
        // because handlers take mutex_ in note() and could otherwise never finish.
        handlers.swap(handlers_);
    }
    for (std::thread& t : handlers) {
        t.join();
    }
}

std::vector<std::string> ProprietaryCamera::codes() const {
    std::lock_guard lock(mutex_);
    return codes_;
}

int ProprietaryCamera::logins() const {
    std::lock_guard lock(mutex_);
    return logins_;
}

int ProprietaryCamera::refusedLogins() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

int ProprietaryCamera::picturesSent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

std::array<int8_t, 2> ProprietaryCamera::triggers() const {
    std::lock_guard lock(mutex_);
    return options_.triggers;
}

bool ProprietaryCamera::waitFor(const std::function<bool()>& condition,
                                std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        // condition() runs unlocked, as it may call accessors such as logins(), which take mutex_
        // themselves.
        lock.unlock();
        if (condition()) {
            return true;
        }
        lock.lock();
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
            lock.unlock();
            return condition();
        }
    }
}

void ProprietaryCamera::note(const std::function<void()>& change) {
    {
        std::lock_guard lock(mutex_);
        // Runs under mutex_, so change must not call an accessor or note() itself.
        change();
    }
    changed_.notify_all();
}

void ProprietaryCamera::acceptLoop() {
    while (!stopping_) {
        const int fd = listener_.acceptNext();
        if (fd < 0) {
            continue;
        }
        note([&] { ++connections_; });
        std::lock_guard lock(mutex_);
        handlers_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

bool ProprietaryCamera::readExact(int fd, char* into, std::size_t size) {
    std::size_t held = 0;
    while (held < size) {
        // The wait starts anew for each piece received, so a slow sender may take longer than
        // kReadWait in all.
        if (!listener_.waitReadable(fd, kReadWait)) {
            return false;
        }
        const ssize_t n = ::recv(fd, into + held, size - held, 0);
        if (n <= 0) {
            return false;
        }
        held += static_cast<std::size_t>(n);
    }
    return true;
}

bool ProprietaryCamera::sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (stopping_) {
            return false;
        }
        // send may take only part of the bytes. MSG_NOSIGNAL turns a closed peer into an error
        // instead of a SIGPIPE, which by default would kill the test.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Keeps the connection open and throws away what arrives, so the client meets a silent camera and
// not a closed one.
void ProprietaryCamera::hold(int fd) {
    char sink[256];
    while (listener_.waitReadable(fd, std::chrono::milliseconds(-1))) {
        if (::recv(fd, sink, sizeof sink, 0) <= 0) {
            return;
        }
    }
}

bool ProprietaryCamera::login(int fd) {
    discovery::ChallengeTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        // A fixed table keeps runs repeatable. The values wrap at 256: 11, 48, 85, and 14 at index
        // 7.
        table[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    std::string challenge = "0301";
    challenge.append(reinterpret_cast<const char*>(table.data()), table.size());
    challenge += Zeros(46);
    if (!sendAll(fd, challenge)) {
        return false;
    }
    char answer[24];
    if (!readExact(fd, answer, sizeof answer)) {
        return false;
    }
    note([&] { codes_.emplace_back(answer, 4); });
    const discovery::Credentials expected = discovery::ScrambleCredentials(
        discovery::PackCredentials(options_.userName, options_.password), table);
    const bool accepted = std::string(answer, 4) == "0001" &&
                          std::memcmp(answer + 4, expected.data(), expected.size()) == 0;
    note([&] { ++(accepted ? logins_ : refused_); });
    if (!accepted) {
        sendAll(fd, "0301" + Zeros(126));
        return false;
    }
    return sendAll(fd, "0200" + Zeros(126));
}

void ProprietaryCamera::serve(int fd) {
    const std::string& greeting = options_.greeting;
    if (greeting == "0301") {
        if (!login(fd)) {
            hold(fd);
            return;
        }
    } else {
        const std::size_t tail = greeting == "0501" ? 30 : 126;
        if (!sendAll(fd, greeting + Zeros(tail))) {
            return;
        }
    }
    // Counts from 0 and is what the stall options compare with. next_ is shared by the connections
    // instead, so a client that reconnects goes on with the following picture.
    int picture = 0;  // per connection
    for (;;) {
        char code[4];
        if (!readExact(fd, code, sizeof code)) {
            return;
        }
        const std::string text(code, sizeof code);
        note([&] { codes_.push_back(text); });
        if (text == "0110") {
            const int n = picture++;
            if (options_.stallBeforePicture == n) {
                hold(fd);
                return;
            }
            std::string body;
            {
                std::lock_guard lock(mutex_);
                // options_.pictures must hold at least one picture by the time a client asks.
                body = options_.pictures.at(static_cast<std::size_t>(next_));
                next_ = (next_ + 1) % static_cast<int>(options_.pictures.size());
            }
            const uint32_t length =
                options_.announcedLength.value_or(static_cast<uint32_t>(body.size()));
            // A length beyond any picture is announced, and the picture sent
            // as it is.
            if (length <= 2 * body.size() + 100000) {
                // For a picture of 50000 bytes the limit is 200000: an announced 60000 pads it
                // with zeros, 40000 cuts it short, and 300000 goes out with just the 50000 bytes.
                body.resize(length, '\0');
            }
            if (options_.stallInPicture == n) {
                // The full length is announced but only half the picture follows, which leaves the
                // client waiting for the rest.
                sendAll(fd, LittleEndian(length) + body.substr(0, body.size() / 2));
                hold(fd);
                return;
            }
            if (!sendAll(fd, LittleEndian(length) + body)) {
                return;
            }
            note([&] { ++sent_; });
        } else if (text == "0111") {
            std::string answer = Zeros(options_.triggerAnswerSize);
            {
                std::lock_guard lock(mutex_);
                // The trigger states sit at offsets 8 and 9; a shorter answer is zeros alone.
                if (answer.size() >= 10) {
                    answer[8] = static_cast<char>(options_.triggers[0]);
                    answer[9] = static_cast<char>(options_.triggers[1]);
                }
            }
            if (!sendAll(fd, answer)) {
                return;
            }
        } else if (text == "0002") {
            char set[2];
            if (!readExact(fd, set, sizeof set)) {
                return;
            }
            note([&] {
                // The two bytes are binary, not digits: 01 FF sets the first trigger to -1.
                // Another trigger number changes nothing but still gets the reply.
                if (set[0] == 1 || set[0] == 2) {
                    options_.triggers[static_cast<std::size_t>(set[0] - 1)] =
                        static_cast<int8_t>(set[1]);
                }
            });
            if (!sendAll(fd, options_.setTriggerReply + Zeros(30))) {
                return;
            }
        } else if (text == "1111") {
            // This code gets no reply and ends the exchange, while a code unknown to the loop is
            // noted and the next one read.
            hold(fd);
            return;
        }
    }
}

}  // namespace pv::testkit
