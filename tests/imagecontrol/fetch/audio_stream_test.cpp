// The family-4 sound stream: replies cut into packets (a table of received
// byte runs), and the stream against the kit's camera: the exact request,
// every packet in order, refusals and device failures that reconnect, and
// an end request that ends it from every wait.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camera_sound.h"
#include "imagecontrol/fetch/audio_stream.h"
#include "stream_camera.h"
#include "waits.h"

namespace pv::imagecontrol::fetch {
namespace {

using namespace std::chrono_literals;
using testkit::kPatience;

// The bytes of a reply head up to its empty line.
std::size_t HeadBytes(std::string_view head) {
    return head.find("\r\n\r\n") + 4;
}

TEST(AudioReplies, CutsPacketsOutOfTheReceivedBytes) {
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 120\r\n\r\n";
    const std::string body(120, 'x');
    const struct {
        const char* name;
        std::string held;
        int64_t bodyLength;
        AudioReplyStep::Kind kind;
        std::size_t consumed;
        std::size_t length;
    } cases[] = {
        {"nothing yet", "", -1, AudioReplyStep::kNeedMore, 0, 0},
        {"half a head", "HTTP/1.0 200 OK\r\nContent-Le", -1, AudioReplyStep::kNeedMore, 0, 0},
        {"a head", head + "xx", -1, AudioReplyStep::kHead, head.size(), 120},
        {"a head in other letter case", "HTTP/1.0 200 OK\r\ncontent-length: 7\r\n\r\n", -1,
         AudioReplyStep::kHead, HeadBytes("HTTP/1.0 200 OK\r\ncontent-length: 7\r\n\r\n"), 7},
        {"a busy camera", "HTTP/1.0 503 Service Unavailable\r\n\r\n" + head, -1,
         AudioReplyStep::kBusy, HeadBytes("HTTP/1.0 503 Service Unavailable\r\n\r\n"), 0},
        {"a refusal", "HTTP/1.0 401 Unauthorized\r\nContent-Length: 5\r\n\r\nnope!", -1,
         AudioReplyStep::kRefused,
         HeadBytes("HTTP/1.0 401 Unauthorized\r\nContent-Length: 5\r\n\r\n"), 0},
        {"no length", "HTTP/1.0 200 OK\r\nContent-Type: audio/x\r\n\r\n", -1,
         AudioReplyStep::kRefused, HeadBytes("HTTP/1.0 200 OK\r\nContent-Type: audio/x\r\n\r\n"),
         0},
        {"a length of 0", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", -1,
         AudioReplyStep::kRefused, HeadBytes("HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"), 0},
        {"a length above what is held at most", "HTTP/1.0 200 OK\r\nContent-Length: 150001\r\n\r\n",
         -1, AudioReplyStep::kRefused,
         HeadBytes("HTTP/1.0 200 OK\r\nContent-Length: 150001\r\n\r\n"), 0},
        {"a length that is no number", "HTTP/1.0 200 OK\r\nContent-Length: 12ab\r\n\r\n", -1,
         AudioReplyStep::kRefused, HeadBytes("HTTP/1.0 200 OK\r\nContent-Length: 12ab\r\n\r\n"), 0},
        {"junk instead of a head", "garbage\r\n\r\n", -1, AudioReplyStep::kRefused, 11, 0},
        {"a head that never ends", std::string(2000, 'H'), -1, AudioReplyStep::kRefused, 0, 0},
        {"part of the body", body.substr(0, 60), 120, AudioReplyStep::kNeedMore, 0, 0},
        {"exactly the body", body, 120, AudioReplyStep::kPacket, 120, 120},
        {"the body and the next head", body + head, 120, AudioReplyStep::kPacket, 120, 120},
        {"the body, a trailer, the next head", body + "\r\n" + head, 120, AudioReplyStep::kPacket,
         122, 120},
        {"the body and the start of the next head", body + "HT", 120, AudioReplyStep::kNeedMore, 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioReplyStep step = NextAudioReplyStep(c.held, c.bodyLength);
        EXPECT_EQ(step.kind, c.kind);
        if (c.kind != AudioReplyStep::kNeedMore &&
            !(c.kind == AudioReplyStep::kRefused && c.consumed == 0)) {
            EXPECT_EQ(step.consumed, c.consumed);
        }
        if (c.kind == AudioReplyStep::kHead || c.kind == AudioReplyStep::kPacket) {
            EXPECT_EQ(step.length, c.length);
        }
    }
}

class CameraSettings final : public RequestSource {
public:
    explicit CameraSettings(uint16_t port) {
        request_.http.remoteHost = testkit::StreamCamera::kHost;
        request_.http.remotePort = port;
        request_.http.userName = "viewer";
        request_.http.password = "secret";
        request_.family = 4;
        pacing_.reconnectDelayMs = 50;
    }
    StreamRequest Request() const override { return request_; }
    StreamPacing Pacing() const override { return pacing_; }

private:
    StreamRequest request_;
    StreamPacing pacing_;
};

// Keeps every packet; answers with the outcomes given, then "played".
class KeptPackets final : public AudioPacketSink {
public:
    explicit KeptPackets(std::vector<PacketOutcome> outcomes = {})
        : outcomes_(std::move(outcomes)) {}
    PacketOutcome Packet(std::span<const uint8_t> body) override {
        std::lock_guard lock(mutex_);
        packets_.emplace_back(body.begin(), body.end());
        if (next_ < outcomes_.size()) {
            return outcomes_[next_++];
        }
        return PacketOutcome::kPlayed;
    }
    void ConnectionEnded() override { ++ends_; }

    std::vector<std::string> packets() const {
        std::lock_guard lock(mutex_);
        return packets_;
    }
    int ends() const { return ends_; }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> packets_;
    std::vector<PacketOutcome> outcomes_;
    std::size_t next_ = 0;
    std::atomic<int> ends_{0};
};

// The stream on a thread of its own, ended by the test.
class StreamRun {
public:
    StreamRun(uint16_t port, AudioPacketSink& sink, std::string path = "/goform/audio2")
        : settings_(port) {
        thread_ = std::thread([this, &sink, path] {
            AudioStreamContext context{settings_,          path,          socket_, sink,
                                       EndToken(end_, {}), authorization_};
            RunAudioStream(context);
            ended_ = true;
        });
    }
    ~StreamRun() { Stop(); }
    // Asks the stream to end; true when it did within the bound.
    bool Stop() {
        end_ = 1;
        const bool ended = testkit::WaitUntil([&] { return ended_.load(); }, kPatience);
        if (thread_.joinable() && ended) {
            thread_.join();
        }
        return ended;
    }
    bool ended() const { return ended_; }

private:
    CameraSettings settings_;
    net::SocketClient socket_;
    std::atomic<int32_t> end_{0};
    http::AuthorizationCache authorization_;
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

std::vector<std::string> NumberedPackets(int count) {
    std::vector<std::string> packets;
    for (int i = 0; i < count; ++i) {
        std::vector<uint8_t> payload(200, static_cast<uint8_t>(i));
        packets.push_back(testkit::AudioPacketBytes({}, payload));
    }
    return packets;
}

testkit::StreamCameraOptions SoundCamera(std::vector<std::string> packets) {
    testkit::StreamCameraOptions o;
    o.dialect = testkit::StreamDialect::kGoform;
    o.pictures = {"not used"};
    o.audioPackets = std::move(packets);
    o.audioInterval = 5ms;
    return o;
}

TEST(AudioStream, AsksForTheAudioPathAndHandsOverEveryPacketInOrder) {
    const std::vector<std::string> packets = NumberedPackets(5);
    testkit::StreamCamera camera(SoundCamera(packets));
    KeptPackets sink;
    StreamRun run(camera.port(), sink);
    ASSERT_TRUE(testkit::WaitUntil([&] { return sink.packets().size() >= 12; }, kPatience));
    ASSERT_TRUE(run.Stop());
    const std::vector<std::string> got = sink.packets();
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], packets[i % packets.size()]) << i;
    }
    EXPECT_EQ(camera.connectionCount(), 1);
    EXPECT_GE(sink.ends(), 1);  // the output closes at the end
    const std::vector<std::string> requests = camera.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0],
              "GET /goform/audio2 HTTP/1.0\r\nUser-Agent: viewer\r\n"
              "Authorization: Basic dmlld2VyOnNlY3JldA==\r\nConnection: Keep-Alive\r\n"
              "Pragma: no-cache\r\nCache-Control: no-cache\r\n\r\n");
}

