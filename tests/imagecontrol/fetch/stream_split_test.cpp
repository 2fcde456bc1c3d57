// The picture streams of families 1, 2, 4 and 50 however the camera's bytes are
// cut into reads: one byte at a time, pieces that end just before, at and
// behind the header part, a header and its picture in one piece, several
// pictures in one piece, and pictures larger than one read takes. Every
// picture reaches the sink whole and in the order sent.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/fetch/http_fetchers.h"
#include "imagecontrol/fetch/socket_read_ahead.h"
#include "stream_camera.h"
#include "waits.h"

namespace pv::imagecontrol::fetch {
namespace {

using namespace std::chrono_literals;
using testkit::kPatience;
using testkit::StreamCamera;
using testkit::StreamCameraOptions;
using testkit::StreamDialect;

constexpr int kPicturesPerRun = 8;

class CameraSettings final : public RequestSource {
public:
    CameraSettings(uint16_t port, int32_t family) {
        request_.http.remoteHost = StreamCamera::kHost;
        request_.http.remotePort = port;
        request_.http.userName = "viewer";
        request_.http.password = "secret";
        request_.family = family;
        pacing_.displayDelayMs = 0;  // every picture is handed over
    }
    StreamRequest Request() const override { return request_; }
    StreamPacing Pacing() const override { return pacing_; }

private:
    StreamRequest request_;
    StreamPacing pacing_;
};

// Keeps every picture handed over; asks the fetcher to end after the last
// one the test waits for.
class KeptPictures final : public FrameSink {
public:
    explicit KeptPictures(std::atomic<int32_t>& endRun) : endRun_(endRun) {}
    std::span<uint8_t> receiveBuffer() override { return buffer_; }
    void ResetFrameCount() override {}
    void NoteFrameTime() override {}
    bool Deliver(std::size_t start, int32_t length) override {
        pictures.emplace_back(reinterpret_cast<const char*>(buffer_.data() + start),
                              static_cast<std::size_t>(length));
        if (pictures.size() == kPicturesPerRun) {
            endRun_ = kEndRunRequested;
        }
        return true;
    }
    std::vector<std::string> pictures;

private:
    std::atomic<int32_t>& endRun_;
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(400000);
};

class SilentReport final : public SessionReport {
public:
    void Streaming() override {}
    void FirstConnection(bool) override {}
    void Connected() override {}
    void ConnectionLost() override {}
    void PanTiltPosition(int32_t, int32_t) override {}
    void NoPictures() override {}
    void PictureArriving() override {}
    void Repaint() override {}
    void StreamClosed() override {}
};

// Pictures from just above what a header part may hold (1024 bytes and up
// to one more read of 512) to more than the read-ahead holds,
// holding the texts the stream's headers are made of.
std::vector<std::string> AwkwardPictures() {
    std::vector<std::string> pictures;
    for (const std::size_t size : {std::size_t{1600}, std::size_t{20000},
                                   SocketReadAhead::kCapacity + 5000, std::size_t{3000}}) {
        std::string p = "\xFF\xD8";
        while (p.size() < size - 2) {
            p += "\r\n\r\nContent-length:12\r\nHTTP/1.0 200 OK\r\n";
            p += static_cast<char>(p.size() % 251);
        }
        p.resize(size - 2);
        p += "\xFF\xD9";
        pictures.push_back(p);
    }
    return pictures;
}

TEST(StreamSplit, EveryCutOfTheBytesDeliversTheSamePictures) {
    const std::vector<std::string> pictures = AwkwardPictures();
    struct Cut {
        const char* name;
        std::size_t pieceSize;
        int partsPerSend;
    };
    const Cut cuts[] = {
        {"one byte at a time", 1, 1},
        {"seven bytes at a time", 7, 1},
        {"pieces ending before the header part", 1023, 1},
        {"pieces of the header part", 1024, 1},
        {"pieces ending behind the header part", 1025, 1},
        {"a header and its picture in one piece", 0, 1},
        {"several pictures in one piece", 0, 4},
        {"pieces across several pictures", 5000, 3},
    };
    for (const int32_t family :
         {kFamilyHttpJpeg, kFamilyHttpMjpeg, kFamilyGoform, kFamilyPeerServer}) {
        for (const Cut& cut : cuts) {
            SCOPED_TRACE(std::string(cut.name) + ", family " + std::to_string(family));
            StreamCameraOptions o;
            o.dialect = family == kFamilyPeerServer ? StreamDialect::kPeer
                        : family == kFamilyGoform   ? StreamDialect::kGoform
                                                    : StreamDialect::kCgi;
            o.pictures = pictures;
            o.interval = 0ms;
            // One picture more than is kept: the trailer read behind a
            // picture (family 4: the next reply that ends it) comes with the
            // next part.
            o.picturesPerConnection = kPicturesPerRun + 1;
            o.pieceSize = cut.pieceSize;
            o.partsPerSend = cut.partsPerSend;
            if (family == kFamilyHttpMjpeg) {
                o.panTilt = std::pair{12, 34};
            }
            StreamCamera camera(o);

            FetchTiming waits;
            waits.cgiPictureWait = kPatience;
            waits.peerFirstReplyWait = kPatience;
            waits.peerFirstRestWait = kPatience;
            waits.peerNextHeaderWait = kPatience;
            waits.peerNextRestWait = kPatience;
            waits.pictureWatchdog = kPatience;
            const CameraSettings settings(camera.port(), family);
            net::SocketClient socket;
            std::atomic<int32_t> endRun{0};
            KeptPictures sink(endRun);
            SilentReport report;
            http::AuthorizationCache authorization;
            FetchContext context{settings, socket,       sink, EndToken(endRun, {}),
                                 report,   authorization};
            const FamilyFetcher fetcher = HttpFetcherFor(family, waits);
            EXPECT_EQ(fetcher.run(context), kFetchStop);

            // One connection, so the pictures came in turn from the first.
            ASSERT_EQ(sink.pictures.size(), std::size_t{kPicturesPerRun});
            for (std::size_t i = 0; i < sink.pictures.size(); ++i) {
                EXPECT_EQ(sink.pictures[i], pictures[i % pictures.size()]) << "picture " << i;
            }
            EXPECT_EQ(camera.connectionCount(), 1);
        }
    }
}

}  // namespace
}  // namespace pv::imagecontrol::fetch
