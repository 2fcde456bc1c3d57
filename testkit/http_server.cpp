/*
 * Answers HTTP clients over real sockets with replies set beforehand. One thread accepts
 * connections and starts another for each, which reads a single request, records it, chooses the
 * reply by the request's target, sends it with the pauses or early close the reply asks for, and
 * closes. mutex_ guards the reply tables, the recorded requests and the list of threads, since
 * callers may use them while connections are served. Shutting down depends on the order of steps
 * in stop().
 */
#include "http_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace pv::testkit {

namespace {

constexpr size_t kMaxHeader = 64 * 1024;
constexpr size_t kMaxBody = 4 * 1024 * 1024;
constexpr auto kReadWait = std::chrono::seconds(10);

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The value of Content-Length in a header block, 0 when absent or unreadable.
size_t ContentLength(std::string_view header) {
    const std::string lower = Lower(header);
    // The CR LF in front ties the match to the start of a line, so "X-Content-Length:" is not
    // taken. The 17 below is the length of this text.
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) {
        return 0;
    }
    size_t pos = at + 17;
    while (pos < lower.size() && lower[pos] == ' ') {
        ++pos;
    }
    size_t value = 0;
    while (pos < lower.size() && std::isdigit(static_cast<unsigned char>(lower[pos]))) {
        value = value * 10 + static_cast<size_t>(lower[pos] - '0');
        // Checked after each digit, so a long row of digits cannot overflow. A larger length
        // counts as kMaxBody, and the reader then waits for no more than that.
        if (value > kMaxBody) {
            return kMaxBody;
        }
        ++pos;
    }
    return value;
}

