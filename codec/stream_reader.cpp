#include "codec/stream_reader.h"

#include <new>

#include "codec/mpeg4_reader.h"

namespace pv::codec {

int CreateStreamReader(std::unique_ptr<StreamReader>* out, SequenceParams* params,
                       PictureInfo* picture, ReaderWorkArea* workArea) {
    if (out == nullptr || params == nullptr || picture == nullptr || workArea == nullptr) {
        return kNeedMoreData;
    }
    out->reset();
    if (params->format != kFormatMpeg4Visual) {
        // The wrapper stream reader is not part of this library.
        return kNeedMoreData;
    }
    // An allocation failure leaves *out null with the result still kDone.
    out->reset(new (std::nothrow) Mpeg4VisualReader(params, picture, workArea));
    return kDone;
}

}  // namespace pv::codec
