// Splits an MPEG-4 visual elementary stream into pictures the way a camera
// viewer hands them to the decoder: each picture starts at the first start
// code after the previous picture's VOP start code, so sequence and group
// headers travel with the picture that follows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pv::codec {

struct PictureSpan {
    size_t offset = 0;
    size_t size = 0;
};

std::vector<PictureSpan> SplitPictures(std::span<const uint8_t> stream);

}  // namespace pv::codec
