/*
 * Plays the camera's side of the protocol over loopback sockets and builds the packets and words
 * it needs. The constructor opens a control listener, a stream listener and a UDP socket on the
 * stream port's number, then starts one thread for each; the two accept loops give each connection
 * a handler thread. A control connection goes from login word to pictures to control frame, a
 * stream connection from start word to paced video packets. Handlers log what they receive and
 * send under one mutex, which the getters take too. stop() must join the threads before the
 * sockets go.
 */
#include "mpeg4_camera.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <span>
#include <stdexcept>

#include "codec/picture_split.h"
#include "ffmpeg_runner.h"

namespace pv::testkit {

namespace {

constexpr std::size_t kWordSize = 64;
// A datagram is 32 bytes of head and 1024 bytes of sound.
constexpr std::size_t kAudioDatagramSize = 1056;
constexpr std::size_t kAudioSoundSize = 1024;
constexpr std::string_view kAudioInit = "KORVAND_AUDIO_INIT#";
constexpr std::string_view kAudioInitComplete = "KORVAND_AUDIO_INIT_COMPLETE";
constexpr auto kLoginWait = std::chrono::seconds(10);
constexpr int kPortTries = 20;

// Low byte first: 0x1234 is stored as 34 12. The caller makes sure that the bytes at `at` exist.
void PutU16(std::string& out, std::size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void PutU32(std::string& out, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

// The result is 64 bytes whatever the text: a shorter one is filled up with zero bytes, a longer
// one is cut.
std::string Word(std::string_view text) {
    std::string word(kWordSize, '\0');
    std::copy_n(text.begin(), std::min(text.size(), kWordSize), word.begin());
    return word;
}

// Judges by the first picture start code found, so headers in front of it do no harm. A following
// byte of 0x10 gives 0, a key picture; 0x50 gives 1, a predicted one. Without a start code, or
// with nothing behind it, the answer is false.
bool IsKeyPicture(std::span<const uint8_t> picture) {
    static constexpr uint8_t kVop[] = {0, 0, 1, 0xB6};
    const auto at = std::search(picture.begin(), picture.end(), std::begin(kVop), std::end(kVop));
    // The two bits after the start code give the coding type; 0 is intra.
    return at != picture.end() && at + 4 < picture.end() && (at[4] >> 6) == 0;
}

}  // namespace

std::vector<Mpeg4Picture> PatternMpeg4Pictures(int count, int width, int height, int keyInterval,
                                               bool headersAtEveryKeyFrame, int quality,
                                               int noise) {
    const testkit::TempFolder folder;
    const std::filesystem::path path = folder.path() / "pattern.m4v";
    // For 320 by 240 this gives "testsrc2=s=320x240:r=25"; the noise filter, when wanted, is
    // chained behind it with a comma.
    std::string source =
        "testsrc2=s=" + std::to_string(width) + "x" + std::to_string(height) + ":r=25";
    if (noise > 0) {
        source += ",noise=alls=" + std::to_string(noise) + ":allf=t";
    }
    // "-strict very" keeps the encoder from repeating the headers at later key frames. "-g" sets
    // the key frame distance, and "-bf 0" turns B-frames off, so that the pictures come in the
    // order they are shown.
    if (!codec::testing::EncodeWithFfmpeg(
            source, count,
            std::string(headersAtEveryKeyFrame ? "" : "-strict very ") + "-g " +
                std::to_string(keyInterval) + " -bf 0 -q:v " + std::to_string(quality),
            path)) {
        // Mpeg4Camera refuses an empty list, so a failure here shows when the camera is made.
        return {};
    }
    const std::vector<uint8_t> stream = testkit::ReadBytes(path);
    std::vector<Mpeg4Picture> pictures;
    for (const codec::PictureSpan& p : codec::SplitPictures(stream)) {
        const std::span<const uint8_t> picture = std::span(stream).subspan(p.offset, p.size);
        std::string bytes(picture.begin(), picture.end());
        // A camera's key picture begins with the video object header: the
        // visual object sequence in front of it is left out.
        if (const std::size_t vo = bytes.find(std::string("\0\0\x01\0", 4));
            headersAtEveryKeyFrame && vo != std::string::npos) {
            bytes.erase(0, vo);
        }
        // The key test reads the span in `stream`, which neither the cut above nor the move
        // touches.
        pictures.push_back({std::move(bytes), IsKeyPicture(picture)});
    }
    return pictures;
}

// Bytes 10, 11 and 39 have no field and stay zero. Numbers of more than one byte are stored low
// byte first, so the year 2024 (0x07E8) becomes E8 07.
std::string HeaderBytes(const KitHeader& h) {
    std::string out(40, '\0');
    std::copy_n("Quilmorant", 10, out.begin());
    if (!h.magic) {
        out[0] = 'q';
    }
    PutU32(out, 12, h.sequence);
    out[16] = static_cast<char>(h.codec);
    out[17] = static_cast<char>(h.type);
    out[18] = static_cast<char>(h.loginState);
    out[19] = static_cast<char>(h.motionValue);
    PutU16(out, 20, h.checkWord);
    out[22] = static_cast<char>(h.checkFlag);
    out[23] = static_cast<char>(h.checkByte);
    PutU32(out, 24, h.bodyLength);
    out[28] = static_cast<char>(h.frameKind);
    for (std::size_t i = 0; i < 3; ++i) {
        out[29 + i] = static_cast<char>(h.motionValues[i]);
    }
    PutU16(out, 32, h.year);
    out[34] = static_cast<char>(h.month);
    out[35] = static_cast<char>(h.day);
    out[36] = static_cast<char>(h.hour);
    out[37] = static_cast<char>(h.minute);
    out[38] = static_cast<char>(h.second);
    return out;
}

uint16_t CheckWordOf(std::string_view body) {
    // With fewer than two bytes, size / 2 - 1 would wrap around to a huge index.
    if (body.size() < 2) {
        return 0;
    }
    // For the body "abcd" the low byte is 'd' (0x64) and the high byte 'b' (0x62), which gives
    // 0x6264.
    const auto low = static_cast<uint8_t>(body.back());
    const auto high = static_cast<uint8_t>(body[body.size() / 2 - 1]);
    return static_cast<uint16_t>(low | (high << 8));
}

std::string VideoPacket(uint32_t sequence, uint8_t frameKind, std::string_view body, bool checked) {
    KitHeader h;
    h.sequence = sequence;
    h.type = 0;
    h.frameKind = frameKind;
    h.bodyLength = static_cast<uint32_t>(body.size());
    // The date moves on one second per packet and wraps at 60, so packet 61 carries second 1.
    h.second = static_cast<uint8_t>(sequence % 60);
    if (checked) {
        h.checkFlag = 1;
        // Only the low byte of the sequence number fits: packet 256 has check byte 0. Unchecked
        // packets keep zeros in all three check fields.
        h.checkByte = static_cast<uint8_t>(sequence & 0xFF);
        h.checkWord = CheckWordOf(body);
    }
    return HeaderBytes(h) + std::string(body);
}

std::string SignalPacket(uint8_t type, uint8_t frameKind) {
    KitHeader h;
    h.type = type;
    h.frameKind = frameKind;
    return HeaderBytes(h);
}

// The camera name has bytes 16 to 31 and is cut at 16 characters, in which case no zero byte ends
// it. The port word fills bytes 32 to 43, the end of the body.
std::string ControlFrameBody(const KitControlFrame& f) {
    std::string body(44, '\0');
    PutU32(body, 0, f.bitRate);
    PutU32(body, 4, f.frameRateTimes1000);
    body[8] = static_cast<char>(f.videoMode);
    body[9] = static_cast<char>(f.frameRateByte);
    std::copy_n(f.cameraName.begin(), std::min<std::size_t>(f.cameraName.size(), 16),
                body.begin() + 16);
    if (f.namesStream) {
        std::copy_n("KORVAND_PORT", 12, body.begin() + 32);
    }
    return body;
}

std::string ControlPacket(const KitControlFrame& frame) {
    const std::string body = ControlFrameBody(frame);
    KitHeader h;
    h.type = 3;
    h.bodyLength = static_cast<uint32_t>(body.size());
    return HeaderBytes(h) + body;
}

// No credential and an empty one differ: the first gives the bare word, the second
// "KORVAND_INIT#0#".
std::string InitWordBytes(std::optional<std::string_view> credential) {
    if (!credential) {
        return Word("KORVAND_INIT");
    }
    // 48 characters are the most that fit: "KORVAND_INIT#48#" takes 16 bytes of the 64.
    const std::string_view carried = credential->substr(0, 48);
    return Word("KORVAND_INIT#" + std::to_string(carried.size()) + "#" + std::string(carried));
}

// Cookie "7" with audio on and keep-alive off gives "KORVAND_START#7#1#1#0"; the middle flag is
// fixed. A cookie of up to 44 characters leaves room for all three flags.
std::string StartWordBytes(std::string_view cookie, bool audioOn, bool keepAlive) {
    return Word("KORVAND_START#" + std::string(cookie) + (audioOn ? "#1" : "#0") + "#1" +
                (keepAlive ? "#1" : "#0"));
}

std::string KeepAliveWordBytes() {
    return Word("KORVAND_KEEP_ALIVE");
}

// The sequence number is the fourth of the numbers in front, at byte 12, and the sound starts at
// byte 32. A short sound is followed by zeros, a long one is cut at 1024 bytes.
std::string AudioDatagram(uint32_t sequence, std::string_view sound) {
    std::string datagram(kAudioDatagramSize, '\0');
    PutU32(datagram, 0, 1);
    PutU32(datagram, 4, 2);
    PutU32(datagram, 8, 3);
    PutU32(datagram, 12, sequence);
    std::copy_n(sound.begin(), std::min(sound.size(), kAudioSoundSize), datagram.begin() + 32);
    return datagram;
}

Mpeg4Camera::Mpeg4Camera(Mpeg4CameraOptions options) : options_(std::move(options)) {
    // Checked before a socket is opened. The stream starts at picture 0, and a decoder can only
    // begin at a key frame.
    if (options_.pictures.empty() || !options_.pictures.front().key) {
        throw std::invalid_argument("Mpeg4Camera: the pictures must begin with a key frame");
    }
    control_ = std::make_unique<LoopbackListener>("Mpeg4Camera");
    // The audio datagrams use the stream port's number.
    for (int i = 0; i < kPortTries && audioFd_ < 0; ++i) {
        // TCP and UDP ports are separate, so the number this listener got may be taken for UDP.
        // Each failed try therefore starts over with a new listener.
        stream_ = std::make_unique<LoopbackListener>("Mpeg4Camera");
        uint16_t bound = 0;
        audioFd_ = OpenLoopbackSocket(SOCK_DGRAM, stream_->port(), 0, bound);
    }
    if (audioFd_ < 0) {
        throw std::runtime_error("Mpeg4Camera: no UDP port beside the stream port");
    }
    // The threads start last because they use both listeners and the audio socket at once. A throw
    // above leaves no thread running.
    threads_.emplace_back([this] { acceptLoop(*control_, true); });
    threads_.emplace_back([this] { acceptLoop(*stream_, false); });
    threads_.emplace_back([this] { serveAudio(); });
}

Mpeg4Camera::~Mpeg4Camera() {
    // The audio thread uses audioFd_ until stop() has joined it, so the descriptor is closed only
    // afterwards.
    stop();
    ::close(audioFd_);
}

void Mpeg4Camera::stop() {
    // Only the first call does the work, so a test may call stop() itself before the destructor
    // does.
    if (stopping_.exchange(true)) {
        return;
    }
    control_->wake();
    stream_->wake();
    // The accept threads end first; after that nobody adds to handlers_, and the list taken below
    // is complete.
    for (std::thread& t : threads_) {
        t.join();
    }
    std::list<std::thread> handlers;
    {
        std::lock_guard lock(mutex_);
        // The handlers are moved out so that they can be joined without the lock. They take mutex_
        // to log, and joining them while holding it could wait forever.
        handlers.swap(handlers_);
    }
    for (std::thread& t : handlers) {
        t.join();
    }
}

// Hands out a copy taken under the lock, since handlers may still be adding entries; the other
// list getters do the same.
std::vector<Mpeg4Camera::Received> Mpeg4Camera::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::string> Mpeg4Camera::errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

int Mpeg4Camera::keepAlives() const {
    std::lock_guard lock(mutex_);
    return keepAlives_;
}

std::vector<Mpeg4Camera::SentVideo> Mpeg4Camera::sentVideo() const {
    std::lock_guard lock(mutex_);
    return sentVideo_;
}

void Mpeg4Camera::record(Channel channel, int connection, std::string bytes) {
    std::lock_guard lock(mutex_);
    received_.push_back({channel, connection, std::move(bytes)});
}

void Mpeg4Camera::error(std::string text) {
    std::lock_guard lock(mutex_);
    errors_.push_back(std::move(text));
}

void Mpeg4Camera::acceptLoop(LoopbackListener& listener, bool control) {
    while (!stopping_) {
        // A negative descriptor means no connection; the loop then looks at stopping_ again.
        const int fd = listener.acceptNext();
        if (fd < 0) {
            continue;
        }
        // Connections are numbered from 0 in the order they are accepted, separately for control
        // and stream. The handler thread owns `fd` and closes it after the serve function returns,
        // so those functions just return when they are done.
        const int connection = control ? controlConnections_++ : streamConnections_++;
        std::lock_guard lock(mutex_);
        handlers_.emplace_back([this, fd, connection, control] {
            if (control) {
                serveControl(fd, connection);
            } else {
                serveStream(fd, connection);
            }
            ::close(fd);
        });
    }
}

void Mpeg4Camera::checkWord(Channel channel, int connection, const std::string& word) {
    record(channel, connection, word);
    std::string expected;
    if (channel == Channel::kControl) {
        // Each word on a control connection is held against the login word, including words that
        // come after the first.
        expected = InitWordBytes(options_.credential);
    } else if (word == KeepAliveWordBytes()) {
        // Keep-alive words are counted whether or not options_.keepAlive is set.
        std::lock_guard lock(mutex_);
        ++keepAlives_;
        return;
    } else {
        expected = StartWordBytes(options_.cookie, options_.audioOn, options_.keepAlive);
    }
    if (word != expected) {
        // c_str() ends the text at the first zero byte, which leaves the word's padding out of the
        // message.
        error((channel == Channel::kControl ? "control" : "stream") + std::string(" connection ") +
              std::to_string(connection) + ": unexpected command word \"" + word.c_str() + "\"");
    }
}

// A wait that runs out is no end of the connection: the result is still true unless the camera is
// stopping. `pending` carries an unfinished word to the next call: after 100 bytes one word is
// checked and 36 bytes stay.
bool Mpeg4Camera::readWords(int fd, const LoopbackListener& listener, Channel channel,
                            int connection, std::string& pending, std::chrono::milliseconds wait) {
    if (listener.waitReadable(fd, wait)) {
        char chunk[512];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return false;
        }
        pending.append(chunk, static_cast<std::size_t>(n));
    }
    while (pending.size() >= kWordSize) {
        checkWord(channel, connection, pending.substr(0, kWordSize));
        pending.erase(0, kWordSize);
    }
    return !stopping_;
}

void Mpeg4Camera::hold(int fd, const LoopbackListener& listener, Channel channel, int connection,
                       std::string& pending) {
    // The work is done in the condition. The short wait lets the loop notice stopping_ within
    // about 50 ms while the peer is silent.
    while (readWords(fd, listener, channel, connection, pending, std::chrono::milliseconds(50))) {
    }
}

bool Mpeg4Camera::sendAll(int fd, const LoopbackListener& listener, std::string_view bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        std::size_t piece = bytes.size() - sent;
        if (options_.pieceSize != 0) {
            // 2500 bytes in pieces of 1000 go out as 1000, 1000 and 500, with a pause before the
            // second and the third.
            piece = std::min(piece, options_.pieceSize);
            if (sent != 0 && !listener.pause(std::chrono::milliseconds(1))) {
                return false;
            }
        }
        // MSG_NOSIGNAL turns a send to a closed connection into an error return; a SIGPIPE would
        // by default end the whole test process.
        const ssize_t rc = ::send(fd, bytes.data() + sent, piece, MSG_NOSIGNAL);
        if (rc <= 0 || stopping_) {
            return false;
        }
        // send() may take fewer bytes than asked, so the loop goes on from what was really sent.
        sent += static_cast<std::size_t>(rc);
    }
    return true;
}

bool Mpeg4Camera::sendPicture(int fd, const LoopbackListener& listener, int index,
                              uint32_t sequence) {
    // `index` must lie within the list; callers wrap it. Pictures sent this way are neither
    // rewritten nor entered in sentVideo_.
    const Mpeg4Picture& p = options_.pictures[static_cast<std::size_t>(index)];
    return sendAll(fd, listener, VideoPacket(sequence, p.key ? 0 : 1, p.bytes, options_.checked));
}

bool Mpeg4Camera::readFirstWord(int fd, const LoopbackListener& listener, Channel channel,
                                int connection, std::string& pending) {
    while (pending.size() < kWordSize) {
        // The limit holds for each wait, not for the whole word, so a word that arrives in bits
        // may take longer.
        if (!listener.waitReadable(fd, kLoginWait)) {
            error(std::string(channel == Channel::kControl ? "control" : "stream") +
                  " connection " + std::to_string(connection) + ": no command word");
            return false;
        }
        char chunk[kWordSize];
        // Asks only for the missing bytes, so nothing behind the first word is taken and `pending`
        // ends at exactly 64 bytes.
        const ssize_t n = ::recv(fd, chunk, kWordSize - pending.size(), 0);
        // A peer that closes before its word is complete is not entered as an error, unlike one
        // that stays silent.
        if (n <= 0) {
            return false;
        }
        pending.append(chunk, static_cast<std::size_t>(n));
    }
    checkWord(channel, connection, pending);
    pending.clear();
    return true;
}

void Mpeg4Camera::serveControl(int fd, int connection) {
    const LoopbackListener& listener = *control_;
    std::string pending;
    if (options_.greetFirst) {
        if (!sendPicture(fd, listener, 0, 1)) {
            return;
        }
        // A camera that writes first gets no login word.
        if (listener.waitReadable(fd, std::chrono::milliseconds(200))) {
            char chunk[kWordSize];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            // Only bytes that arrived count as a login word; a close or a failed read does not.
            // They are recorded directly, as there is no expected word to compare them with.
            if (n > 0) {
                record(Channel::kControl, connection,
                       std::string(chunk, static_cast<std::size_t>(n)));
                error("control connection " + std::to_string(connection) +
                      ": a login word came although the camera wrote first");
            }
        }
    } else if (!readFirstWord(fd, listener, Channel::kControl, connection, pending)) {
        return;
    }
    // The greeting was picture 0 with sequence number 1, so the loop goes on with picture 1 and
    // number 2. With the default of one picture before the control frame, nothing more is sent.
    const int first = options_.greetFirst ? 1 : 0;
    for (int i = first; i < options_.picturesBeforeControlFrame; ++i) {
        const int index = i % static_cast<int>(options_.pictures.size());
        if (!sendPicture(fd, listener, index, static_cast<uint32_t>(i + 1)) ||
            !listener.pause(options_.interval)) {
            return;
        }
    }
    // The release is never taken back, so connections made after it do not wait here.
    while (options_.holdControlFrame && !controlFrameReleased_) {
        if (!listener.pause(std::chrono::milliseconds(5))) {
            return;
        }
    }
    if (!sendAll(fd, listener, ControlPacket(options_.controlFrame))) {
        return;
    }
    // Returning would close the connection, so it is held open until the peer leaves or the camera
    // stops.
    hold(fd, listener, Channel::kControl, connection, pending);
}

void Mpeg4Camera::serveStream(int fd, int connection) {
    const LoopbackListener& listener = *stream_;
    std::string pending;
    if (!readFirstWord(fd, listener, Channel::kStream, connection, pending)) {
        return;
    }
    // Connections count from 0, so a value of 1 makes only the first one faulty and a reconnect
    // gets the full stream.
    const bool faulty = connection < options_.faultyStreamConnections;
    const int count = static_cast<int>(options_.pictures.size());
    for (int packet = 0;; ++packet) {
        // With a limit of 3, packets 0, 1 and 2 are sent. After that, returning closes the
        // connection, and leaving the loop holds it open and silent.
        if (faulty && options_.packetsPerConnection >= 0 &&
            packet >= options_.packetsPerConnection) {
            if (options_.closeAfterPackets) {
                return;
            }
            break;
        }
        if (packet >= count && !options_.loopPictures) {
            break;
        }
        const int index = packet % count;
        // Numbers start at 1 on each connection and keep rising when the pictures loop: with 10
        // pictures, packet 10 is picture 0 again with number 11.
        const auto sequence = static_cast<uint32_t>(packet + 1);
        const Mpeg4Picture& p = options_.pictures[static_cast<std::size_t>(index)];
        std::string bytes = VideoPacket(sequence, p.key ? 0 : 1, p.bytes, options_.checked);
        if (options_.rewrite) {
            // Called without the lock on the connection's own thread, so with several stream
            // connections it may run on more than one thread at a time.
            bytes = options_.rewrite(connection, packet, bytes);
        }
        if (!sendAll(fd, listener, bytes)) {
            return;
        }
        {
            std::lock_guard lock(mutex_);
            // Entered after the send, so a receiver can have the packet before it shows here.
            // After a rewrite the entry still names the number and picture of the original packet.
            sentVideo_.push_back({connection, sequence, index});
        }
        // This is also the pace of the stream: it waits up to the interval for words. A word that
        // comes early cuts the wait short, and the next packet follows sooner.
        if (!readWords(fd, listener, Channel::kStream, connection, pending, options_.interval)) {
            return;
        }
    }
    hold(fd, listener, Channel::kStream, connection, pending);
}

void Mpeg4Camera::serveAudio() {
    // The listener serves only for its wait; the datagrams go through audioFd_.
    const LoopbackListener& listener = *stream_;
    std::optional<sockaddr_in> client;
    std::size_t nextSound = 0;
    uint32_t sequence = 0;
    while (!stopping_) {
        // Nothing is sent before a valid init has given an address. When the sounds have run out,
        // the loop goes back to the short wait and still answers inits.
        const bool sending = client && nextSound < options_.audioSounds.size();
        const bool readable = listener.waitReadable(
            audioFd_, sending ? options_.audioInterval : std::chrono::milliseconds(50));
        if (stopping_) {
            return;
        }
        if (readable) {
            char datagram[2048];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(audioFd_, datagram, sizeof datagram, 0,
                                         reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0) {
                continue;
            }
            const std::string text(datagram, static_cast<std::size_t>(n));
            record(Channel::kAudio, 0, text);
            // The datagram must be exactly the init text and the cookie, without the zero padding
            // of the TCP words. Any other is logged and changes nothing.
            if (text != std::string(kAudioInit) + options_.cookie) {
                error("audio: unexpected datagram \"" + text + "\"");
                continue;
            }
            if (options_.answerAudioInit) {
                ::sendto(audioFd_, kAudioInitComplete.data(), kAudioInitComplete.size(), 0,
                         reinterpret_cast<const sockaddr*>(&from), sizeof from);
            }
            // A later init moves the sound to the new sender's address, but the sounds go on from
            // where they were.
            client = from;
        } else if (sending) {
            // Datagrams are numbered from 1 and each sound is sent once. Since any datagram
            // received restarts the wait, it also puts off the next sound.
            const std::string d = AudioDatagram(++sequence, options_.audioSounds[nextSound++]);
            ::sendto(audioFd_, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&*client),
                     sizeof *client);
        }
    }
}

}  // namespace pv::testkit
