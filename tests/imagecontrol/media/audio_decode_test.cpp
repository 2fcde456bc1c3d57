// The camera sound's packets and the ADPCM decoder: the codec's own vectors,
// whole sounds against ffmpeg's decode of the same codes, and the packets
// that cannot be played as they claim.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_sound.h"
#include "imagecontrol/media/adpcm.h"
#include "imagecontrol/media/audio_packet.h"

namespace pv::imagecontrol::media {
namespace {

using testkit::AudioPacketBytes;
using testkit::AudioPacketFields;

// One decoder call from a given start state. Each code byte holds two 4-bit codes, so samples has
// twice as many entries as codes; endIndex is the step index left after the last of them.
struct DecodeCase {
    const char* name;
    std::vector<uint8_t> codes;
    uint8_t index;
    int16_t predictor;
    std::vector<int16_t> samples;
    uint8_t endIndex;
};

TEST(AdpcmDecoder, DecodesTheStandardVectors) {
    // The first row in numbers: code 7 at step 7 adds 0 + 7 + 3 + 1 = 11 and raises the index by
    // 8, where the step is 16. Code 0 then adds 16 / 8 = 2, giving 13, and lowers the index to 7.
    // At index 0 a zero code adds 7 / 8 = 0 and the index cannot go below 0, so nothing moves.
    const DecodeCase cases[] = {
        // High nibble 7 with step 7, then low nibble 0 with step 16.
        {"0x70 from rest", {0x70}, 0, 0, {11, 13}, 7},
        // Sign bit: the same steps downwards.
        {"0xF8 from rest", {0xF8}, 0, 0, {-11, -13}, 7},
        {"nothing changes on zero codes at index 0", {0x00, 0x00}, 0, 100, {100, 100, 100, 100}, 0},
        // The predictor saturates at the sample range.
        {"clamped at the top", {0x77}, 88, 32000, {32767, 32767}, 88},
        {"clamped at the bottom", {0xFF}, 88, -32000, {-32768, -32768}, 88},
        // Index 88 is the table's last entry: code 7 keeps it there.
        {"largest step", {0x70}, 88, 0, {32767, 32767}, 87},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TAdpcm decoder;
        std::vector<int16_t> out(c.codes.size() * 2);
        ASSERT_TRUE(decoder.Decode(c.codes, c.index, c.predictor, out));
        EXPECT_EQ(out, c.samples);
        EXPECT_EQ(decoder.stepIndex(), c.endIndex);
        // The predictor for the next code is the last sample after clamping, which is what a
        // continued packet builds on.
        EXPECT_EQ(decoder.previousSample(), c.samples.back());
    }
}

TEST(AdpcmDecoder, ContinuesFromItsStateOnlyWhenAsked) {
    // The same four bytes are decoded once in one call and once cut after the second byte. The
    // eight samples must agree, so a cut between packets leaves no trace in the sound.
    TAdpcm whole, split;
    const std::vector<uint8_t> codes = {0x70, 0x34, 0x9A, 0x7F};
    std::vector<int16_t> once(8), first(4), second(4);
    ASSERT_TRUE(whole.Decode(codes, 0, 0, once));
    ASSERT_TRUE(split.Decode(std::span(codes).first(2), 0, 0, first));
    // The start values beside bit 7 are ignored.
    ASSERT_TRUE(split.Decode(std::span(codes).subspan(2), kContinueState | 5, 1234, second));
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, once);

