/*
 * Makes input for the decoder tests in two ways. One path runs ffmpeg into a temporary file, reads
 * that file back and cuts the bytes into owned pictures; the other writes a layer header bit by
 * bit without an encoder. An encoder failure shows up only as an empty vector, so callers have to
 * check for it.
 */
#include "encoded_streams.h"

#include <filesystem>

#include "codec/picture_split.h"
#include "ffmpeg_runner.h"

namespace pv::codec::ring_test {

std::vector<uint8_t> EncodeStream(const std::string& source, int frames, const std::string& args) {
    testing::TempDir dir;
    const std::filesystem::path path = dir.path() / "s.m4v";
    if (!testing::EncodeWithFfmpeg(source, frames, "-strict very " + args, path))
        return {};
    return testing::ReadFile(path);
}

std::vector<std::vector<uint8_t>> SplitIntoPictures(std::span<const uint8_t> stream) {
    std::vector<std::vector<uint8_t>> pictures;
    // Each picture is copied out of the span, so the result stays valid after the stream's buffer
    // is gone.
    for (const auto& p : SplitPictures(stream))
        pictures.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(p.offset),
                              stream.begin() + static_cast<std::ptrdiff_t>(p.offset + p.size));
    return pictures;
}

std::vector<uint8_t> LayerHeader(int width, int height, int timeResolution, bool extendedAspect) {
    BitBuilder b;
    b.Put(0x00000100, 32);  // video_object_start_code
    b.Put(0x00000120, 32);  // video_object_layer_start_code
    b.Put(0, 1);            // random_accessible_vol
    b.Put(1, 8);            // video_object_type_indication: simple
    b.Put(0, 1);            // is_object_layer_identifier
    if (extendedAspect) {
        b.Put(15, 4);  // aspect_ratio_info: extended
        b.Put(12, 8);  // par_width
        b.Put(11, 8);  // par_height
    } else {
        b.Put(1, 4);  // aspect_ratio_info: square
    }
    b.Put(0, 1);  // vol_control_parameters
    b.Put(0, 2);  // shape: rectangular
    // A marker bit, as are the other bare 1 bits below; the syntax puts them between fields to
    // break up long runs of zeros.
    b.Put(1, 1);
    b.Put(static_cast<uint32_t>(timeResolution), 16);
    b.Put(1, 1);
    b.Put(0, 1);  // fixed_vop_rate
    b.Put(1, 1);
    // Put keeps only the low 13 bits, so sizes above 8191 would wrap.
    b.Put(static_cast<uint32_t>(width), 13);
    b.Put(1, 1);
    b.Put(static_cast<uint32_t>(height), 13);
    b.Put(1, 1);
    b.Put(0, 1);  // interlaced
    b.Put(1, 1);  // obmc_disable
    b.Put(0, 1);  // sprite_enable
    b.Put(0, 1);  // not_8_bit
    b.Put(0, 1);  // quant_type
    b.Put(1, 1);  // complexity_estimation_disable
    b.Put(1, 1);  // resync_marker_disable
    b.Put(0, 1);  // data_partitioned
    b.Put(0, 1);  // scalability
    // The square form has 138 bits here, so a 0 and five 1s bring it to 18 bytes.
    b.Stuff();
    return b.Bytes();
}

}  // namespace pv::codec::ring_test
