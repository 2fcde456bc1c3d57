#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "codec/records.h"
#include "codec/surface_conversion.h"
#include "codec/video_decoder.h"
#include "decoder_handle.h"
#include "encoded_streams.h"

namespace pv::codec::ring_test {
namespace {

using test::MakeDecoder;

// What one decode call gave: its result, the picture's type and time.
struct Call {
    Result result = kDone;
    int type = 0;
    double ticks = 0;
    bool operator==(const Call&) const = default;
};

// Decodes whole pictures as the viewer does: the first picture synchronises
// and configures, every later one is decoded.
std::vector<Call> DecodeWhole(const std::vector<std::vector<uint8_t>>& pictures) {
    auto decoder = MakeDecoder();
    std::vector<Call> calls;
    if (decoder == nullptr || pictures.empty() ||
        decoder->FindSequenceHeader(pictures[0]).result != kDone ||
        decoder->Configure({.pixelFormat = kPixelYuyv}) != kDone) {
        return calls;
    }
    const int pitch = decoder->Params().widthMb * 32;
    std::vector<uint8_t> surface(static_cast<std::size_t>(pitch) * decoder->Params().heightMb * 16);
    for (const auto& p : pictures) {
        const PictureOutcome r =
            decoder->DecodePicture({.picture = p, .surface = surface.data(), .pitch = pitch});
        calls.push_back({r.result, r.info.type, r.info.ticks});
    }
    return calls;
}

// The ring gave what whole pictures give; the first ring picture has no
// earlier output time, so the comparison starts at the second.
void ExpectRingAsWhole(const std::vector<Call>& ring, const std::vector<Call>& whole) {
    ASSERT_EQ(ring.size(), whole.size());
    for (std::size_t i = 1; i < whole.size(); ++i) {
        EXPECT_EQ(ring[i].result, whole[i].result) << "picture " << i;
        EXPECT_EQ(ring[i].type, whole[i].type) << "picture " << i;
        EXPECT_EQ(ring[i].ticks, whole[i].ticks) << "picture " << i;
    }
}

// Pushes the pictures through the ring in pieces of `piece` bytes and decodes
// every queued picture; the last picture is followed by a picture header so
// that it is queued and decoded too.
std::vector<Call> DecodeRing(const std::vector<std::vector<uint8_t>>& pictures, std::size_t piece) {
    std::vector<uint8_t> stream;
    for (const auto& p : pictures)
        stream.insert(stream.end(), p.begin(), p.end());
    const uint8_t closing[] = {0, 0, 1, 0xB6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    stream.insert(stream.end(), std::begin(closing), std::end(closing));
    auto decoder = MakeDecoder();
    std::vector<Call> calls;
    std::vector<uint8_t> surface;
    int pitch = 0;
    bool configured = false;
    for (std::size_t off = 0; off < stream.size();) {
        const std::size_t n = std::min(piece, stream.size() - off);
        if (decoder->PushInput(std::span(stream).subspan(off, n)) != kDone)
            break;
        off += n;
        if (!configured && decoder->Synced()) {
            if (decoder->Configure({.pixelFormat = kPixelYuyv}) != kDone)
                break;
            pitch = decoder->Params().widthMb * 32;
            surface.assign(static_cast<std::size_t>(pitch) * decoder->Params().heightMb * 16, 0);
            configured = true;
        }
        while (configured && calls.size() < 1000) {
            const PictureOutcome r = decoder->DecodePicture({.fromRing = true,
                                                             .ringWindow = 1 << 20,
                                                             .surface = surface.data(),
                                                             .pitch = pitch});
            if (r.result == kNeedMoreData)
                break;
            calls.push_back({r.result, r.info.type, r.info.ticks});
        }
    }
    return calls;
}

// A P picture with vop_coded 0: start code, type, modulo time 0, increment.
std::vector<uint8_t> NotCodedPicture(uint32_t increment, int incrementBits) {
    BitBuilder b;
    b.Put(0x000001B6, 32);
    b.Put(1, 2);  // P
    b.Put(0, 1);  // modulo_time_base
    b.Put(1, 1);
    b.Put(increment, incrementBits);
    b.Put(1, 1);
    b.Put(0, 1);  // vop_coded
    b.Stuff();
    return b.Bytes();
}

// Pushes `bytes` into the ring in pieces of 4 KiB; true when the decoder
// synchronised.
bool RingSynchronises(const std::vector<uint8_t>& bytes) {
    auto decoder = MakeDecoder();
    for (std::size_t off = 0; off < bytes.size();) {
        const std::size_t n = std::min<std::size_t>(4096, bytes.size() - off);
        if (decoder->PushInput(std::span(bytes).subspan(off, n)) != kDone)
            return false;
        off += n;
        if (decoder->Synced())
            return true;
    }
    return false;
}

// A frame holding only a sequence header of exactly 30 bytes: visual object
// sequence (5), visual object (5), video object and layer (20, with an
// extended pixel aspect ratio) for 176x144 at a time resolution of 25.
std::vector<uint8_t> HeaderOnlyFrame() {
    BitBuilder b;
    b.Put(0x000001B0, 32);
    b.Put(1, 8);  // profile_and_level_indication
    b.Put(0x000001B5, 32);
    b.Put(0, 1);  // is_visual_object_identifier
    b.Put(1, 4);  // visual_object_type: video
    b.Put(0, 1);  // video_signal_type
    b.Stuff();
    std::vector<uint8_t> frame = b.Bytes();
    const auto layer = LayerHeader(176, 144, 25, /*extendedAspect=*/true);
    frame.insert(frame.end(), layer.begin(), layer.end());
    return frame;
}

}  // namespace

// A layer header with a picture size (or time resolution) the decoder does
// not take is no header: the search goes on to the next byte and finds the
// usable header behind it, whole and through the ring.
TEST(VideoDecoderRing, SearchGoesPastALayerHeaderWithAnUnusableSize) {
    const auto stream = EncodeStream("testsrc2=size=176x144:rate=25", 10, "-g 5 -bf 0 -qscale:v 4");
    ASSERT_FALSE(stream.empty());
    ASSERT_TRUE(RingSynchronises(stream));  // the stream on its own synchronises

    struct Case {
        int width, height, timeResolution;
    };
    const Case cases[] = {{0, 144, 25}, {8, 144, 25}, {4096, 144, 25}, {176, 144, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " @" << c.timeResolution);
        std::vector<uint8_t> bytes = LayerHeader(c.width, c.height, c.timeResolution);
        bytes.insert(bytes.end(), stream.begin(), stream.end());

        auto decoder = MakeDecoder();
        const SequenceFound found = decoder->FindSequenceHeader(std::span(bytes).first(1024));
        EXPECT_EQ(found.result, kDone);
        EXPECT_EQ(found.params.widthMb, 11);
        EXPECT_TRUE(RingSynchronises(bytes));
    }
}

// The ring's scanner knows no time-increment width (it reads no layer
// header), so it must not trust its idea of a header's length: after a short
// not-coded picture (6 bytes) the next picture is still queued, and the ring
// decodes what whole pictures of the same stream decode.
TEST(VideoDecoderRing, RingQueuesThePictureAfterANotCodedPicture) {
    const auto stream =
        EncodeStream("testsrc2=size=176x144:rate=25", 8, "-g 100 -bf 0 -qscale:v 4");
    auto pictures = SplitIntoPictures(stream);
    ASSERT_GE(pictures.size(), 8U);
    pictures.insert(pictures.begin() + 3, NotCodedPicture(2, 5));

    const auto whole = DecodeWhole(pictures);
    const auto ring = DecodeRing(pictures, 1000);
    ASSERT_EQ(whole.size(), pictures.size());
    ExpectRingAsWhole(ring, whole);
}

// A picture behind a header that cannot be read (a visual object start code
// without its sequence) answers 5 as it does whole, and the ring moves on to
// the next picture instead of trying the same one for ever.
TEST(VideoDecoderRing, RingMovesOnPastAPictureWhoseHeadersCannotBeRead) {
    const auto stream =
        EncodeStream("testsrc2=size=176x144:rate=25", 8, "-g 100 -bf 0 -qscale:v 4");
    auto pictures = SplitIntoPictures(stream);
    ASSERT_GE(pictures.size(), 8U);
    const uint8_t unreadable[] = {0, 0, 1, 0xB5, 0x55};
    pictures[3].insert(pictures[3].begin(), std::begin(unreadable), std::end(unreadable));

    const auto whole = DecodeWhole(pictures);
    const auto ring = DecodeRing(pictures, 1000);
    ASSERT_EQ(whole.size(), pictures.size());
    EXPECT_EQ(whole[3].result, kStartCodeNotFound);
    ASSERT_EQ(ring.size(), whole.size());
    for (std::size_t i = 1; i < whole.size(); ++i)
        EXPECT_EQ(ring[i].result, whole[i].result) << "picture " << i;
}

// A picture is queued from the headers in front of it, so a new layer header
// inside the stream is read in ring mode as it is for whole pictures: a new
// time resolution reads the following picture headers right, and a new
// picture size delivers nothing until the next Configure while the queue
// moves on.
TEST(VideoDecoderRing, RingReadsALayerHeaderInsideTheStream) {
    struct Case {
        const char* name;
        const char* second;
    };
    const Case cases[] = {
        {"new time resolution", "testsrc2=size=176x144:rate=10"},
        {"new picture size", "testsrc2=size=352x288:rate=25"},
    };
    const auto first = EncodeStream("testsrc2=size=176x144:rate=25", 6, "-g 3 -bf 0 -qscale:v 4");
    ASSERT_FALSE(first.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto second = EncodeStream(c.second, 6, "-g 3 -bf 0 -qscale:v 4");
        ASSERT_FALSE(second.empty());
        auto pictures = SplitIntoPictures(first);
        for (auto& p : SplitIntoPictures(second))
            pictures.push_back(std::move(p));

        const auto whole = DecodeWhole(pictures);
        const auto ring = DecodeRing(pictures, 1000);
        ASSERT_EQ(whole.size(), pictures.size());
        ExpectRingAsWhole(ring, whole);
    }
}

// After synchronisation, data that holds no picture start (a run of junk, or
// one picture larger than the ring) piles up behind the newest queued
// picture, and decoding cannot make room: the ring drops it, goes on from the
// last sequence header, and decodes the stream that follows.
TEST(VideoDecoderRing, RingRecoversFromMoreDataThanItHoldsWithoutAPictureStart) {
    const auto stream =
        EncodeStream("testsrc2=size=176x144:rate=25", 30, "-g 10 -bf 0 -qscale:v 4");
    ASSERT_FALSE(stream.empty());
    auto decoder = MakeDecoder();
    std::vector<uint8_t> surface;
    int delivered = 0;
    // Pushes `data` in 64 KiB pieces, decoding between pushes; false when a
    // piece is refused with nothing left to decode.
    auto feed = [&](const std::vector<uint8_t>& data) {
        for (std::size_t off = 0; off < data.size();) {
            const std::size_t n = std::min<std::size_t>(65536, data.size() - off);
            const bool accepted = decoder->PushInput(std::span(data).subspan(off, n)) == kDone;
            if (accepted)
                off += n;
            if (surface.empty() && decoder->Synced()) {
                if (decoder->Configure({.pixelFormat = kPixelYuyv}) != kDone)
                    return false;
                surface.assign(static_cast<std::size_t>(decoder->Params().widthMb) * 32 *
                                   decoder->Params().heightMb * 16,
                               0);
            }
            bool decodedAny = false;
            while (!surface.empty()) {
                const Result r = decoder
                                     ->DecodePicture({.fromRing = true,
                                                      .ringWindow = 1 << 20,
                                                      .surface = surface.data(),
                                                      .pitch = decoder->Params().widthMb * 32})
                                     .result;
                if (r == kNeedMoreData)
                    break;
                decodedAny = true;
                delivered += r == kDone ? 1 : 0;
            }
            if (!accepted && !decodedAny)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(feed(stream));
    const int first = delivered;
    EXPECT_GT(first, 20);
    // 1.2 MB without a start code, then the stream again.
    feed(std::vector<uint8_t>(1200000, 0x55));
    EXPECT_TRUE(feed(stream));
    EXPECT_GT(delivered - first, 20);
}

// ResetInput() returns the ring to "not synchronised"; the next sequence
// header synchronises it again and restarts the queue from its first entry,
// so ring decoding of the new stream goes as it did the first time.
TEST(VideoDecoderRing, RingDecodesAgainAfterAResetAndANewSynchronisation) {
    const auto stream =
        EncodeStream("testsrc2=size=176x144:rate=25", 30, "-g 10 -bf 0 -qscale:v 4");
    ASSERT_FALSE(stream.empty());
    auto decoder = MakeDecoder();
    std::vector<uint8_t> surface;
    // Pushes the stream in 7000-byte pieces and decodes until 2; the results
    // of the decode calls, at most 200.
    auto feed = [&] {
        std::vector<Result> results;
        for (std::size_t off = 0; off < stream.size();) {
            const std::size_t n = std::min<std::size_t>(7000, stream.size() - off);
            if (decoder->PushInput(std::span(stream).subspan(off, n)) != kDone)
                break;
            off += n;
            if (surface.empty() && decoder->Synced()) {
                if (decoder->Configure({.pixelFormat = kPixelYuyv}) != kDone)
                    break;
                surface.assign(11 * 32 * 144, 0);
            }
            while (!surface.empty() && results.size() < 200) {
                const Result r = decoder
                                     ->DecodePicture({.fromRing = true,
                                                      .ringWindow = 1 << 20,
                                                      .surface = surface.data(),
                                                      .pitch = 11 * 32})
                                     .result;
                if (r == kNeedMoreData)
                    break;
                results.push_back(r);
            }
        }
        return results;
    };
    const auto first = feed();
    ASSERT_EQ(first.size(), 29U);  // every picture but the last, which stays queued
    EXPECT_GE(std::count(first.begin(), first.end(), kDone), 27);

    decoder->ResetInput();
    EXPECT_FALSE(decoder->Synced());
    const auto second = feed();
    EXPECT_TRUE(decoder->Synced());
    EXPECT_EQ(second.size(), 29U);
    EXPECT_EQ(std::count(second.begin(), second.end(), kStartCodeNotFound), 0);
    EXPECT_GE(std::count(second.begin(), second.end(), kDone), 27);
}

// A first frame that holds nothing but the sequence header, in storage of
// exactly its size: the decoder's search reads it to its last byte and never
// past it (the sanitizer build catches a read beyond), whole or through the
// ring; one byte less is no header.
TEST(VideoDecoderRing, DecoderSynchronisesOnAFrameHoldingOnlyTheSequenceHeader) {
    const auto frame = HeaderOnlyFrame();
    ASSERT_EQ(frame.size(), 30U);
    for (std::size_t size : {frame.size(), frame.size() - 1}) {
        SCOPED_TRACE(size);
        const bool whole = size == frame.size();
        auto exact = std::make_unique<uint8_t[]>(size);
        std::copy_n(frame.begin(), size, exact.get());
        const std::span<const uint8_t> data(exact.get(), size);

        auto decoder = MakeDecoder();
        const SequenceFound found = decoder->FindSequenceHeader(data);
        EXPECT_EQ(found.result, whole ? kDone : kStartCodeNotFound);
        if (whole) {
            EXPECT_EQ(found.headerBytes, 30);
            EXPECT_EQ(found.params.widthMb, 11);
            EXPECT_EQ(found.params.heightMb, 9);
        }

        auto ring = MakeDecoder();
        EXPECT_EQ(ring->PushInput(data), kDone);
        EXPECT_EQ(ring->Synced(), whole);
    }
}

// The ring searches what it holds in windows of the search's size: a header
// behind more leading bytes than one window, or cut by a window's end, is
// still found, however the bytes arrive.
TEST(VideoDecoderRing, RingFindsTheHeaderBehindMoreBytesThanTheSearchWindow) {
    const auto frame = HeaderOnlyFrame();
    for (std::size_t lead : {0, 1000, 1010, 5000, 300000}) {
        SCOPED_TRACE(lead);
        std::vector<uint8_t> bytes(lead, 0x55);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        EXPECT_TRUE(RingSynchronises(bytes));
        auto decoder = MakeDecoder();
        for (std::size_t off = 0; off < bytes.size(); off += 131072) {
            ASSERT_EQ(decoder->PushInput(std::span(bytes).subspan(
                          off, std::min<std::size_t>(bytes.size() - off, 131072))),
                      kDone);
        }
        EXPECT_TRUE(decoder->Synced());
    }
}

// Queue thresholds near the largest int are taken as "never": no overflow,
// and with the first threshold out of reach nothing queued is decoded.
TEST(VideoDecoderRing, QueueThresholdsNearTheLargestIntNeverOverflow) {
    const auto stream = EncodeStream("testsrc2=size=176x144:rate=25", 10, "-g 5 -bf 0 -qscale:v 4");
    ASSERT_FALSE(stream.empty());
    auto decoder = MakeDecoder();
    ASSERT_EQ(decoder->PushInput(stream), kDone);
    ASSERT_TRUE(decoder->Synced());
    const int32_t max = std::numeric_limits<int32_t>::max();
    const std::array<int32_t, 5> thresholds{max, max - 1, max - 2, max - 3, 0};
    ASSERT_EQ(decoder->Configure({.pixelFormat = kPixelYuyv, .queueThresholds = thresholds}),
              kDone);
    EXPECT_GT(decoder->GetInputFill().queued, 5);
    std::vector<uint8_t> surface(11 * 32 * 144, 0);
    EXPECT_EQ(decoder
                  ->DecodePicture({.fromRing = true,
                                   .ringWindow = 1 << 20,
                                   .surface = surface.data(),
                                   .pitch = 11 * 32})
                  .result,
              kNeedMoreData);
}

}  // namespace pv::codec::ring_test