    // Without bit 7 the packet's own start state holds.
    TAdpcm restarted;
    std::vector<int16_t> again(4);
    ASSERT_TRUE(restarted.Decode(std::span(codes).first(2), 0, 0, again));
    // The second call runs on a decoder that already holds the state of the first. Equal output
    // shows that the leftover state does not leak into a packet that brings its own.
    ASSERT_TRUE(restarted.Decode(std::span(codes).first(2), 0, 0, again));
    EXPECT_EQ(again, std::vector<int16_t>(once.begin(), once.begin() + 4));
}

TEST(AdpcmDecoder, RefusesAStartIndexAboveTheTable) {
    TAdpcm decoder;
    std::vector<int16_t> out(2);
    // Leaves index 7 and predictor 13, both different from a fresh decoder's values, so a refused
    // call that reset the state would be noticed below.
    ASSERT_TRUE(decoder.Decode(std::vector<uint8_t>{0x70}, 0, 0, out));
    for (const uint8_t index : {uint8_t{89}, uint8_t{100}, uint8_t{127}}) {
        // The -1 marks show that a refused call writes no samples at all.
        std::vector<int16_t> untouched = {-1, -1};
        EXPECT_FALSE(decoder.Decode(std::vector<uint8_t>{0x70}, index, 0, untouched)) << +index;
        EXPECT_EQ(untouched, (std::vector<int16_t>{-1, -1}));
        // The state the last packet left stays for the next one.
        EXPECT_EQ(decoder.stepIndex(), 7);
        EXPECT_EQ(decoder.previousSample(), 13);
    }
    // One code byte needs room for two samples, so a buffer of one is refused even though the
    // start index is valid.
    std::vector<int16_t> small(1);
    EXPECT_FALSE(decoder.Decode(std::vector<uint8_t>{0x70}, 0, 0, small));
}

// Whole sounds, cut into packets as the camera sends them, decode to what
// ffmpeg makes of the same codes.
TEST(AdpcmDecoder, MatchesFfmpegOnWholeSounds) {
    // The payload sizes differ so that the packet cuts fall at different places in each sound.
    const struct {
        const char* source;
        uint32_t rate;
        std::size_t payload;
    } sounds[] = {
        {"sine=frequency=440", 8000, 256},
        {"sine=frequency=3000", 8000, 1000},
        {"anoisesrc=color=white:amplitude=0.9:seed=7", 11025, 300},
        {"anoisesrc=color=pink:amplitude=0.3:seed=3", 16000, 777},
    };
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.source);
        const testkit::CameraSound sound = testkit::MakeCameraSound(s.source, s.rate, 1.5);
        // Without this check an empty sound would match an empty decode and the comparison would
        // pass with nothing decoded.
        ASSERT_FALSE(sound.codes.empty());
        ASSERT_EQ(sound.reference.size(), sound.codes.size() * 2);
        // One decoder serves all packets of a sound, in order, so a packet that asks to continue
        // finds the state its predecessor left. A new sound starts with a new decoder.
        TAdpcm decoder;
        std::vector<int16_t> decoded;
        for (const std::string& bytes : testkit::AdpcmPackets(sound, s.payload)) {
            const ParsedAudioPacket parsed = ParseAudioPacket(
                std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
            ASSERT_EQ(parsed.error, AudioPacketError::kNone);
            std::vector<int16_t> out(parsed.packet.payload.size() * 2);
            ASSERT_TRUE(decoder.Decode(parsed.packet.payload, parsed.packet.stepIndex,
                                       parsed.packet.predictor, out));
            decoded.insert(decoded.end(), out.begin(), out.end());
        }
        // The joined packets must equal the reference sample for sample, with no tolerance: a
        // single wrong step would carry on into the samples after it.
        EXPECT_EQ(decoded, sound.reference);
    }
}

// Fills a payload with a repeatable pattern. The product wraps at 256, so byte 37 is 259 - 256 =
// 3, and since 7 is odd, 256 bytes in a row are all different.
std::vector<uint8_t> Payload(std::size_t bytes) {
    std::vector<uint8_t> payload(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        payload[i] = static_cast<uint8_t>(i * 7);
    }
    return payload;
}

// Views the string's bytes without copying them, so the string must outlive the span and whatever
// the parser returns that points into it.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(AudioPacket, ReadsTheHeaderFields) {
    // The five extra bytes after the payload must not be taken for sound: the length field
    // decides, so 40 bytes come back and not 45.
    const std::string packet = AudioPacketBytes({.bitsPerSample = 16,
                                                 .channels = 1,
                                                 .adpcm = true,
                                                 .rate = 11025,
                                                 .stepIndex = 0x85,
                                                 .predictor = -300},
                                                Payload(40)) +
                               "slack";
    const ParsedAudioPacket parsed = ParseAudioPacket(Bytes(packet));
    ASSERT_EQ(parsed.error, AudioPacketError::kNone);
    EXPECT_EQ(parsed.packet.format, (audio::PcmFormat{11025, 1, 16}));
    EXPECT_TRUE(parsed.packet.adpcm);
    // The byte comes back whole, with bit 7 (continue) still set beside the low bits, because the
    // decoder reads that flag itself.
    EXPECT_EQ(parsed.packet.stepIndex, 0x85);
    EXPECT_EQ(parsed.packet.predictor, -300);
    ASSERT_EQ(parsed.packet.payload.size(), 40u);
    // The payload is a view into the packet, starting right after the 16-byte header, so the
    // packet must stay alive while the payload is in use.
    EXPECT_EQ(parsed.packet.payload.data(), Bytes(packet).data() + 16);
}

