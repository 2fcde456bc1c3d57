// A loopback MPEG-4 camera on 127.0.0.1 as the viewer control meets it: a
// control port that reads the login command word and answers with pictures
// and the control frame that names the stream, a stream port that reads the
// start command word and streams video packets (40-byte headers with
// sequence numbers, check bytes and words, frame kinds and the picture's
// date), reading keep-alive words as they come, and a UDP audio endpoint on
// the stream port that answers the audio init and sends audio datagrams.
//
// The camera checks every word it receives against the protocol and keeps
// what broke it in errors(). Faults are scripted per stream connection.
// Packets and words are written here from the protocol's layout, not with
// the control's own code, so the two check each other.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "loopback_listener.h"

namespace pv::testkit {

struct Mpeg4Picture {
    std::string bytes;
    bool key = false;
};

// `count` pictures of ffmpeg's moving test pattern at 25 a second, a key
// frame every `keyInterval`, encoded the same on every machine and cut into
// pictures as a camera sends them: the headers in front of a picture travel
// with it, so the first begins with the video object header. With
// `headersAtEveryKeyFrame` every key frame carries the headers again (as a
// stream that may be cut at any key frame). `quality` is the encoder's
// quantizer (2 best); `noise` (0 to 100) strews grain over the pattern, so
// that the pictures grow large, as a busy scene's do. Empty when ffmpeg
// fails.
std::vector<Mpeg4Picture> PatternMpeg4Pictures(int count, int width, int height, int keyInterval,
                                               bool headersAtEveryKeyFrame = false, int quality = 5,
                                               int noise = 0);

// The 40-byte packet header, field by field.
struct KitHeader {
    bool magic = true;  // false: the magic's first letter is damaged
    uint32_t sequence = 0;
    uint8_t codec = 0;
    uint8_t type = 0;
    uint8_t loginState = 0;
    uint8_t motionValue = 0;
    uint16_t checkWord = 0;
    uint8_t checkFlag = 0;
    uint8_t checkByte = 0;
    uint32_t bodyLength = 0;
    uint8_t frameKind = 0;
    std::array<uint8_t, 3> motionValues{};
    uint16_t year = 2024;
    uint8_t month = 5, day = 17, hour = 12, minute = 30, second = 0;
};
std::string HeaderBytes(const KitHeader& header);
// Low byte the body's last byte, high byte the byte at (length / 2) - 1.
uint16_t CheckWordOf(std::string_view body);

// A video packet (type 0) of the frame kind (0 key, 1 or 2 other) with the
// check flag, check byte and check word set when `checked`.
std::string VideoPacket(uint32_t sequence, uint8_t frameKind, std::string_view body,
                        bool checked = true);
// A packet without a body: types 1, 2, 4 and 5, or type 0 of frame kind 255.
std::string SignalPacket(uint8_t type, uint8_t frameKind = 0);

struct KitControlFrame {
    uint32_t bitRate = 512000;
    uint32_t frameRateTimes1000 = 25000;
    uint8_t videoMode = 2;
    uint8_t frameRateByte = 25;
    std::string cameraName = "KitCamera";
    bool namesStream = true;  // the port word "KORVAND_PORT"
};
// The 44-byte body of the control frame, and the whole packet (type 3).
std::string ControlFrameBody(const KitControlFrame& frame);
std::string ControlPacket(const KitControlFrame& frame);

// The 64-byte command words the control must send.
std::string InitWordBytes(std::optional<std::string_view> credential);  // nothing: no login
std::string StartWordBytes(std::string_view cookie, bool audioOn, bool keepAlive);
std::string KeepAliveWordBytes();

// One audio datagram of 1056 bytes carrying 1024 bytes of sound.
std::string AudioDatagram(uint32_t sequence, std::string_view sound);

struct Mpeg4CameraOptions {
    std::vector<Mpeg4Picture> pictures;  // the stream, from its first key frame
    // The encoded credential text the camera reads in the login word; nothing
    // for a camera whose firmware reads no login.
    std::optional<std::string> credential;
    // Expected in the start word.
    std::string cookie;
    bool audioOn = false;
    bool keepAlive = false;

