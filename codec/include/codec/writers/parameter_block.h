// The codec's own parameter block, written after a user_data_start_code by
// the group headers of the MPEG-1/2 and MPEG-4 writers: the picture
// duration and size, the mode, the two format codes and the matrices.
#pragma once

#include <cstdint>

#include "codec/records.h"
#include "codec/stream_writer.h"

namespace pv::codec {

// What differs between the writers: which optional bytes are present and
// the high bit of the duration field.
struct ParameterBlockForm {
    bool mode = true;
    bool codingFormat = false;
    bool containerFormat = false;
    uint32_t durationFlag = 0x8000;
};

void PutParameterBlock(StreamWriter& out, const SequenceParams& params,
                       const ParameterBlockForm& form);

// Writes a 64-entry matrix (row-major) in zigzag order, each entry at least
// 1: a 0 would divide by zero in every reader.
void PutZigzagMatrix(StreamWriter& out, const std::array<uint8_t, 64>& matrix);

}  // namespace pv::codec
