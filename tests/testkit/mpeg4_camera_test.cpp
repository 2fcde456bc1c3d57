// The kit's MPEG-4 camera with plain sockets, so it is tested without the
// control it serves: it flags a wrong command word, streams after a right
// one, and answers the audio init with the completion and sound datagrams.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "mpeg4_camera.h"
#include "udp_peer.h"

namespace pv::testkit {
namespace {

using namespace std::chrono_literals;

// Made once and shared by the tests. The last argument spaces the key frames: with 5, pictures 0
// and 5 of the ten are key frames.
const std::vector<Mpeg4Picture>& Pictures() {
    static const std::vector<Mpeg4Picture> pictures = PatternMpeg4Pictures(10, 64, 48, 5);
    return pictures;
}

// The caller owns and closes the socket. A failed connect is recorded by EXPECT_EQ but does not
// stop the test, and the socket is returned all the same.
int Connect(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    return fd;
}

// Reads until `count` bytes arrived or nothing came for a while.
std::string Read(int fd, std::size_t count) {
    std::string got;
    char chunk[4096];
    while (got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) {
            break;
        }
        // Never takes more than is still missing, so bytes of a following packet stay in the
        // socket for the next call.
        const ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, count - got.size()), 0);
        if (n <= 0) {
            break;
        }
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

TEST(Mpeg4Camera, PicturesStartAtAKeyFrameWithTheObjectHeader) {
    ASSERT_EQ(Pictures().size(), 10u);
    EXPECT_TRUE(Pictures()[0].key);
    EXPECT_TRUE(Pictures()[5].key);
    EXPECT_FALSE(Pictures()[1].key);
    // The length is needed because the literal starts with a zero byte; without it the string
    // would be empty.
    EXPECT_EQ(Pictures()[0].bytes.substr(0, 4), std::string("\0\0\1\0", 4));
}

TEST(Mpeg4Camera, FlagsAWrongLoginAndStreamsAfterTheStartWord) {
    Mpeg4CameraOptions options;
    options.pictures = Pictures();
    options.credential = "right";
    options.cookie = "77";
    Mpeg4Camera camera(options);
    const int control = Connect(camera.controlPort());
    // A wrong credential does not end the connection: the camera still sends a picture and a
    // control frame, and records the mismatch in errors.
    const std::string wrong = InitWordBytes("wrong");
    ::send(control, wrong.data(), wrong.size(), MSG_NOSIGNAL);
    // A picture, then the control frame that names the stream.
    const std::string first = VideoPacket(1, 0, Pictures()[0].bytes);
    const std::string frame = ControlPacket({});
    EXPECT_EQ(Read(control, first.size() + frame.size()), first + frame);
    ASSERT_TRUE(Mpeg4Camera::WaitUntil([&] { return camera.errors().size() == 1; }, 5s));

    const int stream = Connect(camera.streamPort());
    const std::string start = StartWordBytes("77", false, false);
    ::send(stream, start.data(), start.size(), MSG_NOSIGNAL);
    std::string expected;
    for (std::size_t i = 0; i < Pictures().size(); ++i) {
        // Packets are numbered from 1 while pictures count from 0, and the second argument is 0
        // for a key frame and 1 otherwise: picture 5 is expected with number 6 and a 0.
        expected += VideoPacket(static_cast<uint32_t>(i + 1), Pictures()[i].key ? 0 : 1,
                                Pictures()[i].bytes);
    }
    EXPECT_EQ(Read(stream, expected.size()), expected);
    EXPECT_EQ(camera.errors().size(), 1u);
    ::close(stream);
    ::close(control);
}

TEST(Mpeg4Camera, AnswersTheAudioInitAndSendsSound) {
    Mpeg4CameraOptions options;
    options.pictures = Pictures();
    options.cookie = "55";
    options.audioSounds = {std::string(1024, 'a'), std::string(1024, 'b')};
    options.audioInterval = 20ms;
    Mpeg4Camera camera(options);
    UdpPeer client;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // The audio init is a UDP datagram to the same port number that takes stream connections over
    // TCP.
    to.sin_port = htons(camera.streamPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_TRUE(client.sendTo(to, "KORVAND_AUDIO_INIT#55"));
    const auto complete = client.receive(5s);
    ASSERT_TRUE(complete.has_value());
    EXPECT_EQ(complete->bytes, "KORVAND_AUDIO_INIT_COMPLETE");
    for (uint32_t sequence : {1u, 2u}) {
        const auto datagram = client.receive(5s);
        ASSERT_TRUE(datagram.has_value());
        EXPECT_EQ(datagram->bytes,
                  AudioDatagram(sequence, std::string(1024, sequence == 1 ? 'a' : 'b')));
        // The 1024 bytes of sound and 32 more make 1056, and byte 12 of the datagram holds the
        // sequence number, 1 and then 2.
        EXPECT_EQ(datagram->bytes.size(), 1056u);
        EXPECT_EQ(static_cast<uint8_t>(datagram->bytes[12]), sequence);
    }
    // 66 is not the camera's cookie, 55. Waiting for exactly one error also shows that the
    // earlier, right init caused none.
    ASSERT_TRUE(client.sendTo(to, "KORVAND_AUDIO_INIT#66"));
    EXPECT_TRUE(Mpeg4Camera::WaitUntil([&] { return camera.errors().size() == 1; }, 5s));
}

}  // namespace
}  // namespace pv::testkit
