/*
 * Runs a scripted camera server for tests, on real loopback sockets. An acceptor thread gives each
 * connection its own thread, which reads the first request and tries in order the form pages, the
 * relayed paths and the canned reply before it enters the dialect's loop. That loop builds replies
 * from the options, which also say at which part a fault comes. The picture and audio cursors
 * belong to the camera and not to a connection, so simultaneous clients share one sequence. mutex_
 * guards the cursors, the logs, the handler list and the pan/tilt position, and changed_ wakes the
 * waiting test when a log grows. Long waits go through listener_ or short polls, so that stop()
 * can join the threads.
 */
#include "stream_camera.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace pv::testkit {

namespace {

constexpr const char* kCgiBoundary = "pictavoxkitboundary1";  // 20 characters
constexpr const char* kGoformBoundary = "kitboundary";
// Given to each wait in readRequest(), so the time starts afresh with every chunk received.
constexpr auto kReadWait = std::chrono::seconds(10);

// Runs while options_ is initialised, before listener_ and the acceptor exist, so a bad set of
// options throws with nothing to undo. At least one picture is needed even for a canned reply, and
// it keeps the remainder in nextPicture() from dividing by zero. With a feed, the list may be
// empty.
StreamCameraOptions WithPictures(StreamCameraOptions options) {
    if (options.feed ? options.feed->Count() < 1 : options.pictures.empty()) {
        throw std::invalid_argument("StreamCamera: no pictures");
    }
    return options;
}

}  // namespace

StreamCamera::StreamCamera(StreamCameraOptions options)
    : options_(WithPictures(std::move(options))), listener_("StreamCamera", options_.port) {
    acceptor_ = std::thread([this] { acceptLoop(); });
}

StreamCamera::~StreamCamera() {
    stop();
}

void StreamCamera::stop() {
    // The destructor calls stop() again after an explicit stop(); the exchange lets only the first
    // call join the threads.
    if (stopping_.exchange(true)) {
        return;
    }
    listener_.wake();
    if (acceptor_.joinable()) {
        // The acceptor must end before the list is taken: a handler added after the swap would
        // never be joined, and destroying a joinable std::thread terminates the process.
        acceptor_.join();
    }
    std::list<Handler> handlers;
    {
        // The joins run without mutex_, because a handler may still need it to record something
        // before it ends. Swapping a std::list leaves its nodes in place, so the reference each
        // thread holds to its Handler stays valid.
        std::lock_guard lock(mutex_);
        handlers.swap(handlers_);
    }
    for (Handler& h : handlers) {
        h.thread.join();
    }
}

std::size_t StreamCamera::handlerCount() const {
    std::lock_guard lock(mutex_);
    return handlers_.size();
}

std::vector<std::string> StreamCamera::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// The count is of requests since construction, not since this call, so a count already reached
// returns true at once. False means the timeout passed first.
bool StreamCamera::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

std::vector<int> StreamCamera::sentPictures() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

std::size_t StreamCamera::sentCount() const {
    std::lock_guard lock(mutex_);
    return sentCount_;
}

bool StreamCamera::waitForPictures(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Looks at sentCount_ and not at sent_, which stays empty when recordSent is off.
    return changed_.wait_for(lock, timeout, [&] { return sentCount_ >= count; });
}

void StreamCamera::recordSentPicture(int index) {
    {
        std::lock_guard lock(mutex_);
        ++sentCount_;
        if (options_.recordSent) {
            sent_.push_back(index);
        }
    }
    changed_.notify_all();
}

std::vector<int> StreamCamera::sentAudioPackets() const {
    std::lock_guard lock(mutex_);
    return sentAudio_;
}

bool StreamCamera::waitForAudioPackets(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return sentAudio_.size() >= count; });
}

// Shares mutex_ with the header code in serveCgi(), so a part never carries half of an old
// position. Parts whose header is already made keep the old one.
void StreamCamera::setPanTilt(int x, int y) {
    std::lock_guard lock(mutex_);
    options_.panTilt = std::make_pair(x, y);
}

bool StreamCamera::pause(std::chrono::milliseconds duration) const {
    // Without a duration there is nothing to wait for, but callers still need the stop: they take
    // false as the order to give up the connection.
    if (duration.count() <= 0) {
        return !stopping_;
    }
    return listener_.pause(duration);
}

