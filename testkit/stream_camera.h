// A loopback camera on 127.0.0.1 that streams JPEG pictures in the dialect
// of an HTTP camera family, with faults on demand:
//
//   kCgi        families 1 and 2: one GET ("/VIDEO.CGI", "/mjpeg.cgi", or the
//               proxy's absolute form), then part after part, each with its
//               "Content-length:" line; family 2 parts may carry a "Date:"
//               line with the pan/tilt position "_PT_xxx_yyy".
//   kPeer       family 50: one "GET /N.cgi", then per picture a reply header
//               with "Content-length:" and one more line, the picture and a
//               24-byte trailer.
//   kGoform     family 4: pipelined keep-alive GETs of the video path, each
//               answered by a reply with the multipart boundary and a
//               "Content-Length:", the picture and the boundary line;
//               pipelined GETs of the audio path are answered each with
//               one audio packet (camera_sound.h makes them), in turn.
//
// Requests of paths given (pagePaths) are passed on to an HTTP server of
// the test's, so one port serves the stream and the camera's other pages.
//
// The output trigger page ("POST /IOCONTROL.CGI", a form such as
// "Trigger1=1") is taken by every dialect and kept with the requests; a GET
// of the page is answered with the outputs' states that the forms set. The
// pan/tilt page ("POST /pantiltcontrol.cgi") is taken the same way.
//
// Pictures are served in turn from the list given, or from a feed of
// pictures that change while they are served. Every raw request and the
// index of every picture sent are recorded (or only counted).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "loopback_listener.h"

namespace pv::testkit {

enum class StreamDialect { kCgi, kPeer, kGoform };

// Pictures that change while a camera serves them (a clock drawn in):
// picture `index` of a loop of Count() pictures, as it is at the moment.
// Called from the camera's connection threads at once.
class PictureFeed {
public:
    virtual ~PictureFeed() = default;
    virtual int Count() const = 0;
    virtual std::shared_ptr<const std::string> Picture(int index) const = 0;
};

struct StreamCameraOptions {
    StreamDialect dialect = StreamDialect::kCgi;
    uint16_t port = 0;                        // 0: an ephemeral port (tests always use 0)
    std::vector<std::string> pictures;        // JPEG files' bytes, sent in turn
    std::shared_ptr<const PictureFeed> feed;  // instead of `pictures`
    // Keep the index of every picture sent (sentPictures()); without, only
    // their count (a camera that serves for hours).
    bool recordSent = true;
    std::chrono::milliseconds interval{33};  // between pictures
    // Pictures per connection before the camera stalls (holds the connection
    // open without sending) or, with closeAfterPictures, closes; -1: no limit.
    int picturesPerConnection = -1;
    bool closeAfterPictures = false;
    // Send only this part of the picture numbered stallInPicture (0-based,
    // per connection) and then stall.
    std::optional<int> stallInPicture;
    // Send only the first half of the header of the picture numbered
    // stallInHeaderOf (per connection) and then stall.
    std::optional<int> stallInHeaderOf;
    // Send the header of the picture numbered trickleHeaderOf (per
    // connection) one byte at a time, tricklePause apart, and nothing after
    // it: a header that trickles in.
    std::optional<int> trickleHeaderOf;
    std::chrono::milliseconds tricklePause{1000};
    // From the part numbered unusablePartsFrom (per connection) on, every
    // part carries `unusablePicture` instead of a picture, with the length
    // text `unusableLengthText` when given (else its true length): parts no
    // viewer can show, sent for ever.
    std::optional<int> unusablePartsFrom;
    std::string unusablePicture = "\xFF";
    std::optional<std::string> unusableLengthText;
    // Sent instead of the stream (a refusal page), then the connection is
    // closed (or held open with holdAfterReply).
    std::optional<std::string> reply;
    bool holdAfterReply = false;
    // The first n connections are closed at once after accepting.
    int closeFirstConnections = 0;
    // Family 2: the pan/tilt position in every part header.
    std::optional<std::pair<int, int>> panTilt;
    // Family 4: the first n requests get "503", and a Content-Length text
    // used instead of the real length.
    int goform503First = 0;
    std::optional<std::string> goformLengthText;
    // Family 4: the audio packets served at the audio path, one a request,
    // `audioInterval` apart (the sound they hold, so they come in real time).
    std::vector<std::string> audioPackets;
    std::string audioPath = "/goform/audio2";
    std::chrono::milliseconds audioInterval{64};
    // Replace the length line's value of every part (families 1, 2, 50).
    std::optional<std::string> lengthText;
    // The length header's name as this camera writes it, instead of the
    // family's own ("Content-length" for families 1, 2 and 50,
    // "Content-Length" for family 4); HTTP names match in any letter case.
    std::optional<std::string> lengthName;
    // Families 1 and 2: the parts (numbered per connection) sent without a
    // length line.
    std::set<int> noLengthLineIn;
    // Send in pieces of this many bytes with a pause between (0: at once),
    // so headers arrive split across reads.
    std::size_t pieceSize = 0;
    std::chrono::milliseconds piecePause{0};
    // Requests whose target starts with one of these paths are passed on, as
    // they come, to the HTTP server on 127.0.0.1:pagesPort, and its answer
    // back: a camera's other pages beside its stream (its firmware upload).
    std::vector<std::string> pagePaths;
    uint16_t pagesPort = 0;
    // Families 1, 2 and 50: parts gathered into one send (the last ones of
    // a limited connection are sent when the limit is reached), so several
    // pictures arrive in one read; `interval` comes between sends.
    int partsPerSend = 1;
};

class StreamCamera {
public:
    explicit StreamCamera(StreamCameraOptions options);
    ~StreamCamera();
    StreamCamera(const StreamCamera&) = delete;
    StreamCamera& operator=(const StreamCamera&) = delete;