TEST(AudioPacket, DropsWhatCannotBePlayedAsItClaims) {
    // Rows with a lengthField other than -1 claim a length that differs from the real payload: 101
    // of 100 bytes is refused, 60 of 100 is accepted. 0xFF9C is -100 as a signed 16-bit value. The
    // partial-frame rows follow from the frame size: 16-bit stereo PCM takes 4 bytes, so 66 bytes
    // leave 2 over. ADPCM gives two samples per byte, so 33 bytes make 33 stereo frames, while 5
    // bytes make 10 samples, which three channels cannot share evenly.
    const struct {
        const char* name;
        AudioPacketFields fields;
        std::size_t payload;
        int lengthField;
        AudioPacketError error;
    } cases[] = {
        {"ADPCM mono", {}, 100, -1, AudioPacketError::kNone},
        {"PCM 8-bit stereo",
         {.bitsPerSample = 8, .channels = 2, .adpcm = false},
         64,
         -1,
         AudioPacketError::kNone},
        {"PCM 16-bit mono", {.adpcm = false}, 64, -1, AudioPacketError::kNone},
        {"length above what the packet holds", {}, 100, 101, AudioPacketError::kPayloadMismatch},
        {"negative length", {}, 100, 0xFF9C, AudioPacketError::kPayloadMismatch},
        {"length 0", {}, 100, 0, AudioPacketError::kPayloadMismatch},
        {"length shorter than the packet", {}, 100, 60, AudioPacketError::kNone},
        {"0 bits per sample",
         {.bitsPerSample = 0, .adpcm = false},
         64,
         -1,
         AudioPacketError::kNoFormat},
        {"4 bits per sample: a byte rate of 0",
         {.bitsPerSample = 4, .adpcm = false},
         64,
         -1,
         AudioPacketError::kNoFormat},
        {"12 bits per sample",
         {.bitsPerSample = 12, .adpcm = false},
         64,
         -1,
         AudioPacketError::kNoFormat},
        {"0 channels", {.channels = 0}, 64, -1, AudioPacketError::kNoFormat},
        {"rate 0", {.rate = 0}, 64, -1, AudioPacketError::kNoFormat},
        {"negative rate", {.rate = -8000}, 64, -1, AudioPacketError::kNoFormat},
        {"ADPCM said to be 8-bit", {.bitsPerSample = 8}, 64, -1, AudioPacketError::kNoFormat},
        {"start index 88", {.stepIndex = 88}, 64, -1, AudioPacketError::kNone},
        {"start index 89", {.stepIndex = 89}, 64, -1, AudioPacketError::kBadStepIndex},
        {"start index 127", {.stepIndex = 127}, 64, -1, AudioPacketError::kBadStepIndex},
        {"continue, any low bits", {.stepIndex = 0xFF}, 64, -1, AudioPacketError::kNone},
        {"PCM start index is not read",
         {.adpcm = false, .stepIndex = 200},
         64,
         -1,
         AudioPacketError::kNone},
        {"PCM 16-bit with half a sample",
         {.adpcm = false},
         63,
         -1,
         AudioPacketError::kPartialFrame},
        {"PCM 16-bit stereo with half a frame",
         {.channels = 2, .adpcm = false},
         66,
         -1,
         AudioPacketError::kPartialFrame},
        {"ADPCM 16-bit stereo", {.channels = 2}, 33, -1, AudioPacketError::kNone},
        {"ADPCM in three channels: no whole frames",
         {.channels = 3},
         5,
         -1,
         AudioPacketError::kPartialFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string packet = AudioPacketBytes(c.fields, Payload(c.payload), c.lengthField);
        EXPECT_EQ(ParseAudioPacket(Bytes(packet)).error, c.error);
    }
    // Every size below the 16-byte header, the empty packet included, must be reported as short
    // before any field is judged.
    for (std::size_t size = 0; size < 16; ++size) {
        EXPECT_EQ(ParseAudioPacket(Bytes(std::string(size, '\x10'))).error,
                  AudioPacketError::kShort);
    }
}

}  // namespace
}  // namespace pv::imagecontrol::media
