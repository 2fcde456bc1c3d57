#include "imagecontrol/media/jpeg_writer.h"

// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace pv::imagecontrol::media {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr common) {
    std::longjmp(reinterpret_cast<ErrorManager*>(common->err)->jump, 1);
}

void OutputMessage(j_common_ptr) {}

// The compression steps as plain C: nothing here has a destructor, so the
// library's jump back out of any step skips no clean-up. True on success;
// the output buffer (malloc'ed by the library) is the caller's either way.
bool CompressSteps(jpeg_compress_struct* c, ErrorManager* err, const frames::Picture& picture,
                   int quality, unsigned char** out, unsigned long* size) {
    if (setjmp(err->jump) != 0) {
        return false;
    }
    jpeg_mem_dest(c, out, size);
    c->image_width = static_cast<JDIMENSION>(picture.width);
    c->image_height = static_cast<JDIMENSION>(picture.height);
    c->input_components = 4;
    c->in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(c);
    jpeg_set_quality(c, quality, TRUE);
    jpeg_start_compress(c, TRUE);
    while (c->next_scanline < c->image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(
            picture.pixels + static_cast<std::size_t>(c->next_scanline) * picture.stride));
        jpeg_write_scanlines(c, &row, 1);
    }
    jpeg_finish_compress(c);
    return true;
}

}  // namespace

std::string EncodeJpeg(const frames::Picture& picture, int quality) {
    if (picture.pixels == nullptr || picture.width < 1 || picture.height < 1 ||
        picture.width > JPEG_MAX_DIMENSION || picture.height > JPEG_MAX_DIMENSION ||
        picture.stride < picture.width) {
        return {};
    }
    jpeg_compress_struct c{};
    ErrorManager err{};
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = OutputMessage;
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = CompressSteps(&c, &err, picture, quality, &out, &size);
    jpeg_destroy_compress(&c);
    std::string bytes;
    if (ok && out != nullptr) {
        bytes.assign(reinterpret_cast<const char*>(out), size);
    }
    std::free(out);
    return bytes;
}

}  // namespace pv::imagecontrol::media
