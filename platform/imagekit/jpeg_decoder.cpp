/*
 * Turns JPEG data held in memory into rows of four-byte pixels by way of the libjpeg API. The
 * public methods check their arguments and hand the decompressor to plain step functions; these
 * set the jump point, run the library and return a step code, which the methods turn into their
 * result. Decompressor and error manager belong to the object and are reused from picture to
 * picture, so two calls on one decoder must not overlap. Decode reads the header again by itself
 * and needs no earlier ReadInfo.
 */
#include "platform/imagekit/jpeg_decoder.h"

// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace pv::imagekit {

namespace {

// The library's error manager with a way back: its error exit jumps to the
// point set in the decoding function below instead of ending the process.
struct ErrorManager {
    // Must stay the first member: ErrorExit casts the library's pointer to this field into a
    // pointer to the whole struct.
    jpeg_error_mgr pub;
    // Valid only while the step function that filled it is still running, so both step functions
    // set it anew.
    std::jmp_buf jump;
};

// Must not return, as the library does not expect to go on after an error. The message code stays
// in the manager, where Decode picks it up.
void ErrorExit(j_common_ptr common) {
    auto* err = reinterpret_cast<ErrorManager*>(common->err);
    std::longjmp(err->jump, 1);
}

// Messages are counted by the library (warnings in num_warnings); nothing
// is printed.
void OutputMessage(j_common_ptr) {}

// kStepWarning also covers a header that is not usable and a read that delivers no row.
enum StepResult : int {
    kStepOk = 0,
    kStepError = 1,
    kStepWarning = 2,
    kStepTooLarge = 3,
    kStepUnsupported = 4,
};

// Whether the library's warnings so far end the decode.
bool Refused(const ErrorManager* err, Warnings warnings) {
    return warnings == Warnings::kRefuse && err->pub.num_warnings != 0;
}

// Reads the picture's header; false when it is unusable or drew a warning
// that `warnings` refuses. Called by the steps below after their setjmp, so
// an error inside jumps back to the step that called it.
bool ReadHeaderQuietly(jpeg_decompress_struct* c, ErrorManager* err, const uint8_t* data,
                       unsigned long size, Warnings warnings) {
    err->pub.num_warnings = 0;
    // The library keeps this pointer and copies nothing, so the data must stay in place until the
    // decode has ended.
    jpeg_mem_src(c, data, size);
    return jpeg_read_header(c, TRUE) == JPEG_HEADER_OK && !Refused(err, warnings);
}

// The decoding steps as plain C: nothing here has a destructor, so the
// library's jump back out of any step skips no clean-up. Every way out leaves
// the decompressor ready for the next picture.
int ReadHeaderSteps(jpeg_decompress_struct* c, ErrorManager* err, const uint8_t* data,
                    unsigned long size, Warnings warnings) {
    // Comes before the first library call, since an error raised there needs a place to return to.
    // The second arrival here, by the jump, gives a non-zero value.
    if (setjmp(err->jump) != 0) {
        jpeg_abort_decompress(c);
        return kStepError;
    }
    if (!ReadHeaderQuietly(c, err, data, size, warnings)) {
        jpeg_abort_decompress(c);
        return kStepWarning;
    }
    // The header fields stay in the decompressor for the caller, which must abort it after copying
    // them.
    return kStepOk;
}

// Converts in place: both forms take four bytes a pixel, and all four samples are read before the
// first is overwritten.
void CmykRowToBgrx(uint8_t* row, unsigned width, bool adobeInverted) {
    for (unsigned x = 0; x < width; ++x) {
        uint8_t* p = row + 4 * x;
        unsigned cc = p[0], m = p[1], y = p[2], k = p[3];
        // The formula below wants 255 to mean no ink, as Adobe files store it; other files are
        // flipped first. Full cyan, 255 0 0 0, becomes 0 255 255 255 and gives blue 255, green
        // 255, red 0.
        if (!adobeInverted) {
            cc = 255 - cc;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        p[0] = static_cast<uint8_t>(y * k / 255);   // blue
        p[1] = static_cast<uint8_t>(m * k / 255);   // green
        p[2] = static_cast<uint8_t>(cc * k / 255);  // red
        p[3] = 0xFF;
    }
}

// Both `capacity` and `stride` count pixels, not bytes. The sizes are written only after the last
// row, and the caller uses them only on kStepOk.
int DecodeSteps(jpeg_decompress_struct* c, ErrorManager* err, const uint8_t* data,
                unsigned long size, int scaleNumerator, uint32_t* out, size_t capacity, int stride,
                Warnings warnings, int* outWidth, int* outHeight) {
    if (setjmp(err->jump) != 0) {
        jpeg_abort_decompress(c);
        return kStepError;
    }
    if (!ReadHeaderQuietly(c, err, data, size, warnings)) {
        jpeg_abort_decompress(c);
        return kStepWarning;
    }
    bool cmyk = false;
    switch (c->jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB:
            c->out_color_space = JCS_EXT_BGRX;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            // The library turns YCCK into CMYK but neither into RGB, so these rows are converted
            // one by one after reading.
            c->out_color_space = JCS_CMYK;
            cmyk = true;
            break;
        default:
            jpeg_abort_decompress(c);
            return kStepUnsupported;
    }
    c->scale_num = static_cast<unsigned>(scaleNumerator);
    c->scale_denom = 8;
    // Fills in the scaled size, rounded up, before a row is written: 1081 rows at 4/8 become 541.
    // The checks below depend on it.
    jpeg_calc_output_dimensions(c);
    // Keeps the row writes inside the caller's buffer. The last row counts as a full stride too:
    // 50 rows at a stride of 128 need 6400 pixels even if the picture is 100 wide. The casts rely
    // on a positive stride, which Decode checks.
    if (c->output_width == 0 || c->output_height == 0 ||
        c->output_width > static_cast<unsigned>(stride) ||
        static_cast<size_t>(stride) * c->output_height > capacity) {
        jpeg_abort_decompress(c);
        return kStepTooLarge;
    }
    jpeg_start_decompress(c);
    // Starting can already draw warnings, as a picture in several scans is read to its end here.
    if (Refused(err, warnings)) {
        jpeg_abort_decompress(c);
        return kStepWarning;
    }
    // The library advances output_scanline with each row it delivers, which both ends the loop and
    // places the next row.
    while (c->output_scanline < c->output_height) {
        auto* row = reinterpret_cast<JSAMPROW>(out + static_cast<size_t>(c->output_scanline) *
                                                         static_cast<size_t>(stride));
        if (jpeg_read_scanlines(c, &row, 1) != 1 || Refused(err, warnings)) {
            jpeg_abort_decompress(c);
            return kStepWarning;
        }
        if (cmyk) {
            CmykRowToBgrx(row, c->output_width, c->saw_Adobe_marker != 0);
        }
    }
    *outWidth = static_cast<int>(c->output_width);
    *outHeight = static_cast<int>(c->output_height);
    // Reads on to the end of the image, which can draw a last warning. It also readies the
    // decompressor for the next picture, so no abort follows.
    jpeg_finish_decompress(c);
    if (Refused(err, warnings)) {
        return kStepWarning;
    }
    return kStepOk;
}

// Fractions are cut off: 96 dots per inch give 9600 / 2.54 = 3779. The default equals the result
// for 72 dots per inch.
int PelsPerMeter(int unit, int density) {
    switch (unit) {
        case 1:  // dots per inch
            return static_cast<int>(density * 100 / 2.54);
        case 2:  // dots per centimetre
            return density * 100;
        default:
            return 2834;
    }
}

}  // namespace

// `cinfo` points at `err`, so the two must stay together at one address; the heap allocation keeps
// them there when the owning pointer moves.
struct JpegDecoder::Impl {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
};

JpegDecoder::JpegDecoder() : impl_(std::make_unique<Impl>()) {
    // Order matters: jpeg_std_error fills in all handlers, so the two replacements come after it,
    // and creating the decompressor needs the error manager in place.
    impl_->cinfo.err = jpeg_std_error(&impl_->err.pub);
    impl_->err.pub.error_exit = ErrorExit;
    impl_->err.pub.output_message = OutputMessage;
    jpeg_create_decompress(&impl_->cinfo);
}

JpegDecoder::~JpegDecoder() {
    jpeg_destroy_decompress(&impl_->cinfo);
}

bool JpegDecoder::ReadInfo(std::span<const uint8_t> jpeg, JpegInfo& info, Warnings warnings) {
    if (jpeg.empty()) {
        return false;
    }
    jpeg_decompress_struct& c = impl_->cinfo;
    if (ReadHeaderSteps(&c, &impl_->err, jpeg.data(), jpeg.size(), warnings) != kStepOk) {
        return false;
    }
    // The size stored in the file, before scaling. `info` is left untouched when the header cannot
    // be used.
    info.width = static_cast<int>(c.image_width);
    info.height = static_cast<int>(c.image_height);
    info.components = c.num_components;
    // Describes the file's own pixels; Decode delivers 32 bits whatever this says.
    info.bitCount = c.num_components == 1 ? 8 : c.num_components == 4 ? 32 : 24;
    if (c.saw_JFIF_marker) {
        info.xPelsPerMeter = PelsPerMeter(c.density_unit, c.X_density);
        info.yPelsPerMeter = PelsPerMeter(c.density_unit, c.Y_density);
    } else {
        info.xPelsPerMeter = info.yPelsPerMeter = 2834;
    }
    jpeg_abort_decompress(&c);
    return true;
}

DecodeResult JpegDecoder::Decode(std::span<const uint8_t> jpeg, int scaleNumerator,
                                 std::span<uint32_t> pixels, int stride, Warnings warnings) {
    DecodeResult result;
    if (jpeg.empty() || stride <= 0) {
        return result;
    }
    if (scaleNumerator < 1 || scaleNumerator > 8) {
        scaleNumerator = 8;
    }
    int width = 0;
    int height = 0;
    const int step =
        DecodeSteps(&impl_->cinfo, &impl_->err, jpeg.data(), jpeg.size(), scaleNumerator,
                    pixels.data(), pixels.size(), stride, warnings, &width, &height);
    // Taken before the status is looked at, so failed decodes report their message code and
    // warning count too.
    result.messageCode = impl_->err.pub.msg_code;
    result.warnings = static_cast<int>(impl_->err.pub.num_warnings);
    switch (step) {
        case kStepOk:
            result.status = DecodeStatus::Ok;
            result.width = width;
            result.height = height;
            break;
        case kStepError:
            result.status = DecodeStatus::LibraryError;
            break;
        case kStepWarning:
            result.status = DecodeStatus::Warning;
            break;
        case kStepTooLarge:
            result.status = DecodeStatus::TooLarge;
            break;
        default:
            result.status = DecodeStatus::UnsupportedSpace;
            break;
    }
    return result;
}

// Finds the smallest n/8 whose size still covers the target, rounding up as the library does. For
// 1920x1080 and a target of 640x360, n = 2 gives 480x270, too small, and n = 3 gives 720x405, so 3
// is returned. A target above 7/8 of the picture gets 8, even if it is larger than the picture.
int JpegDecoder::ScaleFor(int width, int height, int targetWidth, int targetHeight) {
    if (width <= 0 || height <= 0) {
        return 8;
    }
    for (int n = 1; n < 8; ++n) {
        const int w = (width * n + 7) / 8;
        const int h = (height * n + 7) / 8;
        if (w >= targetWidth && h >= targetHeight) {
            return n;
        }
    }
    return 8;
}

}  // namespace pv::imagekit
