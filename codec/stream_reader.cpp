/*
 * Chooses the stream reader from the format in the sequence parameters, with the wrapper reader
 * taking every format but MPEG-4 visual.
 */
#include "codec/stream_reader.h"

#include <new>

#include "codec/mpeg4_reader.h"
#include "codec/wrapper/wrapper_reader.h"

namespace pv::codec {

Result CreateStreamReader(std::unique_ptr<StreamReader>* out, SequenceParams* params,
                          PictureInfo* picture, ReaderWorkArea* workArea) {
    // This test comes before the reset, so a null argument leaves a reader already in *out
    // untouched.
    if (out == nullptr || params == nullptr || picture == nullptr || workArea == nullptr) {
        return kNeedMoreData;
    }
    out->reset();
    // An allocation failure leaves *out null with the result still kDone.
    if (params->format == kFormatMpeg4Visual) {
        out->reset(new (std::nothrow) Mpeg4VisualReader(params, picture, workArea));
    } else {
        out->reset(new (std::nothrow) WrapperStreamReader(params, picture, workArea));
    }
    return kDone;
}

}  // namespace pv::codec
