// A scriptable HTTP/1.0 camera on 127.0.0.1 (or an address inside a test's
// network namespace): per request target it sends
// canned bytes exactly as given (status line, headers, body), optionally in
// chunks, after a delay, cut short, or not at all while holding the
// connection open. Every raw request is recorded. It serves on threads of its
// own (one per connection) from construction until stop() or destruction.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "loopback_listener.h"

namespace pv::testkit {

struct HttpResponse {
    std::string bytes;                         // sent exactly as given
    std::chrono::milliseconds delayBefore{0};  // pause before the first byte
    size_t chunkSize = 0;                      // 0: all at once
    std::chrono::milliseconds chunkPause{0};   // pause between chunks
    std::optional<size_t> closeAfterBytes;     // close early after this many bytes
    bool holdOpen = false;  // after sending, keep the connection open (a stall) until the
                            // client closes it or the server stops
};

// "status line\r\n" + each header + "\r\n" + "\r\n" + body, nothing added.
std::string HttpText(std::string_view statusLine, std::initializer_list<std::string_view> headers,
                     std::string_view body);

// A response of exactly these bytes, sent at once.
HttpResponse Respond(std::string bytes);

// What follows a raw request's header block (its body), or "" without one.
std::string RequestBody(std::string_view request);

class HttpServer {
public:
    HttpServer();
    // Serves on `address` inside `netns`, a namespace of a NetnsPair (empty:
    // on a loopback address here), on `port` (0: a free one): a camera that
    // the program in the pair's other namespace reaches at a network address.
    HttpServer(const std::string& netns, const std::string& address, uint16_t port = 0);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    static constexpr const char* kHost = "127.0.0.1";
    uint16_t port() const { return listener_.port(); }
    // The address it serves on: kHost, or the namespace's address.
    const std::string& host() const { return host_; }

    // The answer to requests whose target (the request line's second word,
    // e.g. "/goform/serial" or "HTTP://10.0.0.1:80/x" through a proxy) is
    // exactly `target`. Unknown targets get the fallback, by default
    // "HTTP/1.0 404 Not Found\r\n\r\n".
    void route(const std::string& target, HttpResponse response);
    void setFallback(HttpResponse response);
    // Answers requests to `target` with what `answer` makes of the raw
    // request. A request is read on until `bodyComplete` holds for the
    // request so far (some camera pages take a body that no length
    // announces); without it, the header and any announced body end it.
    using Answer = std::function<HttpResponse(const std::string& request)>;
    using BodyComplete = std::function<bool(std::string_view request)>;
    void handle(const std::string& target, Answer answer, BodyComplete bodyComplete = {});

    // Raw bytes of every request so far (header block, and the body when a
    // Content-Length announced one), in arrival order.
    std::vector<std::string> requests() const;
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    int connectionCount() const { return connections_; }

    // Stops serving, wakes every stalled connection, joins the threads.
    void stop();

private:
    void acceptLoop();
    void serve(int fd);
    std::string readRequest(int fd);
    bool pause(std::chrono::milliseconds duration) const;
    void sendResponse(int fd, const HttpResponse& response);

    std::string host_;
    LoopbackListener listener_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};

    mutable std::mutex mutex_;
    mutable std::condition_variable requestArrived_;
    std::map<std::string, HttpResponse> routes_;
    struct AnswerRoute {
        Answer answer;
        BodyComplete bodyComplete;
    };
    std::map<std::string, AnswerRoute> answers_;
    HttpResponse fallback_;
    std::vector<std::string> requests_;
    std::vector<std::thread> handlers_;
    std::thread acceptor_;
};

}  // namespace pv::testkit