TEST(AudioStream, ReconnectsWhenTheCameraRefusesOrTheDeviceFails) {
    {
        testkit::StreamCameraOptions o = SoundCamera(NumberedPackets(2));
        o.reply = "HTTP/1.0 401 Unauthorized\r\nContent-Length: 0\r\n\r\n";
        testkit::StreamCamera camera(o);
        KeptPackets sink;
        StreamRun run(camera.port(), sink);
        EXPECT_TRUE(testkit::WaitUntil([&] { return camera.connectionCount() >= 3; }, kPatience));
        EXPECT_TRUE(run.Stop());
        EXPECT_TRUE(sink.packets().empty());
    }
    {
        testkit::StreamCamera camera(SoundCamera(NumberedPackets(2)));
        KeptPackets sink({PacketOutcome::kDropped, PacketOutcome::kDeviceFailed});
        StreamRun run(camera.port(), sink);
        ASSERT_TRUE(testkit::WaitUntil([&] { return sink.packets().size() >= 6; }, kPatience));
        EXPECT_TRUE(run.Stop());
        // A dropped packet keeps the connection; the failed device ends it.
        EXPECT_EQ(camera.connectionCount(), 2);
        EXPECT_GE(sink.ends(), 2);
    }
}

TEST(AudioStream, EndsOnRequestFromEveryWait) {
    // Streaming, waiting on a silent camera, and between connects to a
    // camera that closes every connection at once.
    testkit::StreamCamera streaming(SoundCamera(NumberedPackets(3)));
    testkit::StreamCameraOptions silentOptions = SoundCamera(NumberedPackets(1));
    silentOptions.audioInterval = 2 * kPatience;
    testkit::StreamCamera silent(silentOptions);
    testkit::StreamCameraOptions closingOptions = SoundCamera(NumberedPackets(1));
    closingOptions.closeFirstConnections = 1000;
    testkit::StreamCamera closing(closingOptions);
    for (const testkit::StreamCamera* camera : {&streaming, &silent, &closing}) {
        KeptPackets sink;
        StreamRun run(camera->port(), sink);
        ASSERT_TRUE(testkit::WaitUntil([&] { return camera->connectionCount() >= 1; }, kPatience));
        EXPECT_TRUE(run.Stop());
    }
}

}  // namespace
}  // namespace pv::imagecontrol::fetch