// "GET /a?x=1 HTTP/1.0" gives "/a?x=1": the query is part of the target, so a route has to name it
// too. Without a second space the rest of the line is taken.
std::string TargetOf(std::string_view request) {
    const size_t lineEnd = request.find("\r\n");
    const std::string_view line = request.substr(0, lineEnd);
    const size_t first = line.find(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t second = line.find(' ', first + 1);
    return std::string(line.substr(
        first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
}

}  // namespace

HttpResponse Respond(std::string bytes) {
    HttpResponse r;
    r.bytes = std::move(bytes);
    return r;
}

// Takes everything behind the first empty line, whatever Content-Length says.
std::string RequestBody(std::string_view request) {
    const std::size_t end = request.find("\r\n\r\n");
    return end == std::string_view::npos ? std::string() : std::string(request.substr(end + 4));
}

// Adds no fields of its own; a Content-Length has to be among the headers given.
std::string HttpText(std::string_view statusLine, std::initializer_list<std::string_view> headers,
                     std::string_view body) {
    std::string text(statusLine);
    text += "\r\n";
    for (std::string_view h : headers) {
        text += h;
        text += "\r\n";
    }
    text += "\r\n";
    text += body;
    return text;
}

HttpServer::HttpServer() : HttpServer({}, kHost) {}

HttpServer::HttpServer(const std::string& netns, const std::string& address, uint16_t port)
    : host_(address), listener_("HttpServer", port, host_, netns) {
    // Set before the accepting thread starts, since a connection may need it at once.
    fallback_.bytes = "HTTP/1.0 404 Not Found\r\n\r\n";
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HttpServer::~HttpServer() {
    stop();
}

// The flag goes first so that the loops see it when the listener wakes them. A second call returns
// at once and does not wait for the first to finish.
void HttpServer::stop() {
    if (stopping_.exchange(true)) {
        return;
    }
    listener_.wake();
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    // Taken over only after the accepting thread has ended, so no new thread can be missed. They
    // are joined without the lock, because a connection still being served may need mutex_ and
    // would otherwise never end.
    std::vector<std::thread> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers.swap(handlers_);
    }
    for (std::thread& t : handlers) {
        t.join();
    }
}

void HttpServer::route(const std::string& target, HttpResponse response) {
    std::lock_guard lock(mutex_);
    routes_[target] = std::move(response);
}

void HttpServer::handle(const std::string& target, Answer answer, BodyComplete bodyComplete) {
    std::lock_guard lock(mutex_);
    answers_[target] = {std::move(answer), std::move(bodyComplete)};
}

void HttpServer::setFallback(HttpResponse response) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(response);
}

std::vector<std::string> HttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool HttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Counts the requests since the server started, not since this call, so it returns at once
    // when enough have already come; false on timeout.
    return requestArrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

// True means carry on; the sender gives up on false. A duration of zero does not wait but still
// notices a stop.
bool HttpServer::pause(std::chrono::milliseconds duration) const {
    if (duration.count() <= 0) {
        return !stopping_;
    }
    return listener_.pause(duration);
}

void HttpServer::acceptLoop() {
    while (!stopping_) {
        const int fd = listener_.acceptNext();
        if (fd < 0) {
            continue;
        }
        ++connections_;
        // The new thread may already run and wait for this lock, which does no harm. Finished
        // threads stay in the list until stop() joins them.
        std::lock_guard lock(mutex_);
        handlers_.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

// Returns what has arrived when the request is complete, the client closes or stays silent for
// kReadWait, the header grows past kMaxHeader, or the server stops. The result can therefore be
// partial or empty.
std::string HttpServer::readRequest(int fd) {
    std::string data;
    char chunk[4096];
    size_t headerEnd = std::string::npos;
    size_t wanted = 0;
    BodyComplete bodyComplete;
    while (!stopping_) {
        if (headerEnd == std::string::npos) {
            // Searches all the data again, so an end of header split between two chunks is found.
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                headerEnd += 4;
                // A header of 100 bytes with Content-Length 20 gives 120. Without that field only
                // the header is waited for.
                wanted = headerEnd + ContentLength(std::string_view(data).substr(0, headerEnd));
                std::lock_guard lock(mutex_);
                const auto it = answers_.find(TargetOf(data));
                if (it != answers_.end()) {
                    // Copied under the lock and called without it further down, again after every
                    // chunk until it is satisfied.
                    bodyComplete = it->second.bodyComplete;
                }
            } else if (data.size() > kMaxHeader) {
                break;
            }
        }
        if (headerEnd != std::string::npos && data.size() >= wanted &&
            (!bodyComplete || bodyComplete(data))) {
            break;
        }
        if (!listener_.waitReadable(fd, kReadWait)) {
            break;
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            break;
        }
        data.append(chunk, static_cast<size_t>(n));
    }
    return data;
}

void HttpServer::sendResponse(int fd, const HttpResponse& r) {
    if (!pause(r.delayBefore)) {
        return;
    }
    // With 10 bytes, closeAfterBytes 7 and chunkSize 3, the client gets 3, 3 and 1 bytes, with a
    // pause after the first two and none after the last.
    const size_t total = std::min(r.bytes.size(), r.closeAfterBytes.value_or(r.bytes.size()));
    const size_t step = r.chunkSize == 0 ? total : r.chunkSize;
    size_t sent = 0;
    while (sent < total) {
        const size_t n = std::min(step, total - sent);
        // MSG_NOSIGNAL turns a client that has gone into an error return; the default SIGPIPE
        // would end the whole test process. send may take fewer bytes than offered, so the loop
        // goes on from what it reports.
        const ssize_t rc = ::send(fd, r.bytes.data() + sent, n, MSG_NOSIGNAL);
        if (rc <= 0) {
            return;
        }
        sent += static_cast<size_t>(rc);
        if (sent < total && !pause(r.chunkPause)) {
            return;
        }
    }
    if (r.holdOpen && !r.closeAfterBytes) {
        // Stall: keep the connection until the client goes or the server stops.
        char sink[512];
        while (listener_.waitReadable(fd, std::chrono::milliseconds(-1))) {
            // Reads and drops what the client still sends, or the socket would stay readable and
            // the loop would spin.
            if (::recv(fd, sink, sizeof sink, 0) <= 0) {
                break;
            }
        }
    }
}

void HttpServer::serve(int fd) {
    const std::string request = readRequest(fd);
    // A connection closed without sending a byte is neither recorded nor answered.
    if (request.empty()) {
        return;
    }
    HttpResponse response;
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the reply is sent, so waitForRequests() can return while the client is
        // still waiting for its answer.
        requests_.push_back(request);
        const std::string target = TargetOf(request);
        const auto handler = answers_.find(target);
        const auto it = routes_.find(target);
        // A handler wins over a fixed route for the same target.
        if (handler != answers_.end()) {
            answer = handler->second.answer;
        } else {
            response = it != routes_.end() ? it->second : fallback_;
        }
    }
    requestArrived_.notify_all();
    if (answer) {
        // Runs without the lock, so a handler may call the server's own methods and a slow one
        // does not hold up other connections.
        response = answer(request);
    }
    sendResponse(fd, response);
}

}  // namespace pv::testkit
