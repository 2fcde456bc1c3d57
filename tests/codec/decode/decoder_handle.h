// The decoder object of the decoder tests: made through the codec's
// interface for MPEG-4 visual streams and destroyed with its handle.
#pragma once

#include <gtest/gtest.h>

#include "codec/video_decoder.h"

namespace pv::codec::test {

using DecoderPtr = VideoDecoderPtr;

inline DecoderPtr MakeDecoder() {
    DecoderPtr decoder = CreateVideoDecoder(kFormatMpeg4Visual);
    EXPECT_NE(decoder, nullptr);
    return decoder;
}

}  // namespace pv::codec::test