    static constexpr const char* kHost = "127.0.0.1";
    uint16_t port() const { return listener_.port(); }

    std::vector<std::string> requests() const;
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    int connectionCount() const { return connections_; }
    // Indexes (into the picture list) of the pictures sent, in order.
    std::vector<int> sentPictures() const;
    // How many pictures were sent.
    std::size_t sentCount() const;
    bool waitForPictures(std::size_t count, std::chrono::milliseconds timeout) const;
    // Indexes (into the audio packet list) of the audio packets sent, in order.
    std::vector<int> sentAudioPackets() const;
    bool waitForAudioPackets(std::size_t count, std::chrono::milliseconds timeout) const;
    void setPanTilt(int x, int y);
    // From now on no more pictures: every connection is held open silent
    // (a picture already being sent is finished).
    void silence() { silent_ = true; }
    // Connections whose handler thread still exists (finished ones are
    // joined when the next connection comes).
    std::size_t handlerCount() const;

    void stop();

private:
    void acceptLoop();
    void serve(int fd, int connection);
    void serveCgi(int fd);
    void servePeer(int fd);
    void serveGoform(int fd, std::string pending);
    void serveGoformAudio(int fd, std::string pending);
    // Passes the connection's bytes (`first` to begin with) to the pages'
    // server and its answer back until either side ends.
    void relayToPages(int fd, const std::string& first);
    // The header text of picture n of a connection.
    using PartHead = std::function<std::string(int n, const std::string& picture)>;
    // Picture after picture on one connection, each as its header, the
    // picture and `tail`, each sent picture recorded; the stall picture is
    // sent half and then held, and after the last the connection is held
    // unless closeAfterPictures.
    void streamPictures(int fd, const PartHead& partHead, const std::string& tail);
    std::string readRequest(int fd, std::string& pending);
    // Keeps a request for requests() and wakes waitForRequests.
    void recordRequest(const std::string& request);
    // The trigger and pan/tilt pages: true when `request` was one (answered).
    bool servePage(int fd, const std::string& request, std::string& pending);
    bool sendAll(int fd, const std::string& bytes);
    bool pause(std::chrono::milliseconds duration) const;
    void hold(int fd);
    int nextPicture();
    // Picture `index` as the camera serves it now.
    std::shared_ptr<const std::string> pictureAt(int index) const;
    // Notes picture `index` as sent and wakes waitForPictures.
    void recordSentPicture(int index);
    std::string lengthValue(const std::string& picture) const;

    StreamCameraOptions options_;
    LoopbackListener listener_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::atomic<bool> silent_{false};
    // The output triggers' states, as the trigger forms set them.
    std::atomic<int> trigger1_{0};
    std::atomic<int> trigger2_{0};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> requests_;
    std::vector<int> sent_;
    std::size_t sentCount_ = 0;
    std::vector<int> sentAudio_;
    int next_ = 0;
    int nextAudio_ = 0;
    struct Handler {
        std::thread thread;
        std::atomic<bool> finished{false};
    };
    std::list<Handler> handlers_;
    std::thread acceptor_;
};

}  // namespace pv::testkit