void StreamCamera::hold(int fd) {
    // Keep the connection until the client goes or the camera stops.
    char sink[512];
    for (;;) {
        if (!listener_.waitReadable(fd, std::chrono::milliseconds(-1))) {
            return;
        }
        // What the client sends is read and dropped, so that its close, seen as 0 here, is not
        // hidden behind unread bytes.
        if (::recv(fd, sink, sizeof sink, 0) <= 0) {
            return;
        }
    }
}

// True only when all bytes were handed to the socket. With pieceSize 4, ten bytes go as 4, 4 and
// 2, with piecePause before the second and third piece. A short send is made good by the next
// round, which starts at the new offset.
bool StreamCamera::sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (stopping_) {
            return false;
        }
        std::size_t piece = bytes.size() - sent;
        if (options_.pieceSize != 0) {
            piece = std::min(piece, options_.pieceSize);
            if (sent != 0 && !pause(options_.piecePause)) {
                return false;
            }
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would by
        // default end the whole test process.
        const ssize_t rc = ::send(fd, bytes.data() + sent, piece, MSG_NOSIGNAL);
        if (rc <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(rc);
    }
    return true;
}

// With three pictures the calls give 0, 1, 2, 0, whichever connections make them. A feed's Count()
// is asked under mutex_, so it must not call a method of this camera that locks.
int StreamCamera::nextPicture() {
    std::lock_guard lock(mutex_);
    const int index = next_;
    const int count =
        options_.feed ? options_.feed->Count() : static_cast<int>(options_.pictures.size());
    next_ = (next_ + 1) % count;
    return index;
}

// A feed may hand out a string that nobody else keeps, so the caller must hold the pointer for as
// long as it uses the bytes.
std::shared_ptr<const std::string> StreamCamera::pictureAt(int index) const {
    if (options_.feed) {
        return options_.feed->Picture(index);
    }
    // The list lives as long as the camera: a pointer that owns nothing.
    return std::shared_ptr<const std::string>(std::shared_ptr<const std::string>(),
                                              &options_.pictures[static_cast<std::size_t>(index)]);
}

std::string StreamCamera::lengthValue(const std::string& picture) const {
    // Compares addresses, not contents: streamPictures() passes the option itself for an unusable
    // part, so a real picture with equal bytes is not mistaken for one.
    if (&picture == &options_.unusablePicture && options_.unusableLengthText) {
        return *options_.unusableLengthText;
    }
    // The callers write the colon with nothing after it, so the blank belongs to the value. A
    // picture of 512 bytes gives "Content-length: 512", while a lengthText of "12" gives
    // "Content-length:12".
    return options_.lengthText ? *options_.lengthText : " " + std::to_string(picture.size());
}

// Returns one request up to and including its blank line and leaves what follows in `pending` for
// the next call. A request found has at least the four bytes of the blank line, so an empty result
// can stand for a close, an error or a wait that ended without data.
std::string StreamCamera::readRequest(int fd, std::string& pending) {
    char chunk[4096];
    for (;;) {
        // Looks before it reads: a pipelined request may already be whole in `pending`, and
        // waiting for the socket first could then wait for bytes that never come.
        const std::size_t end = pending.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::string request = pending.substr(0, end + 4);
            pending.erase(0, end + 4);
            return request;
        }
        if (!listener_.waitReadable(fd, kReadWait)) {
            return {};
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return {};
        }
        pending.append(chunk, static_cast<std::size_t>(n));
    }
}

