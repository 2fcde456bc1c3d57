// The decoder object of the decoder tests: made through the codec's
// interface for MPEG-4 visual streams and destroyed with its handle.
#pragma once

#include <gtest/gtest.h>

#include "codec/video_decoder.h"

namespace pv::codec::test {

using DecoderPtr = VideoDecoderPtr;

inline DecoderPtr MakeDecoder() {
    VideoDecoder* raw = nullptr;
    EXPECT_EQ(CreateVideoDecoder(&raw, kFormatMpeg4Visual, 0, 0, nullptr), 0);
    return DecoderPtr(raw);
}

}  // namespace pv::codec::test