    KitControlFrame controlFrame;
    // Pictures sent on the control channel before the control frame.
    int picturesBeforeControlFrame = 1;
    // The control frame waits for releaseControlFrame().
    bool holdControlFrame = false;
    // The camera writes a picture first on every control connection.
    bool greetFirst = false;

    std::chrono::milliseconds interval{10};  // between video packets
    bool checked = true;                     // check flag, byte and word in every packet
    // After the last picture: start again at the first, or hold the
    // connection open and silent.
    bool loopPictures = false;

    // The first `faultyStreamConnections` stream connections end after
    // `packetsPerConnection` packets (-1: no limit): closed, or held silent.
    int packetsPerConnection = -1;
    bool closeAfterPackets = false;
    int faultyStreamConnections = 1;
    // The bytes of packet n of stream connection c, as a test wants them
    // (garbage, a broken check word, another packet before it...).
    std::function<std::string(int connection, int packet, const std::string& bytes)> rewrite;
    // Every send in pieces of this many bytes, 1 ms apart (0: at once).
    std::size_t pieceSize = 0;

    // Audio: answer the init with "KORVAND_AUDIO_INIT_COMPLETE", and send
    // these 1024-byte sounds to the control, one datagram every
    // audioInterval, after the first init.
    bool answerAudioInit = true;
    std::vector<std::string> audioSounds;
    std::chrono::milliseconds audioInterval{250};
};

class Mpeg4Camera {
public:
    explicit Mpeg4Camera(Mpeg4CameraOptions options);
    ~Mpeg4Camera();
    Mpeg4Camera(const Mpeg4Camera&) = delete;
    Mpeg4Camera& operator=(const Mpeg4Camera&) = delete;

    static constexpr const char* kHost = "127.0.0.1";
    uint16_t controlPort() const { return control_->port(); }
    uint16_t streamPort() const { return stream_->port(); }

    enum class Channel { kControl, kStream, kAudio };
    struct Received {
        Channel channel;
        int connection;
        std::string bytes;
    };
    // Every command word and audio datagram received, in order.
    std::vector<Received> received() const;
    // What broke the protocol, one line each.
    std::vector<std::string> errors() const;
    int controlConnections() const { return controlConnections_; }
    int streamConnections() const { return streamConnections_; }
    int keepAlives() const;

    // The video packets sent on stream connections, in order.
    struct SentVideo {
        int connection;
        uint32_t sequence;
        int picture;
    };
    std::vector<SentVideo> sentVideo() const;

    void releaseControlFrame() { controlFrameReleased_ = true; }
    // Ends every connection and thread.
    void stop();

private:
    void acceptLoop(LoopbackListener& listener, bool control);
    void serveControl(int fd, int connection);
    void serveStream(int fd, int connection);
    void serveAudio();
    // Sends a video packet of picture `index`; false when the connection ended.
    bool sendPicture(int fd, const LoopbackListener& listener, int index, uint32_t sequence);
    bool sendAll(int fd, const LoopbackListener& listener, std::string_view bytes);
    // Reads and checks a connection's first command word; false when none came.
    bool readFirstWord(int fd, const LoopbackListener& listener, Channel channel, int connection,
                       std::string& pending);
    // Reads whole 64-byte words that have arrived within `wait`; false when
    // the connection ended.
    bool readWords(int fd, const LoopbackListener& listener, Channel channel, int connection,
                   std::string& pending, std::chrono::milliseconds wait);
    void checkWord(Channel channel, int connection, const std::string& word);
    void hold(int fd, const LoopbackListener& listener, Channel channel, int connection,
              std::string& pending);
    void record(Channel channel, int connection, std::string bytes);
    void error(std::string text);

    Mpeg4CameraOptions options_;
    std::unique_ptr<LoopbackListener> control_;
    std::unique_ptr<LoopbackListener> stream_;
    int audioFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> controlFrameReleased_{false};
    std::atomic<int> controlConnections_{0};
    std::atomic<int> streamConnections_{0};

    mutable std::mutex mutex_;
    std::vector<Received> received_;
    std::vector<std::string> errors_;
    std::vector<SentVideo> sentVideo_;
    int keepAlives_ = 0;
    std::list<std::thread> handlers_;
    std::vector<std::thread> threads_;
};

}  // namespace pv::testkit