void StreamCamera::relayToPages(int fd, const std::string& first) {
    // Closes the pages' socket on every way out. The client's descriptor is closed by the handler
    // thread.
    struct Socket {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ~Socket() {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        int get() const { return fd; }
    } pages;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(options_.pagesPort);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A side that stops reading holds the other's bytes, never the camera's
    // stop: each send waits in slices that look at the stop.
    const auto pass = [this](int to, const char* bytes, std::size_t size) {
        while (size > 0 && !stopping_) {
            pollfd writable{to, POLLOUT, 0};
            if (::poll(&writable, 1, 100) <= 0) {
                continue;
            }
            // POLLOUT promises only some room, so without MSG_DONTWAIT a large send could block
            // beyond the slice. A full buffer or an interrupted call just goes round again.
            const ssize_t n = ::send(to, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return false;
            }
            if (n > 0) {
                bytes += n;
                size -= static_cast<std::size_t>(n);
            }
        }
        // False also when the stop ended the loop with bytes left over.
        return size == 0;
    };
    if (pages.get() < 0 ||
        ::connect(pages.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 ||
        !pass(pages.get(), first.data(), first.size())) {
        return;
    }
    std::array<char, 16 * 1024> buffer{};
    std::array<pollfd, 2> ends{pollfd{fd, POLLIN, 0}, pollfd{pages.get(), POLLIN, 0}};
    while (!stopping_) {
        // The timeout of 100 ms brings the loop back to stopping_ on a quiet connection; revents
        // are then all 0 and both ends are skipped.
        if (::poll(ends.data(), ends.size(), 100) < 0) {
            return;
        }
        for (std::size_t from = 0; from < ends.size(); ++from) {
            if (ends[from].revents == 0) {
                continue;
            }
            // Errors and hang-ups set revents too; recv turns them into a result of 0 or less,
            // which ends the relay for both directions.
            const ssize_t n = ::recv(ends[from].fd, buffer.data(), buffer.size(), 0);
            if (n <= 0 || !pass(ends[1 - from].fd, buffer.data(), static_cast<std::size_t>(n))) {
                return;
            }
        }
    }
}

void StreamCamera::acceptLoop() {
    while (!stopping_) {
        const int fd = listener_.acceptNext();
        if (fd < 0) {
            continue;
        }
        // Numbered from 0 in the order of accepting, which closeFirstConnections relies on.
        const int connection = connections_++;
        std::lock_guard lock(mutex_);
        // A camera left running keeps no thread per past connection.
        for (auto it = handlers_.begin(); it != handlers_.end();) {
            if (it->finished) {
                // `finished` is the last thing a handler thread sets, so this join hardly waits
                // and cannot deadlock on the mutex_ held here.
                it->thread.join();
                it = handlers_.erase(it);
            } else {
                ++it;
            }
        }
        // A list never moves its elements, so the thread can keep a reference to its own entry
        // while others come and go. A vector would break that when it grows.
        Handler& handler = handlers_.emplace_back();
        handler.thread = std::thread([this, fd, connection, &handler] {
            serve(fd, connection);
            ::close(fd);
            handler.finished = true;
        });
    }
}

// Callers record before they answer, so a client that has seen the answer to a request will find
// that request in requests().
void StreamCamera::recordRequest(const std::string& request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    changed_.notify_all();
}

bool StreamCamera::servePage(int fd, const std::string& request, std::string& pending) {
    if (request.starts_with("POST /IOCONTROL.CGI")) {
        // The output trigger page: the form (one line and a blank line) is
        // kept with its request and taken without content in the reply.
        const std::string form = readRequest(fd, pending);
        recordRequest(request + form);
        // Only the start of the form is compared, so one form sets one trigger. "Trigger1=1"
        // stores 1 in trigger1_, and any other character after the equals sign stores 0.
        for (const auto& [name, state] :
             {std::pair{"Trigger1=", &trigger1_}, std::pair{"Trigger2=", &trigger2_}}) {
            if (form.starts_with(name)) {
                *state = form.compare(std::strlen(name), 1, "1") == 0 ? 1 : 0;
            }
        }
        sendAll(fd, "HTTP/1.0 204 No Content\r\n\r\n");
        return true;
    }
    if (request.starts_with("GET /IOCONTROL.CGI ")) {
        recordRequest(request);
        sendAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nTrigger1=" +
                        std::to_string(trigger1_.load()) +
                        "&Trigger2=" + std::to_string(trigger2_.load()) + "&ImageUpload=0\r\n\r\n");
        return true;
    }
    if (request.starts_with("POST /pantiltcontrol.cgi")) {
        // The pan/tilt form (one line and a blank line), kept with its
        // request.
        recordRequest(request + readRequest(fd, pending));
        sendAll(fd, "HTTP/1.0 200 OK\r\n\r\n");
        return true;
    }
    return false;
}

void StreamCamera::serve(int fd, int connection) {
    // With a value of 2, connections 0 and 1 are closed unread and connection 2 is served. The
    // closed ones show in connectionCount() but leave no request.
    if (connection < options_.closeFirstConnections) {
        return;
    }
    std::string pending;
    const std::string request = readRequest(fd, pending);
    if (request.empty()) {
        return;
    }
    // Comes before recordRequest() because servePage() records its requests itself, together with
    // the form; the other order would log them twice.
    if (servePage(fd, request, pending)) {
        return;
    }
    recordRequest(request);
    for (const std::string& path : options_.pagePaths) {
        // For "GET /a HTTP/1.0" the target starts at 4. Without a blank, npos + 1 wraps to 0 and
        // the comparison starts at the beginning of the request.
        const auto target = request.find(' ') + 1;
        if (request.compare(target, path.size(), path) == 0) {
            // `pending` may hold the start of a body that came with the header; it has left the
            // socket, so the pages' server would otherwise never get it.
            relayToPages(fd, request + pending);
            return;
        }
    }
    if (options_.reply) {
        if (sendAll(fd, *options_.reply) && options_.holdAfterReply) {
            hold(fd);
        }
        return;
    }
    switch (options_.dialect) {
        case StreamDialect::kCgi:
            serveCgi(fd);
            break;
        case StreamDialect::kPeer:
            servePeer(fd);
            break;
        case StreamDialect::kGoform:
            // The first request settles the kind for the whole connection, as the loops do not
            // look at later targets. The test for packets also keeps serveGoformAudio() from a
            // remainder by zero.
            if (!options_.audioPackets.empty() &&
                request.starts_with("GET " + options_.audioPath + " ")) {
                serveGoformAudio(fd, std::move(pending));
            } else {
                serveGoform(fd, std::move(pending));
            }
            break;
    }
}

// Each round picks a picture, lets partHead write its header and checks the faults for that part
// number, then adds the part to the batch and sends the batch when it is full. partHead is called
// once a part, in order, which serveCgi() needs for its opening header.
void StreamCamera::streamPictures(int fd, const PartHead& partHead, const std::string& tail) {
    // Parts gathered for one send, and the pictures among them.
    std::string batch;
    std::vector<int> batched;
    int parts = 0;
    for (int n = 0; options_.picturesPerConnection < 0 || n < options_.picturesPerConnection; ++n) {
        if (silent_) {
            hold(fd);
            return;
        }
        const bool unusable = options_.unusablePartsFrom && n >= *options_.unusablePartsFrom;
        // Unusable parts count in n but leave the shared cursor alone, and -1 is never recorded.
        const int index = unusable ? -1 : nextPicture();
        const std::shared_ptr<const std::string> served = unusable ? nullptr : pictureAt(index);
        // `served` keeps a feed's picture alive for this round. The reference must bind to the
        // option itself, as lengthValue() knows an unusable part by its address.
        const std::string& picture = unusable ? options_.unusablePicture : *served;
        std::string part = partHead(n, picture);
        if (options_.stallInHeaderOf && *options_.stallInHeaderOf == n) {
            sendAll(fd, part.substr(0, part.size() / 2));
            hold(fd);
            return;
        }
        if (options_.trickleHeaderOf && *options_.trickleHeaderOf == n) {
            for (const char byte : part) {
                if (!sendAll(fd, std::string(1, byte)) || !pause(options_.tricklePause)) {
                    return;
                }
            }
            hold(fd);
            return;
        }
        // The header still announces the full length: of 1001 bytes, 500 follow. The picture is
        // not counted as sent.
        if (options_.stallInPicture && *options_.stallInPicture == n) {
            sendAll(fd, part + picture.substr(0, picture.size() / 2));
            hold(fd);
            return;
        }
        part += picture;
        part += tail;
        batch += part;
        if (!unusable) {
            batched.push_back(index);
        }
        const bool last =
            options_.picturesPerConnection >= 0 && n + 1 >= options_.picturesPerConnection;
        // With a limit of 5 and partsPerSend 2, the sends carry 2, 2 and 1 parts; `last` pushes
        // out the incomplete batch. Values below 1 act as 1.
        if (++parts < std::max(1, options_.partsPerSend) && !last) {
            continue;
        }
        parts = 0;
        if (!sendAll(fd, batch)) {
            return;
        }
        batch.clear();
        // Recorded after the send, so a batch that fails counts none of its pictures, even if some
        // bytes got out.
        for (const int sentIndex : batched) {
            recordSentPicture(sentIndex);
        }
        batched.clear();
        if (!pause(options_.interval)) {
            return;
        }
    }
    if (!options_.closeAfterPictures) {
        hold(fd);
    }
}

void StreamCamera::serveCgi(int fd) {
    std::string head = std::string("HTTP/1.0 200 OK\r\n") +
                       "Content-Type: multipart/x-mixed-replace;boundary=" + kCgiBoundary +
                       "\r\n\r\n";
    // Each picture is followed by the line break before the next boundary line.
    streamPictures(
        fd,
        [&](int n, const std::string& picture) {
            // The first part takes the response header in front of it, and clearing `head` keeps
            // it out of the later ones. The stall and trickle faults of part 0 therefore cover the
            // response header as well.
            std::string part = head + "--" + kCgiBoundary + "\r\n";
            head.clear();
            {
                std::lock_guard lock(mutex_);
                if (options_.panTilt) {
                    char pt[64];
                    // Only the second number is padded: the pair 5, 7 gives "_PT_5_007_".
                    std::snprintf(pt, sizeof pt, "Date: 2026-12-17 _PT_%d_%03d_\r\n",
                                  options_.panTilt->first, options_.panTilt->second);
                    part += pt;
                }
            }
            if (options_.noLengthLineIn.count(n) == 0) {
                part += options_.lengthName.value_or("Content-length") + ":" +
                        lengthValue(picture) + "\r\n";
            }
            part += "Content-Type: image/jpeg\r\n\r\n";
            return part;
        },
        "\r\n");
}

// Every picture gets a status line and header of its own. The part number is unused, so
// noLengthLineIn has no effect here.
void StreamCamera::servePeer(int fd) {
    streamPictures(
        fd,
        [&](int, const std::string& picture) {
            return "HTTP/1.0 200 OK\r\n" + options_.lengthName.value_or("Content-length") + ":" +
                   lengthValue(picture) + "\r\nContent-type: image/jpeg\r\n\r\n";
        },
        std::string(22, '-') + "\r\n");  // the 24-byte trailer
}

void StreamCamera::serveGoform(int fd, std::string pending) {
    int answered = 0;
    int requestNumber = 0;
    for (;;) {
        // The first request was read by serve(); later ones come pipelined.
        if (requestNumber > 0) {
            const std::string request = readRequest(fd, pending);
            if (request.empty()) {
                return;
            }
            recordRequest(request);
        }
        ++requestNumber;
        // Refused requests use up neither a picture nor the limit. With goform503First 2 and
        // picturesPerConnection 3, requests 1 and 2 get 503, 3 to 5 get pictures, and 6 meets the
        // limit below.
        if (requestNumber <= options_.goform503First) {
            if (!sendAll(fd, "HTTP/1.0 503 Service Unavailable\r\n\r\n")) {
                return;
            }
            continue;
        }
        if ((options_.picturesPerConnection >= 0 && answered >= options_.picturesPerConnection) ||
            silent_) {
            // The limit is tested once a further request is in, so the close answers that request
            // and does not follow the last picture directly. Silence wins over closing.
            if (options_.closeAfterPictures && !silent_) {
                return;
            }
            hold(fd);
            return;
        }
        const int index = nextPicture();
        const std::shared_ptr<const std::string> served = pictureAt(index);
        const std::string& picture = *served;
        // The length covers the picture alone; the line break and boundary line after it are not
        // counted.
        const std::string length =
            options_.goformLengthText ? *options_.goformLengthText : std::to_string(picture.size());
        std::string reply = std::string("HTTP/1.0 200 OK\r\n") +
                            "Content-Type: multipart/x-mixed-replace;boundary=" + kGoformBoundary +
                            "\r\n" + options_.lengthName.value_or("Content-Length") + ": " +
                            length + "\r\n\r\n" + picture + "\r\n--" + kGoformBoundary + "\r\n";
        // The pause comes before the reply, so even the first picture waits one interval, unlike
        // in streamPictures().
        if (!pause(options_.interval) || !sendAll(fd, reply)) {
            return;
        }
        ++answered;
        recordSentPicture(index);
    }
}

void StreamCamera::serveGoformAudio(int fd, std::string pending) {
    for (int requestNumber = 0;; ++requestNumber) {
        if (requestNumber > 0) {
            const std::string request = readRequest(fd, pending);
            if (request.empty()) {
                return;
            }
            recordRequest(request);
        }
        int index = 0;
        {
            // The lock covers only the cursor. The packet list does not change after construction
            // and is read without it.
            std::lock_guard lock(mutex_);
            index = nextAudio_;
            nextAudio_ = (nextAudio_ + 1) % static_cast<int>(options_.audioPackets.size());
        }
        const std::string& packet = options_.audioPackets[static_cast<std::size_t>(index)];
        const std::string reply =
            "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n"
            "Content-Length: " +
            std::to_string(packet.size()) + "\r\n\r\n" + packet;
        if (!pause(options_.audioInterval) || !sendAll(fd, reply)) {
            return;
        }
        {
            // Recorded after the full reply is sent, and independent of recordSent, which governs
            // pictures only.
            std::lock_guard lock(mutex_);
            sentAudio_.push_back(index);
        }
        changed_.notify_all();
    }
}

}  // namespace pv::testkit
