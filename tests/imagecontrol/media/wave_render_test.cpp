// The sound output's buffers, drops and errors over a device that keeps what
// it is given; the ALSA device itself is tested in tests/platform/audio.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "imagecontrol/media/adpcm.h"
#include "imagecontrol/media/wave_render.h"

namespace pv::imagecontrol::media {
namespace {

// What the sound device saw. It plays nothing by itself: the test empties
// its queue.
struct DeviceLog {
    // Counts every opening over the life of the log, which outlives the single outputs, so a
    // reopened device shows as 2.
    int opens = 0;
    int discards = 0;
    audio::PcmFormat format;
    // Size of the whole queue the opener was asked for, in bytes; it is the limit that
    // HeldOutput::Write keeps to.
    std::size_t queueBytes = 0;
    std::size_t pieceBytes = 0;
    // Grows with each write and is not cleared by a discard or a new opening, so it holds all
    // sound ever taken, in order.
    std::vector<uint8_t> written;
    // Bytes taken and not yet played. A test lowers it by hand to stand for playback.
    std::size_t queued = 0;
    bool failWrites = false;
};

// Keeps its state in the shared log, so a test can still read it after the render has let go of
// the output.
class HeldOutput final : public audio::PcmOutput {
public:
    explicit HeldOutput(std::shared_ptr<DeviceLog> log) : log_(std::move(log)) {}
    long Write(std::span<const uint8_t> pcm) override {
        if (log_->failWrites) {
            return -1;
        }
        // The inner min keeps the unsigned subtraction from wrapping: with queued above queueBytes
        // the room is 0, not a huge number.
        const std::size_t room = log_->queueBytes - std::min(log_->queueBytes, log_->queued);
        // A piece larger than the room is taken in part and the count returned; a full queue gives
        // 0, which is distinct from the -1 of a failure.
        const std::size_t taken = std::min(room, pcm.size());
        log_->written.insert(log_->written.end(), pcm.begin(), pcm.begin() + taken);
        log_->queued += taken;
        return static_cast<long>(taken);
    }
    std::size_t QueuedBytes() override { return log_->queued; }
    void Discard() override {
        ++log_->discards;
        log_->queued = 0;
    }

private:
    std::shared_ptr<DeviceLog> log_;
};

// Each opening records what was asked for and starts with an empty queue, while the counts and the
// written bytes carry on from the device before.
TWaveRender::OutputOpener HeldDevice(const std::shared_ptr<DeviceLog>& log) {
    return [log](const audio::PcmFormat& format, std::size_t queueBytes, std::size_t pieceBytes) {
        ++log->opens;
        log->format = format;
        log->queueBytes = queueBytes;
        log->pieceBytes = pieceBytes;
        log->queued = 0;
        return std::make_unique<HeldOutput>(log);
    };
}

std::vector<uint8_t> Codes(std::size_t bytes, uint8_t seed = 1) {
    std::vector<uint8_t> codes(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        // The step of 13 is odd, so the values run through all 256 bytes before they repeat: 1,
        // 14, 27 and so on for seed 1.
        codes[i] = static_cast<uint8_t>(seed + i * 13);
    }
    return codes;
}

// One packet as the audio thread plays it: its format, buffers of its
// duration, eight of them.
int32_t PlayPacket(TWaveRender& render, std::span<const uint8_t> payload, bool adpcm,
                   const audio::PcmFormat& format = {8000, 1, 16}, uint8_t index = 0,
                   int16_t predictor = 0) {
    // Coding and format are set before Duration is asked, because it is given only a byte count
    // and has to take the rest from the render's state.
    render.setAdpcm(adpcm);
    render.SetFormat(format);
    render.SetBuffers(render.Duration(payload.size()), 8);
    return render.Play(payload, index, predictor);
}

TEST(WaveRender, StartsWithOneQuarterSecondBuffersOfMonoSound) {
    auto log = std::make_shared<DeviceLog>();
    TWaveRender render(HeldDevice(log));
    EXPECT_EQ(render.format(), (audio::PcmFormat{8000, 1, 16}));
    // 250 ms at 8000 samples a second is 2000 samples of two bytes each.
    EXPECT_EQ(render.bufferLength(), 4000u);
    EXPECT_TRUE(render.adpcm());
    EXPECT_EQ(render.lastError(), 0);
    EXPECT_EQ(log->opens, 0);  // the device opens with the first packet
}

TEST(WaveRender, PlaysAnAdpcmPacketAsDecodedSamples) {
    auto log = std::make_shared<DeviceLog>();
    TWaveRender render(HeldDevice(log));
    const std::vector<uint8_t> codes = Codes(1000);
    // Each byte holds two 4-bit codes, so 1000 bytes make 2000 samples, or 250 ms at 8000 Hz.
    EXPECT_EQ(render.Duration(codes.size()), 250);
    ASSERT_EQ(PlayPacket(render, codes, true), 0);
    EXPECT_EQ(log->opens, 1);
    EXPECT_EQ(log->format, (audio::PcmFormat{8000, 1, 16}));
    EXPECT_EQ(log->queueBytes, 8u * 4000u);
    EXPECT_EQ(log->pieceBytes, 4000u);

    TAdpcm reference;
    std::vector<int16_t> samples(2000);
    // Starts from index 0 and predictor 0, the state PlayPacket passes by default; another start
    // would decode to other samples.
    ASSERT_TRUE(reference.Decode(codes, 0, 0, samples));
    const std::vector<uint8_t> expected(reinterpret_cast<const uint8_t*>(samples.data()),
                                        reinterpret_cast<const uint8_t*>(samples.data()) + 4000);
    EXPECT_EQ(log->written, expected);
    EXPECT_EQ(std::vector<uint8_t>(render.playedPcm().begin(), render.playedPcm().end()), expected);
}

TEST(WaveRender, PlaysPcmUnchanged) {
    auto log = std::make_shared<DeviceLog>();
    TWaveRender render(HeldDevice(log));
    // 882 bytes of 8-bit stereo at 11025 Hz are 441 frames, exactly 40 ms.
    const std::vector<uint8_t> pcm = Codes(882, 9);
    ASSERT_EQ(PlayPacket(render, pcm, false, {11025, 2, 8}), 0);
    EXPECT_EQ(log->format, (audio::PcmFormat{11025, 2, 8}));
    EXPECT_EQ(log->written, pcm);
    EXPECT_EQ(std::vector<uint8_t>(render.playedPcm().begin(), render.playedPcm().end()), pcm);
}

TEST(WaveRender, ContinuesTheDecoderAcrossPackets) {
    auto log = std::make_shared<DeviceLog>();
    TWaveRender render(HeldDevice(log));
    const std::vector<uint8_t> codes = Codes(400);
    // Both halves are 200 bytes long, so the duration stays at 50 ms and the second packet does
    // not rebuild the buffers.
    ASSERT_EQ(PlayPacket(render, std::span(codes).first(200), true), 0);
    ASSERT_EQ(
        PlayPacket(render, std::span(codes).subspan(200), true, {8000, 1, 16}, kContinueState), 0);
    TAdpcm reference;
    std::vector<int16_t> samples(800);
    // Decodes all 400 bytes in one go. A decoder that started afresh at the second packet would
    // differ from this after the first 800 bytes of sound.
    ASSERT_TRUE(reference.Decode(codes, 0, 0, samples));
    ASSERT_EQ(log->written.size(), 1600u);
    EXPECT_EQ(0, std::memcmp(log->written.data(), samples.data(), 1600));
}

// Every payload length fits the buffer its own duration gives, also when
// its sound is no whole number of milliseconds.
TEST(WaveRender, EveryPacketFitsTheBufferOfItsDuration) {
    // None of these is a multiple of 4, so none lasts whole milliseconds as ADPCM: 101 bytes are
    // 25.25 ms and need 404 bytes, while a 25 ms buffer holds 400. The duration has to be rounded
    // up.
    for (const std::size_t bytes : {101u, 102u, 103u, 777u, 4095u}) {
        auto log = std::make_shared<DeviceLog>();
        TWaveRender render(HeldDevice(log));
        EXPECT_EQ(PlayPacket(render, Codes(bytes), true), 0) << bytes;
        EXPECT_GE(render.bufferLength(), bytes * 4);
        EXPECT_EQ(log->written.size(), bytes * 4);
        EXPECT_EQ(PlayPacket(render, Codes(bytes), false, {11025, 1, 8}), 0) << bytes;
    }
}

TEST(WaveRender, RefusesAnAdpcmPacketLongerThanABuffer) {
    auto log = std::make_shared<DeviceLog>();
    TWaveRender render(HeldDevice(log));
    // Set directly, since PlayPacket would fit the buffers to the packet. 250 ms hold 4000 bytes,
    // which 1000 bytes of codes fill exactly; 1001 would decode to 4004.
    render.SetBuffers(250, 8);
    EXPECT_EQ(render.Play(Codes(1001), 0, 0), kRenderPacketTooLong);
    EXPECT_EQ(render.lastError(), kRenderPacketTooLong);
    EXPECT_TRUE(log->written.empty());
    EXPECT_TRUE(render.playedPcm().empty());
    // The next packet that fits plays, and its error is its own.
    EXPECT_EQ(render.Play(Codes(1000), 0, 0), 0);
    EXPECT_EQ(render.lastError(), 0);
}

TEST(WaveRender, DropsWhatFindsEveryBufferBusy) {
    auto log = std::make_shared<DeviceLog>();
    TWaveRender render(HeldDevice(log));
    // 256 bytes decode to 1024, so eight packets fill the queue of 8192 bytes.
    const std::vector<uint8_t> codes = Codes(256);
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(PlayPacket(render, codes, true), 0) << i;
    }
    // The count starts at -1 and the first drop brings it to 0, so it is one less than the number
    // of packets dropped.
    EXPECT_EQ(render.drops(), -1);
    // The ninth finds all eight with the device: nothing of it is queued.
    EXPECT_EQ(PlayPacket(render, codes, true), 256);
    EXPECT_EQ(render.drops(), 0);
    EXPECT_EQ(render.lastError(), 0) << "a drop is no error";
    EXPECT_EQ(log->written.size(), 8u * 1024u);
    // Once the device played two buffers, two packets go in again.
    log->queued -= 2 * 1024;
    EXPECT_EQ(PlayPacket(render, codes, true), 0);
    EXPECT_EQ(PlayPacket(render, codes, true), 0);
    // The two packets before this one filled the 2048 bytes set free. The result is the size of
    // the payload dropped, 256, not that of its decoded sound.
    EXPECT_EQ(PlayPacket(render, codes, true), 256);
    EXPECT_EQ(render.drops(), 1);
}

TEST(WaveRender, ANewDurationCutsTheQueuedSoundAndRebuildsTheBuffers) {
    auto log = std::make_shared<DeviceLog>();
    TWaveRender render(HeldDevice(log));
    ASSERT_EQ(PlayPacket(render, Codes(256), true), 0);
    ASSERT_EQ(PlayPacket(render, Codes(256), true), 0);
    EXPECT_EQ(log->opens, 1);
    EXPECT_EQ(log->discards, 0);
    // Twice the codes last 128 ms instead of 64, so the buffers grow from 1024 to 2048 bytes and
    // the device is opened anew.
    ASSERT_EQ(PlayPacket(render, Codes(512), true), 0);
    EXPECT_EQ(log->discards, 1);
    EXPECT_EQ(log->opens, 2);
    EXPECT_EQ(log->pieceBytes, 2048u);
    // Only the new packet is queued; the two earlier ones, 2048 bytes together, went with the
    // discard.
    EXPECT_EQ(log->queued, 2048u);
    // A new format closes the device too.
    ASSERT_EQ(PlayPacket(render, Codes(512), true, {16000, 1, 16}), 0);
    EXPECT_EQ(log->opens, 3);
    EXPECT_EQ(log->format.rate, 16000u);
}

TEST(WaveRender, AFailedWriteIsErrorThree) {
    auto log = std::make_shared<DeviceLog>();
    TWaveRender render(HeldDevice(log));
    log->failWrites = true;
    // The device's -1 comes back as the render's own error code, both as the result and in
    // lastError.
    EXPECT_EQ(PlayPacket(render, Codes(256), true), kRenderWriteFailed);
    EXPECT_EQ(render.lastError(), kRenderWriteFailed);
}

TEST(WaveRender, GoesOnSilentWithoutASoundDevice) {
    int opens = 0;
    // A null output is how an opener reports that there is no device.
    TWaveRender render([&](const audio::PcmFormat&, std::size_t, std::size_t) {
        ++opens;
        return std::unique_ptr<audio::PcmOutput>();
    });
    // Twenty packets are more than the eight buffers, so this also shows that nothing counts as
    // busy or dropped without a device.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(PlayPacket(render, Codes(256), true), 0);
        EXPECT_EQ(render.playedPcm().size(), 1024u);
    }
    EXPECT_TRUE(render.silent());
    // Tried once per opening, not once per packet.
    EXPECT_EQ(opens, 1);
    // Closing ends the silent state's hold on the opener: the next packet tries the device again.
    render.Close();
    ASSERT_EQ(PlayPacket(render, Codes(256), true), 0);
    EXPECT_EQ(opens, 2);
}

}  // namespace
}  // namespace pv::imagecontrol::media
