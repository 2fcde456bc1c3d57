// The audio channel against a UDP peer on loopback standing in for the
// camera: the init datagrams, sound played as PCM in order, datagrams of
// other lengths or senders ignored, the recorder's copies, and the end of
// the receive thread on an empty datagram.
#include "viewercontrol/audio/audio_channel.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <mutex>
#include <string>
#include <vector>

#include "mpeg4_camera.h"
#include "pv/base/unique_fd.h"
#include "udp_peer.h"
#include "viewercontrol/audio/ms_adpcm.h"
#include "waits.h"

namespace pv::viewercontrol {
namespace {

using namespace std::chrono_literals;

std::string SoundOf(int n) {
    std::string sound(kAudioPacketBytes, '\0');
    for (std::size_t i = 0; i < sound.size(); ++i) {
        sound[i] = static_cast<char>(i % 256 == 0 ? (n + i / 256) % 7 : (i * 3 + n) & 0xFF);
    }
    return sound;
}

std::vector<uint8_t> PcmOf(const std::string& sound) {
    return *MsAdpcmToPcm(std::span(reinterpret_cast<const uint8_t*>(sound.data()), sound.size()));
}

struct PlayedSound {
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> packets;
    std::size_t count() {
        std::lock_guard lock(mutex);
        return packets.size();
    }
    // The channel's sound output, kept here.
    PcmOutput Output() {
        return [this](std::span<const uint8_t> pcm) {
            std::lock_guard lock(mutex);
            packets.emplace_back(pcm.begin(), pcm.end());
        };
    }
};

class AudioCamera {
public:
    // Starts the channel and takes its three init datagrams.
    explicit AudioCamera(AudioChannel& channel) {
        EXPECT_TRUE(channel.Start(testkit::UdpPeer::kHost, peer.port()));
        EXPECT_TRUE(testkit::WaitUntil([&] { return channel.receiving(); }));
        channel.SendInit("123456789012345");
        for (int i = 0; i < 3; ++i) {
            const auto d = peer.receive(testkit::kPatience);
            EXPECT_TRUE(d);
            if (d) {
                EXPECT_EQ(d->bytes, "KORVAND_AUDIO_INIT#123456789012345");
                control = d->from;
            }
        }
    }
    void Send(std::string_view bytes) { peer.sendTo(control, bytes); }

    testkit::UdpPeer peer;
    sockaddr_in control{};
};

TEST(AudioChannel, PlaysTheCamerasSoundAndIgnoresOtherDatagrams) {
    PlayedSound played;
    AudioChannel channel(played.Output());
    AudioCamera camera(channel);
    channel.SetInitPending(true);
    camera.Send("KORVAND_AUDIO_INIT_COMPLETE");
    ASSERT_TRUE(testkit::WaitUntil([&] { return !channel.initPending(); }));

    channel.SetPlaybackOn(true);
    const std::string datagram = testkit::AudioDatagram(1, SoundOf(1));
    camera.Send(datagram.substr(0, 1055));
    camera.Send(datagram + "x");
    // The same datagram from another loopback address.
    base::UniqueFd other(::socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
    ASSERT_EQ(::bind(other.get(), reinterpret_cast<const sockaddr*>(&from), sizeof from), 0);
    ::sendto(other.get(), datagram.data(), datagram.size(), 0,
             reinterpret_cast<const sockaddr*>(&camera.control), sizeof camera.control);
    for (int n = 2; n <= 6; ++n) {
        camera.Send(testkit::AudioDatagram(static_cast<uint32_t>(n), SoundOf(n)));
        ASSERT_TRUE(
            testkit::WaitUntil([&] { return played.count() == static_cast<std::size_t>(n - 1); }));
    }
    std::lock_guard lock(played.mutex);
    for (int n = 2; n <= 6; ++n) {
        EXPECT_TRUE(played.packets[static_cast<std::size_t>(n - 2)] == PcmOf(SoundOf(n))) << n;
    }
}

TEST(AudioChannel, KeepsCopiesForTheRecorderAndDropsStaleOnesAtTheNextStart) {
    PlayedSound played;
    AudioChannel channel(played.Output());
    AudioCamera camera(channel);
    channel.SetPlaybackOn(true);
    camera.Send(testkit::AudioDatagram(7, SoundOf(7)));  // not kept: no recording
    ASSERT_TRUE(testkit::WaitUntil([&] { return played.count() == 1; }));
    channel.StartKeeping();
    for (uint32_t n = 8; n <= 10; ++n) {
        camera.Send(testkit::AudioDatagram(n, SoundOf(static_cast<int>(n))));
    }
    // All three taken (each is kept before it is played), so none can arrive
    // after the recording below has ended and be taken for the next one's.
    ASSERT_TRUE(testkit::WaitUntil([&] { return played.count() == 4; }));
    ASSERT_TRUE(testkit::WaitUntil([&] {
        const auto p = channel.PeekOldest();
        return p && p->sequence == 8;
    }));
    const auto oldest = channel.PeekOldest();
    EXPECT_EQ(std::string(oldest->sound.begin(), oldest->sound.end()), SoundOf(8));
    channel.ReleaseOldest();
    ASSERT_TRUE(testkit::WaitUntil([&] {
        const auto p = channel.PeekOldest();
        return p && p->sequence == 9;
    }));
    // The recording ends with packets left; the next one starts without them.
    channel.StopKeeping();
    channel.StartKeeping();
    EXPECT_FALSE(channel.PeekOldest());
    camera.Send(testkit::AudioDatagram(11, SoundOf(11)));
    ASSERT_TRUE(testkit::WaitUntil([&] {
        const auto p = channel.PeekOldest();
        return p && p->sequence == 11;
    }));

    // An empty datagram ends the receiving.
    camera.Send("");
    EXPECT_TRUE(testkit::WaitUntil([&] { return !channel.receiving(); }));
    channel.Stop();
    EXPECT_FALSE(channel.started());
}

}  // namespace
}  // namespace pv::viewercontrol
