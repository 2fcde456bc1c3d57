// The image control's picture path against bare libjpeg-turbo: a 640 x 480
// camera JPEG handed to the control's frame pipeline and drawn into a shown
// host panel (the panel's paint included), against the library decoding the
// same picture at the same scale into a buffer and nothing else, for a
// preview of the picture's size (640, decoded whole) and one of half its size
// (320, decoded at half size), at two picture qualities.
//
// The two sides run in turn, round after round, each for the same number of
// pictures, timed by this thread's processor time; the figure is the ratio
// ours / bare of every round, as min / median / max.
//
//   frame_pipeline_bench [rounds=3] [pictures=400]
#include <time.h>

#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "imagecontrol/control/image_server.h"
#include "imagecontrol/frames/frame_pipeline.h"
#include "picture_kit.h"
#include "platform/window/qt_host.h"

namespace {

using namespace pv;
using namespace pv::imagecontrol;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// What a program that only wants the pixels does: the library's decode at
// scale/8 into 32-bit pixels, a few rows per call.
class BareDecoder {
public:
    BareDecoder() {
        cinfo_.err = jpeg_std_error(&err_);
        jpeg_create_decompress(&cinfo_);
    }
    ~BareDecoder() { jpeg_destroy_decompress(&cinfo_); }
    BareDecoder(const BareDecoder&) = delete;
    BareDecoder& operator=(const BareDecoder&) = delete;

    bool Decode(const std::string& jpeg, int scale) {
        jpeg_mem_src(&cinfo_, reinterpret_cast<const unsigned char*>(jpeg.data()),
                     static_cast<unsigned long>(jpeg.size()));
        if (jpeg_read_header(&cinfo_, TRUE) != JPEG_HEADER_OK) {
            return false;
        }
        cinfo_.out_color_space = JCS_EXT_BGRX;
        cinfo_.scale_num = static_cast<unsigned>(scale);
        cinfo_.scale_denom = 8;
        jpeg_start_decompress(&cinfo_);
        const std::size_t rowBytes = static_cast<std::size_t>(cinfo_.output_width) * 4;
        pixels_.resize(rowBytes * cinfo_.output_height);
        while (cinfo_.output_scanline < cinfo_.output_height) {
            JSAMPROW rows[4];
            for (unsigned i = 0; i < 4; ++i) {
                const unsigned row = std::min(cinfo_.output_scanline + i, cinfo_.output_height - 1);
                rows[i] = pixels_.data() + rowBytes * row;
            }
            jpeg_read_scanlines(&cinfo_, rows, 4);
        }
        jpeg_finish_decompress(&cinfo_);
        return true;
    }

private:
    jpeg_decompress_struct cinfo_{};
    jpeg_error_mgr err_{};
    std::vector<uint8_t> pixels_;
};

// One image control drawing into one shown panel of the preview's size.
class Pipeline {
public:
    Pipeline(const std::string& jpeg, int previewWidth)
        : server_(ControlSettings{}), length_(static_cast<int32_t>(jpeg.size())) {
        const int previewHeight = previewWidth * 3 / 4;
        panel_.widget()->resize(previewWidth, previewHeight);
        panel_.widget()->show();
        const ControlRecords& s = server_.records();
        s.picture->DrawImage = 1;
        s.picture->OtherDC = 1;
        s.picture->PreviewhWnd = panel_.handle();
        s.picture->PreviewDC = window::GetDC(panel_.handle());
        s.picture->PreviewWidth = previewWidth;
        s.picture->PreviewHeight = previewHeight;
        // The picture at the start of the frame buffer, as family 4 places it.
        std::memcpy(s.frames->frameBuffer().data(), jpeg.data(), jpeg.size());
    }

    // One picture through the pipeline, then the panel paints it.
    void Run() {
        server_.records().frames->Process(0, length_);
        window::ProcessEvents();
    }
    uint64_t dropped() const { return server_.records().frames->droppedFrames(); }
    uint64_t drawn() const { return server_.records().frames->drawnFrames(); }

private:
    window::Panel panel_;
    ImageServer server_;
    int32_t length_;
};

struct Case {
    int previewWidth;
    int scale;  // the decoder's eighths for that preview
    int quality;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int pictures = argc > 2 ? std::max(1, std::atoi(argv[2])) : 400;
    window::Application app;
    const Case cases[] = {{640, 8, 5}, {640, 8, 1}, {320, 4, 5}, {320, 4, 1}};
    std::printf(
        "picture path (pipeline + drawing + paint) against bare libjpeg-turbo decode, "
        "640 x 480, %d pictures a side, %d rounds\n",
        pictures, rounds);
    bool failed = false;
    for (const Case& c : cases) {
        const auto jpegs = testkit::PatternJpegs(1, 640, 480, c.quality);
        if (jpegs.empty()) {
            std::fprintf(stderr, "no test picture (ffmpeg)\n");
            return 1;
        }
        const std::string& jpeg = jpegs.front();
        Pipeline ours(jpeg, c.previewWidth);
        BareDecoder bare;
        // Warm both up: buffers, the panel's first paint.
        for (int i = 0; i < 20; ++i) {
            ours.Run();
            bare.Decode(jpeg, c.scale);
        }
        std::vector<double> ratios;
        double oursTotal = 0;
        double bareTotal = 0;
        for (int round = 0; round < rounds; ++round) {
            double oursSeconds = 0;
            double bareSeconds = 0;
            // The order changes each round, so that neither always runs first.
            for (int side = 0; side < 2; ++side) {
                const bool oursNow = (side == 0) == (round % 2 == 0);
                const double start = ThreadSeconds();
                for (int i = 0; i < pictures; ++i) {
                    if (oursNow) {
                        ours.Run();
                    } else if (!bare.Decode(jpeg, c.scale)) {
                        failed = true;
                    }
                }
                (oursNow ? oursSeconds : bareSeconds) = ThreadSeconds() - start;
            }
            ratios.push_back(oursSeconds / bareSeconds);
            oursTotal += oursSeconds;
            bareTotal += bareSeconds;
        }
        if (ours.dropped() != 0 || ours.drawn() == 0) {
            std::fprintf(stderr, "preview %d: %llu pictures dropped, %llu drawn\n", c.previewWidth,
                         static_cast<unsigned long long>(ours.dropped()),
                         static_cast<unsigned long long>(ours.drawn()));
            failed = true;
        }
        const double perPicture = 1e6 / (static_cast<double>(pictures) * rounds);
        std::printf(
            "preview %d (decoded at %d/8), %zu-byte picture: ours %.0f us, bare %.0f us a "
            "picture; ratio ours/bare min %.3f, median %.3f, max %.3f\n",
            c.previewWidth, c.scale, jpeg.size(), oursTotal * perPicture, bareTotal * perPicture,
            *std::min_element(ratios.begin(), ratios.end()), Median(ratios),
            *std::max_element(ratios.begin(), ratios.end()));
    }
    return failed ? 1 : 0;
}
