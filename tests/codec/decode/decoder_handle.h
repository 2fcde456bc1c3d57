// The decoder object of the decoder tests: made through the codec's
// interface for MPEG-4 visual streams and destroyed with its handle.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "codec/video_decoder.h"

namespace pv::codec::test {

struct DecoderDeleter {
    void operator()(VideoDecoder* decoder) const { DestroyVideoDecoder(decoder); }
};
using DecoderPtr = std::unique_ptr<VideoDecoder, DecoderDeleter>;

inline DecoderPtr MakeDecoder() {
    VideoDecoder* raw = nullptr;
    EXPECT_EQ(CreateVideoDecoder(&raw, kFormatMpeg4Visual, 0, 0, nullptr), 0);
    return DecoderPtr(raw);
}

}  // namespace pv::codec::test
